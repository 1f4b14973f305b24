/*
 * Feeds three grids from three lists and turns a pick into a graphic on the canvas or a new
 * design. Counts, cells, sizes and picks first ask sourceOf which list a grid shows, and check the
 * index against that list before reading it. The request methods send searchTag to a service and
 * pass the answer to a loaded method, which stores it and reloads the grid. Own results replace
 * their list while web and animated ones are appended, so a new term needs those lists and offsets
 * cleared first. Animated picks are downloaded before they are handed on; the others go by url.
 */
#include "catalogues/screens/LMGraphicListVC.h"

#include "catalogues/screens/LMGraphicImageCell.h"
#include "online/LMGiphyGIFCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "services/LMAPIHelper.h"
#include "services/LMBingAPI.h"
#include "services/LMGiphyEngine.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/LMGraphicSelection.h"

// The three grids (counts, cells, sizes and picks) and the searches and answers that fill them.

LM_PHOTO_SOURCE LMGraphicListVC::sourceOf(const ui::CollectionView& grid) const
{
    // Grids are told apart by address. An expired reference locks to null, which equals no grid's
    // address, so an unrecognised grid falls through to NONE and gets no items.
    if (&grid == graphicCollectionView.lock().get())
        return LM_PHOTO_SOURCE::LUMETTO;
    if (&grid == webGraphicCollectionView.lock().get())
        return LM_PHOTO_SOURCE::BING;
    if (&grid == giphyStickerCollectionView.lock().get())
        return LM_PHOTO_SOURCE::GIPHY_GIF;
    return LM_PHOTO_SOURCE::NONE;
}

size_t LMGraphicListVC::numberOfItems(ui::CollectionView& grid, size_t)
{
    switch (sourceOf(grid)) {
    case LM_PHOTO_SOURCE::LUMETTO:
        return graphicList.assets.size();
    case LM_PHOTO_SOURCE::BING:
        return webGraphicList.size();
    case LM_PHOTO_SOURCE::GIPHY_GIF:
        return stickerList.size();
    default:
        return 0;
    }
}

Ref<ui::CollectionViewCell> LMGraphicListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    size_t item = path.item;
    auto source = sourceOf(grid);
    if (source == LM_PHOTO_SOURCE::GIPHY_GIF) {
        auto cell = grid.dequeueReusableCell(LMGiphyGIFCell::kReuseIdentifier, path);
        bool inRange = item < stickerList.size();
        // A cell has to be returned even for an index past the list, so its content is hidden
        // instead. The flag is set both ways because cells are reused: one hidden earlier would
        // otherwise stay blank for a valid item.
        cell->contentView().setHidden(!inRange);
        if (auto* gif = dynamic_cast<LMGiphyGIFCell*>(cell.get()); gif && inRange)
            gif->configure(*stickerList[item], item);
        return cell;
    }
    auto cell = grid.dequeueReusableCell(LMGraphicImageCell::kGraphicCellIdentifier, path);
    auto* image = dynamic_cast<LMGraphicImageCell*>(cell.get());
    if (!image)
        return cell;
    if (source == LM_PHOTO_SOURCE::LUMETTO) {
        bool inRange = item < graphicList.assets.size();
        cell->contentView().setHidden(!inRange);
        if (inRange)
            image->configure(*graphicList.assets[item]);
        else
            image->clear();
        return cell;
    }
    // The grid loads only the thumbnail; the full url is read when the item is picked. Without a
    // thumbnail the cell is cleared, or a reused one would keep showing its former picture.
    if (item < webGraphicList.size() && webGraphicList[item]->thumbURL)
        image->setImageURL(webGraphicList[item]->thumbURL);
    else
        image->clear();
    return cell;
}

gfx::Size LMGraphicListVC::collectionViewSizeForItem(
    ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath path)
{
    // Keeps a zero side from reaching the layout: a record of 480 by 270 passes unchanged, while
    // 480 by 0 becomes a 1 by 1 square.
    auto size = [](double width, double height) {
        return width != 0 && height != 0 ? gfx::Size { width, height } : gfx::Size { 1, 1 };
    };
    size_t item = path.item;
    switch (sourceOf(grid)) {
    case LM_PHOTO_SOURCE::BING:
        if (item < webGraphicList.size())
            return size(webGraphicList[item]->width, webGraphicList[item]->height);
        break;
    case LM_PHOTO_SOURCE::GIPHY_GIF:
        if (item < stickerList.size())
            return size(stickerList[item]->width, stickerList[item]->height);
        break;
    // Own stickers take the square below, as do indexes past the end of a list.
    default:
        break;
    }
    return { 1, 1 };
}

