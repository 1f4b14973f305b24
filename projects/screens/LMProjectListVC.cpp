#include "projects/screens/LMProjectListVC.h"

#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMSavePopupVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"

LMProjectListVC::~LMProjectListVC()
{
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

void LMProjectListVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    m_collectionView = LMProjectCell::makeGrid(root->bounds());
    root->addSubview(m_collectionView);
    projectsCollectionView = m_collectionView;
    setView(root);
}

void LMProjectListVC::viewDidLoad()
{
    setupCollectionView();
    observe(refreshProjectsNotification, [this](const base::Notification&) { reloadProjectList(); });
    observe(
        didUpdateFavoriteInProjectNotification, [this](const base::Notification& note) { didUpdateFavorite(note); });
}

void LMProjectListVC::setupCollectionView()
{
    m_collectionView->setDelegate(this);
    m_collectionView->setDataSource(this);
    m_collectionView->setCollectionViewLayout(projectscreens::makeProjectsWaterfall(this, 0));
    projectList = LMProjectFolderManager::shared().getAllProjects();
    reloadGrid();
}

void LMProjectListVC::reloadGrid()
{
    if (m_collectionView)
        m_collectionView->reloadData();
}

void LMProjectListVC::viewDidAppear(bool)
{
    if (isFirstAppeared && !projectList.empty()
        && !base::UserDefaults::standard()->boolValue(LMSavePopupVC::kShowedKey)) {
        auto popup = LMPhotoEditBaseVC::instantiate<LMSavePopupVC>();
        popup->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
        popup->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
        present(popup, true);
    }
    isFirstAppeared = true;
}

size_t LMProjectListVC::numberOfItems(ui::CollectionView&, size_t)
{
    return projectList.size();
}

Ref<ui::CollectionViewCell> LMProjectListVC::cellForItem(ui::CollectionView& collectionView, ui::IndexPath indexPath)
{
    auto cell = collectionView.dequeueReusableCell(LMProjectCell::kReuseIdentifier, indexPath);
    auto projectCell = std::dynamic_pointer_cast<LMProjectCell>(cell);
    if (!projectCell || indexPath.item >= projectList.size()) {
        cell->setHidden(true);
        return cell;
    }
    projectCell->setHidden(false);
    projectCell->delegate = this;
    projectCell->configure(projectList[indexPath.item], isSelectMode);
    return cell;
}

gfx::Size LMProjectListVC::collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    return path.item < projectList.size() ? projectList[path.item]->thumbSize : gfx::Size { 1, 1 };
}

size_t LMProjectListVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return projectscreens::columnCount();
}

std::vector<Ref<LMLocalProject>> LMProjectListVC::selectedProjects() const
{
    return projectscreens::selectedRecords(projectList);
}

void LMProjectListVC::collectionViewDidSelectItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    if (path.item >= projectList.size())
        return;
    auto project = projectList[path.item];
    if (!isSelectMode) {
        openProject(project);
        return;
    }
    LMProjectCell::toggleSelection(*project, collectionView, path);
    if (delegate)
        delegate->updateSelectionHeader(selectedProjects(), isSelectMode);
}

void LMProjectListVC::openProject(const Ref<LMLocalProject>& project)
{
    auto start = parentVC.lock();
    if (!start || !start->navigationController())
        return;
    projectscreens::openLocalProject(project->projectId, start->navigationController());
    auto url = LMProjectManager::shared().assetURL(project->projectId, std::string("open"));
    base::log("Open Local Project: ", url ? url->absoluteString() : std::string());
}

std::optional<ui::Menu> LMProjectListVC::collectionViewContextMenuForItems(
    ui::CollectionView&, const std::vector<ui::IndexPath>& paths, gfx::Point)
{
    if (paths.size() != 1 || paths[0].item >= projectList.size())
        return std::nullopt;
    return projectMenu(projectList[paths[0].item]);
}

