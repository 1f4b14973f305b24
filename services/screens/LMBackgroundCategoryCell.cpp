/*
 * Fills a table row's thumbnail strip from itemList and routes taps through the delegate in one of
 * two ways. When the delegate is also an LMImageListBaseVC, that screen supplies the navigation
 * and downloads the pick; otherwise the delegate's own backgroundCategory methods serve. Each
 * loaded thumbnail is passed on so that its size can be kept, and collectionViewSizeForItem
 * derives item widths from those sizes.
 */
#include "services/screens/LMBackgroundCategoryCell.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "services/screens/LMBackgroundImagesVC.h"
#include "shell/AnalyticsEvents.h"

LMBackgroundCategoryCell::LMBackgroundCategoryCell()
    : LMAssetCategoryListCell(kMaxItemCount)
{
    itemCollectionView->registerClass<LMWebPhotoCell>(kItemReuseIdentifier);
}

Ref<LMBackgroundCategoryCell> LMBackgroundCategoryCell::create()
{
    return loaded<LMBackgroundCategoryCell>();
}

Ref<LMImageListBaseVC> LMBackgroundCategoryCell::host() const
{
    return std::dynamic_pointer_cast<LMImageListBaseVC>(delegate.lock());
}

void LMBackgroundCategoryCell::onSeeAll()
{
    auto screen = host();
    auto holder = delegate.lock();
    // holder is the test for a live delegate, since screen is also null when the delegate is not
    // an image list screen.
    if (!assetCategory || !holder)
        return;
    auto* navigation = screen ? screen->navigationController() : holder->backgroundCategoryNavigation();
    auto grid = controls::LMSelectPhotoBaseVC::instantiate<LMBackgroundImagesVC>(LMBackgroundImagesVC::kClassName);
    if (!grid || !navigation)
        return;
    // The grid hands its picks to the photo chooser below it in the stack.
    grid->isFromStartPage = screen ? screen->isFromStartPage : holder->backgroundCategoryIsFromStartPage();
    // Must be set before the push: the grid takes its title and its asset list from the category
    // when its view loads.
    grid->backgroundCategory = assetCategory;
    navigation->pushViewController(grid, true);
}

Ref<ui::CollectionViewCell> LMBackgroundCategoryCell::cellForItem(ui::CollectionView& strip, ui::IndexPath path)
{
    auto cell = strip.dequeueReusableCell(kItemReuseIdentifier, path);
    auto* photo = dynamic_cast<LMWebPhotoCell*>(cell.get());
    bool inList = photo && itemList && path.item < itemList->assets.size();
    // Set in both directions, because a reused cell may have been hidden for an earlier item.
    cell->setHidden(!inList);
    if (!inList)
        return cell;
    photo->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
    auto thumbnail = itemList->assets[path.item]->thumbnail.absoluteString();
    // The image may arrive after the row has gone or taken another list, so the row is held weakly
    // and the thumbnail's address is passed on, not an index that could by then mean another
    // asset.
    auto weakSelf = base::weakSelf(this);
    photo->setImage(thumbnail, [weakSelf, thumbnail](const Ref<gfx::Image>& image) {
        auto self = weakSelf.lock();
        if (!self || !self->itemList)
            return;
        onlinemedia::keepThumbnailSize(*self->itemList, thumbnail, *image, self->itemCollectionView.get());
    });
    return cell;
}

std::optional<gfx::Size> LMBackgroundCategoryCell::collectionViewSizeForItem(
    ui::CollectionView& strip, ui::CollectionViewLayout&, ui::IndexPath path)
{
    double height = strip.bounds().height();
    // A height of 0 means the size is not known yet; the fixed width of 100 also avoids dividing
    // by zero. Otherwise the item fills the strip's height: a 300 by 200 thumbnail in a strip 80
    // high is 80 * 300 / 200 = 120 wide.
    if (!itemList || path.item >= itemList->assets.size() || itemList->assets[path.item]->thumbnailHeight == 0)
        return gfx::Size { 100, height };
    auto& asset = *itemList->assets[path.item];
    return gfx::Size { height * asset.thumbnailWidth / asset.thumbnailHeight, height };
}

void LMBackgroundCategoryCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (!itemList || path.item >= itemList->assets.size())
        return;
    const auto& url = itemList->assets[path.item]->url;
    if (auto screen = host())
        screen->downloadAndOpen(url);
    else if (auto holder = delegate.lock())
        holder->backgroundCategoryDidPick(url);
    shell::logStockImage("lumetto", assetCategory ? assetCategory->name : std::string());
}