size_t LMGraphicListVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return onlinemedia::columnCount();
}

void LMGraphicListVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    grid.deselectItem(path, true);
    size_t item = path.item;
    std::optional<std::string> url;
    bool isBasicShape = false;
    switch (sourceOf(grid)) {
    case LM_PHOTO_SOURCE::GIPHY_GIF:
        if (item < stickerList.size()) {
            // This pick returns early because the canvas needs the GIF's data, not just its url.
            // onGIFDataLoaded finishes the job once the download answers.
            downloadGIFSticker(*stickerList[item]);
            shell::logStickerSource("giphy", std::nullopt);
        }
        return;
    case LM_PHOTO_SOURCE::LUMETTO:
        if (item >= graphicList.assets.size())
            return;
        // isColored travels on as the basic shape flag, which stays false for web images.
        url = graphicList.assets[item]->url.absoluteString();
        isBasicShape = graphicList.assets[item]->isColored;
        shell::logStickerSource("lumetto", graphicCategoryName);
        break;
    case LM_PHOTO_SOURCE::BING:
        if (item >= webGraphicList.size())
            return;
        // A record may lack a full image url. Then url stays empty, nothing is delivered and the
        // screen stays open.
        if (webGraphicList[item]->url)
            url = webGraphicList[item]->url->absoluteString();
        shell::logStickerSource("bing", std::nullopt);
        break;
    default:
        return;
    }
    if (url)
        deliverGraphic(*url, isBasicShape);
}

void LMGraphicListVC::deliverGraphic(const std::string& url, bool isBasicShape)
{
    // From the start page there is no canvas to notify, so the url opens an editor on this
    // navigation controller and this screen is not dismissed here.
    if (isFromStartPage) {
        shell::AppData::shared().openGraphicEditor(url, isBasicShape, std::nullopt, navigationController());
        return;
    }
    shell::postSelectedGraphic(url, isBasicShape);
    closeAfterPick();
}

void LMGraphicListVC::closeAfterPick()
{
    // An emoji part's screen dismisses itself. Otherwise the dismissal goes through the navigation
    // controller, which takes the whole browser down rather than this page alone.
    if (emojiGraphicMode != LM_EMOJI_GRAPHIC_MODE::_NONE) {
        dismiss(true);
        return;
    }
    // Closes the sticker browser over the editor.
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
    else
        dismiss(true);
}

void LMGraphicListVC::downloadGIFSticker(const services::LMGiphyObject& item)
{
    if (!item.url)
        return;
    shell::logGIFSelection(true, true);
    kit::ProgressHud::show();
    // The callback holds a strong reference, unlike the searches below, so the screen outlives the
    // download and onGIFDataLoaded can always take the progress display down.
    auto self = std::static_pointer_cast<LMGraphicListVC>(shared_from_this());
    onlinemedia::fetch(item.url, onlinemedia::Payload::Gif,
        [self, url = item.url](std::optional<std::string> data) { self->onGIFDataLoaded(data, url); });
}

void LMGraphicListVC::onGIFDataLoaded(const std::optional<std::string>& data, const std::optional<base::Url>& url)
{
    kit::ProgressHud::dismiss();
    // After a failed download the screen stays open behind the alert, so another sticker can be
    // picked.
    if (!data) {
        onlinemedia::presentAlert(this, onlinemedia::gifLoadFailedAlert());
        return;
    }
    auto text = url ? std::optional(url->absoluteString()) : std::nullopt;
    if (isFromStartPage) {
        shell::AppData::shared().openGraphicEditor(text.value_or(""), false, *data, navigationController());
        return;
    }
    shell::postSelectedGIF(*data, text);
    closeAfterPick();
}

void LMGraphicListVC::onGraphicsLoaded(bool success, const std::optional<shell::LMAssetList>& list, bool showHud)
{
    if (showHud)
        kit::ProgressHud::dismiss();
    // A failed search leaves the previous list and grid as they were; an empty but successful one
    // replaces them.
    if (!success || !list)
        return;
    graphicList = *list;
    if (auto grid = graphicCollectionView.lock())
        grid->reloadData();
}

void LMGraphicListVC::onEmojiGraphicsLoaded(bool success, const std::optional<shell::LMAssetList>& list)
{
    kit::ProgressHud::dismiss();
    if (!success || !list)
        return;
    // The answer is stored under the current part before it is shown, so other screens for the
    // same part can find it in the shared cache.
    emojiGraphicCache()[emojiGraphicMode] = *list;
    graphicList = *list;
    if (auto grid = graphicCollectionView.lock())
        grid->reloadData();
}