ui::Menu LMProjectListVC::projectMenu(const Ref<LMLocalProject>& project)
{
    ui::Menu menu;
    menu.actions.push_back({ "Open", "arrow.right.circle", false, false, [this, project] { openProject(project); } });
    menu.actions.push_back(
        { "Duplicate", "plus.square.on.square", false, false, [this, project] { duplicateProject(project); } });
    bool favorite = project->isFavorite;
    menu.actions.push_back({ favorite ? "Unfavorite" : "Favorite", favorite ? "heart.slash" : "heart", false, false,
        [this, project] { toggleFavorite(project); } });
    menu.actions.push_back({ "Delete", "trash", true, false, [this, project] { deleteProject(project, true); } });
    return menu;
}

void LMProjectListVC::didTapMore(LMProjectCell&, const Ref<LMLocalProject>& project, ui::View& sender)
{
    auto sheet = ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    using Style = ui::AlertActionStyle;
    sheet->addAction(ui::AlertAction::create("Open", Style::Default, [this, project](auto&) { openProject(project); }));
    sheet->addAction(
        ui::AlertAction::create("Make a Copy", Style::Default, [this, project](auto&) { duplicateProject(project); }));
    sheet->addAction(ui::AlertAction::create(project->isFavorite ? "Unfavorite" : "Favorite", Style::Default,
        [this, project](auto&) { toggleFavorite(project); }));
    if (projectscreens::canUploadProject(project->projectId)) {
        sheet->addAction(ui::AlertAction::create(
            projectscreens::uploadEntryTitle(), Style::Default, [this, project](auto&) { uploadProject(project); }));
    }
    sheet->addAction(ui::AlertAction::create(
        "Delete", Style::Destructive, [this, project](auto&) { deleteProject(project, true); }));
    sheet->addAction(ui::AlertAction::create("Cancel", Style::Cancel));
    if (auto* popover = sheet->popoverPresentationController())
        popover->setSourceView(sender.shared_from_this());
    present(sheet, true);
}

void LMProjectListVC::duplicateProject(const Ref<LMLocalProject>& project)
{
    auto& projects = LMProjectManager::shared();
    auto newId = projects.duplicateProject(project->projectId);
    if (!newId)
        return;
    auto size = projects.thumbnailSize(project->projectId);
    if (!size)
        return;
    auto record = LMProjectFolderManager::shared().saveProject(*newId, *size, false, false);
    if (!record)
        return;
    projectList.insert(projectList.begin(), record);
    reloadGrid();
}

void LMProjectListVC::toggleFavorite(const Ref<LMLocalProject>& project)
{
    LMProjectFolderManager::shared().setFavorite(project);
}

void LMProjectListVC::didUpdateFavorite(const base::Notification& note)
{
    projectscreens::applyFavoriteChange(projectList, note);
}

void LMProjectListVC::reloadProjectList()
{
    projectList = LMProjectFolderManager::shared().getAllProjects();
    reloadGrid();
}

void LMProjectListVC::uploadProject(const Ref<LMLocalProject>& project)
{
    projectscreens::uploadProject(project->projectId);
}

void LMProjectListVC::deleteProject(const Ref<LMLocalProject>& project, bool reload)
{
    auto projectId = project->projectId;
    if (!projectscreens::deleteLocalProject(projectId))
        return;
    std::erase_if(projectList, [&](const Ref<LMLocalProject>& entry) { return entry->projectId == projectId; });
    if (reload)
        reloadGrid();
}

void LMProjectListVC::setSelectMode(bool on)
{
    isSelectMode = on;
    if (!on) {
        for (auto& project : projectList)
            project->isSelected = false;
    }
    if (delegate)
        delegate->updateSelectionHeader(selectedProjects(), isSelectMode);
    reloadGrid();
}

void LMProjectListVC::confirmDeleteSelected()
{
    auto selected = selectedProjects();
    if (selected.empty())
        return;
    projectscreens::confirmDestructive(*this,
        "Delete " + std::to_string(selected.size()) + " projects? This can't be undo.", "Delete",
        [this, selected] { deleteProjects(selected); });
}

void LMProjectListVC::deleteProjects(const std::vector<Ref<LMLocalProject>>& projects)
{
    for (auto& project : projects)
        deleteProject(project, false);
    setSelectMode(false);
}
