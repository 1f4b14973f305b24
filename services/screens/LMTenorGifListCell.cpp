/*
 * Fills a strip with the engine's first page of trending GIFs and passes a tapped one on.
 * loadItems asks the engine, onTrendingLoaded swaps in the answer, and the item methods read that
 * list by index. selectGIF then takes one of two ways: GIF bytes for the delegate, or a downloaded
 * MP4 that AppData opens.
 */
#include "services/screens/LMTenorGifListCell.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/LMTenorEngine.h"
#include "services/WebServiceEnvironment.h"
#include "services/screens/LMGifItemCell.h"
#include "services/screens/LMSelectTenorGifVC.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

LMTenorGifListCell::LMTenorGifListCell()
    : LMGifItemListCell("Trending GIFs")
{
}

Ref<LMTenorGifListCell> LMTenorGifListCell::create()
{
    return loaded<LMTenorGifListCell>();
}

void LMTenorGifListCell::loadItems()
{
    // The engine is shared and can answer after the row is gone, so the callback holds the row
    // weakly.
    auto weakSelf = base::weakSelf(this);
    services::LMTenorEngine::shared().getTrendingGIFs(
        false, [weakSelf](const std::vector<Ref<services::LMTenorObject>>& list) {
            if (auto self = weakSelf.lock())
                self->onTrendingLoaded(list);
        });
}

void LMTenorGifListCell::onTrendingLoaded(const std::vector<Ref<services::LMTenorObject>>& list)
{
    gifList = list;
    itemCollectionView->reloadData();
    // GIFs the run fetched before still show offline; an empty strip says why.
    if (gifList.empty() && !services::WebServiceEnvironment::current().reachesService(services::config::kTenorApiHost))
        sayOfflineOnceShown();
}

void LMTenorGifListCell::onSeeAll()
{
    auto picker = controls::LMSelectPhotoBaseVC::instantiate<LMSelectTenorGifVC>(LMSelectTenorGifVC::kClassName);
    if (!picker)
        return;
    configurePicker(*picker);
    pushOnHost(picker);
}

void LMTenorGifListCell::handleGIFData(const std::string& data, const std::optional<base::Url>& url)
{
    // The delegate is held weakly too: when its screen has closed in the meantime, the bytes are
    // dropped.
    if (auto target = delegate.lock())
        target->didPickGIF(data, url);
}

// The index isn't checked here, in configureItem or in selectGIF, so callers must keep it below
// the size of gifList.
gfx::Size LMTenorGifListCell::gifSize(size_t index) const
{
    return { static_cast<double>(gifList[index]->width), static_cast<double>(gifList[index]->height) };
}

void LMTenorGifListCell::configureItem(LMGifItemCell& item, size_t index)
{
    item.animatedView().layer().setCornerRadius(8);
    item.configure(*gifList[index]);
}

void LMTenorGifListCell::selectGIF(size_t index)
{
    auto& item = *gifList[index];
    // Logged before the fetch starts, so the choice counts even if the download fails.
    shell::logGIFSelection(false, false);
    if (!isFromStartPage) {
        fetchGIFData(item.gifUrl);
        return;
    }
    auto weakSelf = base::weakSelf(this);
    fetchGIFVideo(item.mp4Url, [weakSelf](const base::Url& file) {
        if (auto self = weakSelf.lock())
            self->onGifVideoDownloaded(file);
    });
}

// The file is an MP4 and goes through the video openers, but its source type stays _GIF, so the
// next screen can still tell it from a real video.
void LMTenorGifListCell::onGifVideoDownloaded(const base::Url& file)
{
    auto& app = shell::AppData::shared();
    if (isMemeMode)
        app.openMemeStyleListForURL(file, shell::LM_EDIT_SOURCE_TYPE::_GIF, hostNavigationController());
    else
        app.openEditorWithVideo(
            file, shell::LM_MODE::_DESIGN, hostNavigationController(), shell::LM_EDIT_SOURCE_TYPE::_GIF);
}
