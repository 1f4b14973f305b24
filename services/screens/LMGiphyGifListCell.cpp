/*
 * Loads the trending stickers into the strip and reacts to taps and "See all". A loaded list
 * replaces gifList and reloads the collection, whose questions then come back through the index
 * hooks. A tapped sticker is fetched by the base row, and its bytes return to handleGIFData().
 */
#include "services/screens/LMGiphyGifListCell.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/LMGiphyEngine.h"
#include "services/screens/LMGifItemCell.h"
#include "services/screens/LMSelectGiphyGifVC.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

LMGiphyGifListCell::LMGiphyGifListCell()
    : LMGifItemListCell("Trending Stickers")
{
}

Ref<LMGiphyGifListCell> LMGiphyGifListCell::create()
{
    return loaded<LMGiphyGifListCell>();
}

void LMGiphyGifListCell::loadItems()
{
    auto weakSelf = base::weakSelf(this);
    services::LMGiphyEngine::shared().getTrendingStickers(
        false, [weakSelf](const std::vector<Ref<services::LMGiphyObject>>& list) {
            // The engine is shared and may answer after the row is gone, so the row is held
            // weakly.
            if (auto self = weakSelf.lock())
                self->onTrendingLoaded(list);
        });
}

void LMGiphyGifListCell::onTrendingLoaded(const std::vector<Ref<services::LMGiphyObject>>& list)
{
    // Stored before the reload, since the reload asks for counts and sizes from gifList.
    gifList = list;
    itemCollectionView->reloadData();
}

void LMGiphyGifListCell::onSeeAll()
{
    auto picker = controls::LMSelectPhotoBaseVC::instantiate<LMSelectGiphyGifVC>(LMSelectGiphyGifVC::kClassName);
    if (!picker)
        return;
    // Context and delegate are set before the picker is pushed, so it appears already configured.
    configurePicker(*picker);
    pushOnHost(picker);
}

void LMGiphyGifListCell::handleGIFData(const std::string& data, const std::optional<base::Url>& url)
{
    if (!isFromStartPage)
        return;
    shell::AppData::shared().openGraphicEditor(
        url ? url->absoluteString() : "", false, data, hostNavigationController());
}

gfx::Size LMGiphyGifListCell::gifSize(size_t index) const
{
    // The index is not checked here; the base row compares it with gifCount() before calling this
    // and the other index hooks.
    return { static_cast<double>(gifList[index]->width), static_cast<double>(gifList[index]->height) };
}

void LMGiphyGifListCell::configureItem(LMGifItemCell& item, size_t index)
{
    item.configure(*gifList[index], index);
}

void LMGiphyGifListCell::selectGIF(size_t index)
{
    // The row shows stickers, so its picks are logged as stickers.
    shell::logGIFSelection(true, true);
    fetchGIFData(gifList[index]->url);
}
