/*
 * Fills the home strip of recent projects. The constructor registers the item cell and runs the
 * shared row set-up, which loads the list and reloads it on each recent projects notification.
 * Item sizes, cells and taps then index into projectList, while "See all" pushes the full grid.
 * Thumbnails go through the loader shared with that grid, with one download token for each item
 * cell.
 */
#include "projects/screens/LMRecentProjectsCell.h"

#include "controls/LMImageItemCell.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "projects/screens/LMRecentProjectListVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "shell/AppData.h"
#include "shell/AppEnumerations.h"

namespace {

// The strip's item: the shared image cell with a thumbnail loader of its own.
class RecentProjectItemCell : public controls::LMImageItemCell {
public:
    RecentProjectItemCell()
    {
        if (auto view = imageView.lock())
            projectscreens::showEdge(view->layer());
    }
    void show(const LMRecentProject& record)
    {
        if (auto view = imageView.lock())
            loadRecentProjectThumbnail(record, *view, m_load);
    }
    // Cancels the download as well as resetting the shared cell, or a late picture of the old
    // project could land on an item that now shows another.
    void prepareForReuse() override
    {
        controls::LMImageItemCell::prepareForReuse();
        if (m_load)
            m_load->cancel();
        m_load = nullptr;
    }

private:
    Ref<kit::ImageLoadToken> m_load;
};

} // namespace

LMRecentProjectsCell::LMRecentProjectsCell()
    : LMRecentSizedItemsRowCell("Recent Projects", collectionHeight())
{
    layoutHeightCollection = collectionHeight();
    // Registered before the set-up below, so the identifier that cellForItem() asks for is known
    // before the strip has a data source.
    if (auto strip = itemCollectionView.lock())
        strip->registerClass<RecentProjectItemCell>(kItemReuseIdentifier);
    // Called from this constructor's body rather than the base's, because a virtual call made
    // while the base is being built would not reach this class's loadItems().
    awakeFromNib(refreshRecentProjectsNotification);
}

bool LMRecentProjectsCell::hasRecentProjects()
{
    // The count turns into the flag: zero gives false, any other number true.
    return LMRecentManager::shared().projectsCount();
}

double LMRecentProjectsCell::collectionHeight()
{
    auto edition = shell::rawValue(shell::AppData::shared().appTarget);
    if (edition == "emoji")
        return 75;
    if (edition == "icon")
        return 90;
    return 150;
}

void LMRecentProjectsCell::loadItems()
{
    projectList = LMRecentManager::shared().getRecentProjects(kRowLimit);
    if (auto strip = itemCollectionView.lock())
        strip->reloadData();
}

void LMRecentProjectsCell::onSeeAll()
{
    // Null while the row is in no screen or the screen has no navigation controller; the tap then
    // does nothing.
    auto* navigation = hostNavigationController();
    if (!navigation)
        return;
    navigation->pushViewController(LMProjectsBaseVC::instantiate<LMRecentProjectListVC>(), true);
}

gfx::Size LMRecentProjectsCell::itemSize(size_t item) const
{
    auto strip = itemCollectionView.lock();
    if (!strip || item >= projectList.size())
        return { 1, 1 };
    double height = strip->bounds().height();
    auto& record = *projectList[item];
    // Keeps the thumbnail's proportions at the strip's full height: a 1080 by 1920 thumbnail in a
    // strip 150 high becomes 84.375 wide. If either side is zero the width is 1, which also avoids
    // dividing by zero.
    double width
        = record.thumbWidth && record.thumbHeight ? height * double(record.thumbWidth) / double(record.thumbHeight) : 1;
    return { width, height };
}

size_t LMRecentProjectsCell::numberOfItems(ui::CollectionView&, size_t)
{
    return projectList.size();
}

Ref<ui::CollectionViewCell> LMRecentProjectsCell::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(kItemReuseIdentifier, path);
    // A path past the end of the list still gets a cell back, but with no thumbnail load started.
    if (auto item = std::dynamic_pointer_cast<RecentProjectItemCell>(cell); item && path.item < projectList.size())
        item->show(*projectList[path.item]);
    return cell;
}

void LMRecentProjectsCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= projectList.size())
        return;
    shell::AppData::shared().openRecentProject(*projectList[path.item], hostNavigationController());
}
