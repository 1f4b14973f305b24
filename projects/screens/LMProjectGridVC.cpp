/*
 * Supplies what the project grid screens share: the grid, its data source and delegate answers,
 * and the actions on a single project. Everything is read from projectList by index, so a change
 * to that list needs a reloadGrid call before the grid agrees with it. A tap either opens the
 * project or flips its selection, depending on isSelectMode, and subclasses fill in openProject
 * and didToggleSelection.
 */
#include "projects/screens/LMProjectGridVC.h"

#include "controls/ScreenBuilders.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"

LMProjectGridVC::~LMProjectGridVC()
{
    controls::detachList(m_collectionView);
}

Ref<ui::CollectionView> LMProjectGridVC::makeGrid(const gfx::Rect& frame)
{
    m_collectionView = LMProjectCell::makeGrid(frame);
    projectsCollectionView = m_collectionView;
    return m_collectionView;
}

// Needs makeGrid to have run, as the grid pointer is used unchecked. The new layout is given this
// screen, which answers its questions about item sizes and column count.
void LMProjectGridVC::connectGrid()
{
    m_collectionView->setDelegate(this);
    m_collectionView->setDataSource(this);
    m_collectionView->setCollectionViewLayout(projectscreens::makeProjectsWaterfall(this, 0));
}

void LMProjectGridVC::reloadGrid()
{
    if (m_collectionView)
        m_collectionView->reloadData();
}

size_t LMProjectGridVC::numberOfItems(ui::CollectionView&, size_t)
{
    return projectList.size();
}

Ref<ui::CollectionViewCell> LMProjectGridVC::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(LMProjectCell::kReuseIdentifier, path);
    auto projectCell = std::dynamic_pointer_cast<LMProjectCell>(cell);
    if (!projectCell || path.item >= projectList.size()) {
        // Covers an index past the end of projectList. The cell is hidden rather than filled, and
        // the normal path below shows it again on reuse.
        cell->setHidden(true);
        return cell;
    }
    projectCell->setHidden(false);
    projectCell->delegate = this;
    projectCell->configure(projectList[path.item], isSelectMode);
    return cell;
}

gfx::Size LMProjectGridVC::collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    // The layout receives the project's own thumbnail size. An index beyond the list gets a small
    // non-zero size instead of an out-of-range read.
    return path.item < projectList.size() ? projectList[path.item]->thumbSize : gfx::Size { 1, 1 };
}

size_t LMProjectGridVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return projectscreens::columnCount();
}

void LMProjectGridVC::collectionViewDidSelectItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    if (path.item >= projectList.size())
        return;
    // The copied Ref keeps the project alive even if openProject leads to projectList being
    // changed.
    auto project = projectList[path.item];
    if (!isSelectMode) {
        openProject(project);
        return;
    }
    LMProjectCell::toggleSelection(*project, collectionView, path);
    // Called after the flip, so a subclass that counts selected projects sees the new state.
    didToggleSelection();
}

void LMProjectGridVC::toggleFavorite(const Ref<LMLocalProject>& project)
{
    if (!LMProjectFolderManager::shared().setFavorite(project))
        projectscreens::tellChangeRefused("Favourite not changed");
}

void LMProjectGridVC::uploadProject(const Ref<LMLocalProject>& project)
{
    projectscreens::uploadProject(project->projectId);
}

// Only drops the entry from the list in memory; the store and the grid are left to the caller.
void LMProjectGridVC::forget(const std::string& projectId)
{
    std::erase_if(projectList, [&](const Ref<LMLocalProject>& entry) { return entry->projectId == projectId; });
}

void LMProjectGridVC::deleteProject(const Ref<LMLocalProject>& project, bool reload)
{
    // The id is copied before the deletion, so forget can still use it afterwards. A failed
    // deletion leaves the list as it is.
    auto projectId = project->projectId;
    if (!projectscreens::deleteLocalProject(projectId))
        return;
    forget(projectId);
    // reloadGrid is virtual, so a subclass can update more than the grid here, such as an
    // empty-list message.
    if (reload)
        reloadGrid();
}

// The order is Open, the caller's actions, upload when the project allows it, Delete, then Cancel.
// The handlers hold the project by Ref, so it stays valid while the sheet is open.
void LMProjectGridVC::presentProjectSheet(
    const Ref<LMLocalProject>& project, ui::View& sender, std::vector<Ref<ui::AlertAction>> middle)
{
    using Style = ui::AlertActionStyle;
    auto sheet = ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::create("Open", Style::Default, [this, project](auto&) { openProject(project); }));
    for (auto& action : middle)
        sheet->addAction(std::move(action));
    if (projectscreens::canUploadProject(project->projectId)) {
        sheet->addAction(ui::AlertAction::create(
            projectscreens::uploadEntryTitle(), Style::Default, [this, project](auto&) { uploadProject(project); }));
    }
    sheet->addAction(ui::AlertAction::create(
        "Delete", Style::Destructive, [this, project](auto&) { deleteProject(project, true); }));
    sheet->addAction(ui::AlertAction::create("Cancel", Style::Cancel));
    // The controller may have no popover. When it has one, it is anchored to the view that was
    // tapped, and this must be set before the sheet is presented.
    if (auto* popover = sheet->popoverPresentationController())
        popover->setSourceView(sender.shared_from_this());
    present(sheet, true);
}
