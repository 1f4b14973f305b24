/*
 * Fills one cell of a project grid and keeps its favourite badge up to date. A grid screen sets
 * delegate and calls configure each time a cell is reused, and the more button leads back to that
 * screen through didTapMore. Between two configure calls, a favourite notification or
 * toggleSelection can change a visible cell without a grid reload.
 */
#include "projects/screens/LMProjectCell.h"

#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectNotifications.h"

LMProjectCell::LMProjectCell()
{
    // The favourite badge sits under the more button, above the select overlay.
    m_favorite = ui::ImageView::create(controls::drawnSymbolImage("heart.fill", 18));
    m_favorite->setHidden(true);
    m_favorite->setAccessibilityIdentifier("igvFavorite");
    contentView().insertSubviewBelow(m_favorite, *m_thumb.btnMore);

    igvFavorite = m_favorite;

    m_favoriteObserver = base::NotificationCenter::defaultCenter().addObserver(
        didUpdateFavoriteInProjectNotification, [this](const base::Notification& note) { didUpdateFavorite(note); });
}

Ref<ui::CollectionView> LMProjectCell::makeGrid(gfx::Rect frame)
{
    auto grid = ui::CollectionView::create(frame, kit::WaterfallLayout::create());
    grid->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    grid->setAccessibilityIdentifier("projectsCollectionView");
    grid->registerClass<LMProjectCell>(kReuseIdentifier);
    return grid;
}

// The flag on the record changes first and is what counts. If the item has no cell at the moment,
// nothing is drawn, and configure shows the flag when the cell next appears.
void LMProjectCell::toggleSelection(LMLocalProject& project, ui::CollectionView& grid, ui::IndexPath path)
{
    project.isSelected = !project.isSelected;
    if (auto* cell = dynamic_cast<LMProjectCell*>(grid.cellForItem(path)))
        cell->setChecked(project.isSelected);
}

LMProjectCell::~LMProjectCell()
{
    // The observer's handler captures this cell, so it must be removed before the cell is
    // destroyed.
    base::NotificationCenter::defaultCenter().removeObserver(m_favoriteObserver);
}

void LMProjectCell::layoutSubviews()
{
    ProjectThumbCell::layoutSubviews();
    auto bounds = contentView().bounds();
    // Keeps the 18-point badge 8 points from the left and bottom edges: in a cell 200 high it runs
    // from 174 to 192.
    m_favorite->setFrame({ 8, bounds.height() - 26, 18, 18 });
}

// Sets each part on each call, because a reused cell still shows its last project. A null project
// clears the picture, badge and checkmark.
void LMProjectCell::configure(const Ref<LMLocalProject>& newProject, bool isSelectMode)
{
    project = newProject;
    m_thumb.imageView->setImage(project ? projectscreens::projectThumbnail(project->projectId) : nullptr);
    m_thumb.btnMore->setHidden(isSelectMode);
    m_favorite->setHidden(!(project && project->isFavorite));
    setChecked(isSelectMode && project && project->isSelected);
}

void LMProjectCell::onMore()
{
    if (project && delegate)
        delegate->didTapMore(*this, project, *m_thumb.btnMore);
}

void LMProjectCell::didUpdateFavorite(const base::Notification& note)
{
    auto* changed = std::any_cast<Ref<LMLocalProject>>(&note.object);
    if (!changed || !*changed || !project || (*changed)->projectId != project->projectId)
        return;
    // The notification may carry a different object for the same project id, so the flag is copied
    // onto the record this cell holds.
    project->isFavorite = (*changed)->isFavorite;
    m_favorite->setHidden(!project->isFavorite);
}
