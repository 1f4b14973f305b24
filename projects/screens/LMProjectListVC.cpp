/*
 * Shows the stored projects in a grid and runs the actions on them from a context menu, the "more"
 * sheet or select mode. The records in projectList are shared references, and the selection is a
 * flag on each record, so selectedProjects() recomputes it from the list whenever it is asked for.
 * A refresh notification replaces the whole list from the store, while a favourite notification is
 * applied to the list already held. Changes of the selection or the mode leave through
 * didToggleSelection() to the delegate.
 */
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

void LMProjectListVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->addSubview(makeGrid(root->bounds()));
    setView(root);
}

void LMProjectListVC::viewDidLoad()
{
    setupCollectionView();
    // These blocks capture the screen as a bare pointer. That holds because the base class removes
    // its observers in its destructor.
    observe(refreshProjectsNotification, [this](const base::Notification&) { reloadProjectList(); });
    observe(
        didUpdateFavoriteInProjectNotification, [this](const base::Notification& note) { didUpdateFavorite(note); });
}

void LMProjectListVC::setupCollectionView()
{
    connectGrid();
    // A first launch shows an empty page without making the database; the first save makes it.
    if (LMProjectFolderManager::mayHaveRows())
        projectList = LMProjectFolderManager::shared().getAllProjects();
    reloadGrid();
}

void LMProjectListVC::viewDidAppear(bool)
{
    // The flag is still false during the first appearance and is set at the end of this method, so
    // the popup can come only from the second appearance on, and only with a project listed and
    // the shown key not yet true in the defaults.
    if (isFirstAppeared && !projectList.empty()
        && !base::UserDefaults::standard()->boolValue(LMSavePopupVC::kShowedKey)) {
        auto popup = LMPhotoEditBaseVC::instantiate<LMSavePopupVC>();
        popup->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
        popup->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
        present(popup, true);
    }
    isFirstAppeared = true;
}

std::vector<Ref<LMLocalProject>> LMProjectListVC::selectedProjects() const
{
    return projectscreens::selectedRecords(projectList);
}

// Also called by setSelectMode(), so the delegate hears of a change of mode as well as of a
// toggled project.
void LMProjectListVC::didToggleSelection()
{
    if (delegate)
        delegate->updateSelectionHeader(selectedProjects(), isSelectMode);
}

void LMProjectListVC::openProject(const Ref<LMLocalProject>& project)
{
    auto start = parentVC.lock();
    // The grid is a page inside another screen, so projects open on the start screen's navigation
    // controller. The link is weak: once it is gone, opening does nothing.
    if (!start || !start->navigationController())
        return;
    projectscreens::openLocalProject(project->projectId, start->navigationController());
    auto url = LMProjectManager::shared().assetURL(project->projectId, std::string("open"));
    base::log("Open Local Project: ", url ? url->absoluteString() : std::string());
}

std::optional<ui::Menu> LMProjectListVC::collectionViewContextMenuForItems(
    ui::CollectionView&, const std::vector<ui::IndexPath>& paths, gfx::Point)
{
    // The menu acts on a single project, so none or several paths give no menu. The range check
    // covers a path that no longer matches the list, such as item 3 when 3 projects are left.
    if (paths.size() != 1 || paths[0].item >= projectList.size())
        return std::nullopt;
    return projectMenu(projectList[paths[0].item]);
}

ui::Menu LMProjectListVC::projectMenu(const Ref<LMLocalProject>& project)
{
    ui::Menu menu;
    // Each action holds its own reference to the record, so the record stays valid if projectList
    // is replaced while the menu is open.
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
    using Style = ui::AlertActionStyle;
    presentProjectSheet(project, sender,
        { ui::AlertAction::create("Make a Copy", Style::Default, [this, project](auto&) { duplicateProject(project); }),
            ui::AlertAction::create(project->isFavorite ? "Unfavorite" : "Favorite", Style::Default,
                [this, project](auto&) { toggleFavorite(project); }) });
}

// Works in three steps that depend on each other: the copy yields the new id, the source project
// yields the thumbnail size, and the new record needs both. If one step fails, the list and the
// grid stay as they are.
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
    // The copy is the newest save, so putting it at the front keeps the newest-first order without
    // reading the store again.
    projectList.insert(projectList.begin(), record);
    reloadGrid();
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

void LMProjectListVC::setSelectMode(bool on)
{
    isSelectMode = on;
    // The flags must be cleared before didToggleSelection(), which collects the selected records
    // from them. On leaving, the delegate therefore receives an empty selection. Entering the mode
    // leaves the flags untouched.
    if (!on) {
        for (auto& project : projectList)
            project->isSelected = false;
    }
    didToggleSelection();
    reloadGrid();
}

void LMProjectListVC::confirmDeleteSelected()
{
    auto selected = selectedProjects();
    if (selected.empty())
        return;
    // The closure keeps the records that were counted for the question, so what gets deleted
    // matches the number shown even if the selection changes before the answer.
    projectscreens::confirmDestructive(*this,
        "Delete " + std::to_string(selected.size()) + " projects? This can't be undo.", "Delete",
        [this, selected] { deleteProjects(selected); });
}

void LMProjectListVC::deleteProjects(const std::vector<Ref<LMLocalProject>>& projects)
{
    // Pass a separate vector here, not projectList itself, since deleteProject() removes entries
    // from that list during the loop. Reloading is turned off for each project because
    // setSelectMode(false) reloads once at the end: five deletions cost one reload.
    for (auto& project : projects)
        deleteProject(project, false);
    setSelectMode(false);
}
