#include "projects/screens/LMProjectSelectVC.h"

#include <set>

#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"

namespace {
constexpr double kHeaderHeight = 56;
}

LMProjectSelectVC::~LMProjectSelectVC()
{
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

void LMProjectSelectVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    double width = bounds.width();
    using Mask = ui::AutoresizingMask;
    auto root = ui::View::create(bounds);
    projectscreens::setScreenBackground(*root);
    auto cancel = projectscreens::makeButton("Cancel", "btnCancel", { 8, 10, 72, 36 });
    cancel->addAction([this](ui::Control&) { onCancel(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(cancel);
    auto title = projectscreens::makeLabel("Select Projects", "lblTitle", { 88, 10, width - 176, 36 });
    title->setTextAlignment(text::TextAlignment::Center);
    title->setAutoresizingMask(Mask::FlexibleWidth);
    root->addSubview(title);
    auto add = projectscreens::makeButton("Add", "btnAdd", { width - 80, 10, 72, 36 });
    add->setAutoresizingMask(Mask::FlexibleLeftMargin);
    add->addAction([this](ui::Control&) { addSelectedProjects(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(add);
    m_collectionView = LMProjectCell::makeGrid({ 0, kHeaderHeight, width, bounds.height() - kHeaderHeight });
    root->addSubview(m_collectionView);
    lblTitle = title;
    btnAdd = add;
    projectsCollectionView = m_collectionView;
    setView(root);
}

void LMProjectSelectVC::viewDidLoad()
{
    auto& store = LMProjectFolderManager::shared();
    if (isFavoriteFolder) {
        projectList = store.getNonFavoriteProjects();
    } else {
        auto all = store.getAllProjects();
        projectList = folderProjects.empty() ? all : excludeFolderProjects(all);
    }
    setupCollectionView();
}

std::vector<Ref<LMLocalProject>> LMProjectSelectVC::excludeFolderProjects(
    const std::vector<Ref<LMLocalProject>>& all) const
{
    std::set<std::string> listed;
    for (auto& project : folderProjects)
        listed.insert(project->projectId);
    std::vector<Ref<LMLocalProject>> offered;
    for (auto& project : all) {
        if (!listed.contains(project->projectId))
            offered.push_back(project);
    }
    return offered;
}

void LMProjectSelectVC::setupCollectionView()
{
    updateSelectUI();
    m_collectionView->setDelegate(this);
    m_collectionView->setDataSource(this);
    m_collectionView->setCollectionViewLayout(projectscreens::makeProjectsWaterfall(this, 0));
    m_collectionView->reloadData();
}

void LMProjectSelectVC::updateSelectUI()
{
    size_t count = std::count_if(projectList.begin(), projectList.end(), [](auto& p) { return p->isSelected; });
    if (auto label = lblTitle.lock())
        label->setText(count == 0 ? "Select Projects" : std::to_string(count) + " projects selected");
    if (auto button = btnAdd.lock())
        projectscreens::setButtonActive(*button, count > 0);
}

size_t LMProjectSelectVC::numberOfItems(ui::CollectionView&, size_t)
{
    return projectList.size();
}

Ref<ui::CollectionViewCell> LMProjectSelectVC::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(LMProjectCell::kReuseIdentifier, path);
    auto projectCell = std::dynamic_pointer_cast<LMProjectCell>(cell);
    if (!projectCell || path.item >= projectList.size()) {
        cell->setHidden(true);
        return cell;
    }
    projectCell->setHidden(false);
    projectCell->configure(projectList[path.item], true);
    return cell;
}

void LMProjectSelectVC::collectionViewDidSelectItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    if (path.item >= projectList.size())
        return;
    auto& project = projectList[path.item];
    LMProjectCell::toggleSelection(*project, collectionView, path);
    updateSelectUI();
}

gfx::Size LMProjectSelectVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    return path.item < projectList.size() ? projectList[path.item]->thumbSize : gfx::Size { 1, 1 };
}

size_t LMProjectSelectVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return projectscreens::columnCount();
}

void LMProjectSelectVC::onCancel()
{
    dismiss(true);
}

void LMProjectSelectVC::addSelectedProjects()
{
    auto selected = projectscreens::selectedRecords(projectList);
    auto& store = LMProjectFolderManager::shared();
    if (isFavoriteFolder)
        store.setFavoriteProjects(selected);
    else if (folder)
        store.addProjectsToFolder(folder, selected);
    if (auto listener = delegate.lock())
        listener->didAddProjects(*this, selected);
    dismiss(true);
}