void LMGraphicListVC::onGiphyStickersLoaded(const std::optional<std::vector<Ref<services::LMGiphyObject>>>& items,
    std::optional<std::int64_t> nextOffset, bool loadingMore)
{
    if (!loadingMore)
        kit::ProgressHud::dismiss();
    auto grid = giphyStickerCollectionView.lock();
    if (items) {
        stickerList.insert(stickerList.end(), items->begin(), items->end());
        // The offset moves only along with appended items. After a failure both stay put, so the
        // next request asks for the same page again. An empty nextOffset is stored too, replacing
        // the old position.
        stickerOffset = nextOffset;
        if (grid) {
            // A first page starts at the top: with a top inset of 50 the offset becomes -50, so
            // the first row sits below the inset. Further pages keep the user's scroll position.
            if (!loadingMore)
                grid->setContentOffset({ 0, -grid->contentInset().top });
            grid->reloadData();
        }
    }
    // The footer is finished on failure as well, or it would go on waiting for a page that is not
    // coming.
    if (grid) {
        if (auto* footer = kit::InfiniteScrollFooter::of(*grid))
            footer->finish();
    }
}

void LMGraphicListVC::onBingImagesLoaded(const std::optional<std::vector<Ref<services::LMBingObject>>>& items,
    std::optional<std::int64_t> nextOffset, bool hideHud)
{
    // At the end of the results no offset arrives and the old one is kept.
    if (nextOffset)
        mWebOffset = *nextOffset;
    if (items) {
        webGraphicList.insert(webGraphicList.end(), items->begin(), items->end());
        if (auto grid = webGraphicCollectionView.lock())
            grid->reloadData();
    }
    if (hideHud)
        kit::ProgressHud::dismiss();
}

bool LMGraphicListVC::onlineOrAlert()
{
    if (services::WebServiceEnvironment::current().reachesService(services::config::kApiBaseUrl))
        return true;
    // Shown over this screen: the client's own offline alert has no screen to show on.
    onlinemedia::presentAlert(this, services::offlineAlert());
    return false;
}

void LMGraphicListVC::requestOwnGraphics(bool showHud)
{
    // Checked before the progress display goes up, since this early return has no answer coming
    // that would dismiss it.
    if (!onlineOrAlert())
        return;
    if (showHud)
        kit::ProgressHud::show();
    // A weak reference lets the screen close during a search. The display is shared rather than
    // owned by the screen, so the callback must dismiss it even when the screen is gone.
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::searchAssets(
        searchTag, [weakSelf, showHud](const std::optional<shell::LMAssetList>& list, bool offline) {
            auto self = weakSelf.lock();
            if (!self) {
                if (showHud)
                    kit::ProgressHud::dismiss();
                return;
            }
            // An answer counts as a success only when the service was reached and a list came
            // back; showHud is passed along so that only a display raised here is dismissed.
            self->onGraphicsLoaded(!offline && list.has_value(), list, showHud);
        });
}

void LMGraphicListVC::requestStickers(bool loadingMore, bool showHud)
{
    if (showHud)
        kit::ProgressHud::show();
    auto weakSelf = base::weakSelf(this);
    // stickerOffset is where the last page said to go on. The error is ignored here because absent
    // records already tell onGiphyStickersLoaded that the search failed.
    services::LMGiphyEngine::shared().search(services::LMGiphyEngine::Kind::stickers, searchTag, stickerOffset,
        [weakSelf, loadingMore](services::LMGiphyEngine::Records records, std::optional<std::int64_t> next,
            std::optional<services::LMServiceError>) {
            auto self = weakSelf.lock();
            if (!self) {
                if (!loadingMore)
                    kit::ProgressHud::dismiss();
                return;
            }
            self->onGiphyStickersLoaded(records, next, loadingMore);
        });
}

void LMGraphicListVC::requestWebImages()
{
    auto weakSelf = base::weakSelf(this);
    // Paging starts at offset 0 with kWebPerPage results, and each later call continues from the
    // stored mWebOffset.
    services::LMBingAPI::searchImages(searchTag, true, mWebOffset, mWebPerPage,
        [weakSelf](std::optional<std::vector<Ref<services::LMBingObject>>> records, std::int64_t next, bool isEnd,
            std::optional<std::string>) {
            auto self = weakSelf.lock();
            if (!self) {
                kit::ProgressHud::dismiss();
                return;
            }
            // The service gives a next offset even at the end, so isEnd decides whether it is
            // passed on.
            self->onBingImagesLoaded(records, isEnd ? std::nullopt : std::optional(next), true);
        });
}
