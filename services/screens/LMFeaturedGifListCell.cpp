/*
 * Drives a table row of the app's featured GIFs. loadItems takes the shared records from
 * FeaturedGifs into gifList, and the item methods index that list. When a picture loads, its size
 * goes into the shared record, and the strip is laid out again only if the size was new. The data
 * of a picked GIF goes to the delegate, or to the graphic editor when isFromStartPage is set.
 */
#include "services/screens/LMFeaturedGifListCell.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "services/screens/FeaturedGifs.h"
#include "services/screens/LMGifItemCell.h"
#include "services/screens/LMSelectGiphyGifVC.h"
#include "shell/AppData.h"

LMFeaturedGifListCell::LMFeaturedGifListCell()
    : LMGifItemListCell("Featured GIFs")
{
}

Ref<LMFeaturedGifListCell> LMFeaturedGifListCell::create()
{
    return loaded<LMFeaturedGifListCell>();
}

void LMFeaturedGifListCell::loadItems()
{
    gifList = FeaturedGifs::shared();
    itemCollectionView->reloadData();
}

void LMFeaturedGifListCell::onSeeAll()
{
    auto picker = controls::LMSelectPhotoBaseVC::instantiate<LMSelectGiphyGifVC>(LMSelectGiphyGifVC::kClassName);
    if (!picker)
        return;
    configurePicker(*picker);
    picker->setFeaturedList(gifList);
    pushOnHost(picker);
}

void LMFeaturedGifListCell::handleGIFData(const std::string& data, const std::optional<base::Url>& url)
{
    if (!isFromStartPage) {
        // Without a live delegate the data is dropped; the editor is not used as a fallback.
        if (auto target = delegate.lock())
            target->didSelectGIF(data, url);
        return;
    }
    shell::AppData::shared().openGraphicEditor(
        url ? url->absoluteString() : "", false, data, hostNavigationController());
}

gfx::Size LMFeaturedGifListCell::gifSize(size_t index) const
{
    // index must be below gifList.size(). A size not learned yet reads as 0 by 0.
    auto& asset = *gifList[index];
    return { static_cast<double>(asset.width.value_or(0)), static_cast<double>(asset.height.value_or(0)) };
}

void LMFeaturedGifListCell::configureItem(LMGifItemCell& item, size_t index)
{
    auto asset = gifList[index];
    auto weakSelf = base::weakSelf(this);
    // The callback shares ownership of the record but holds the row weakly: if the row has gone
    // when the picture loads, the size is still recorded for other users of the record, and there
    // is no layout to refresh.
    item.showGif(asset->shownUrl(), [weakSelf, asset](gfx::Size size) {
        if (auto self = weakSelf.lock())
            self->onFeaturedImageLoaded(*asset, size);
        else
            FeaturedGifs::learnSize(*asset, size.width, size.height);
    });
}

void LMFeaturedGifListCell::onFeaturedImageLoaded(shell::LMGifAsset& asset, gfx::Size size)
{
    if (FeaturedGifs::learnSize(asset, size.width, size.height))
        itemCollectionView->collectionViewLayout().invalidateLayout();
}

void LMFeaturedGifListCell::selectGIF(size_t index)
{
    fetchGIFData(base::Url::parse(gifList[index]->url));
}
