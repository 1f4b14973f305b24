/*
 * Shows GIPHY's GIFs and stickers in two grids, one visible at a time, and can put a fixed
 * featured list in place of the trending stickers. tab() pairs a kind with its pages and grid, so
 * loading and paging are written once for both. A fresh load clears both lists but requests only
 * the visible kind; the other is requested when its tab is selected with an empty list. Featured
 * items bypass the page requests: the grid callbacks read featuredList whenever showsFeatured()
 * says so. featuredList must be filled before viewDidLoad, because setupViews checks once whether
 * it has entries.
 */
#include "services/screens/LMSelectGiphyGifVC.h"

#include "online/LMGiphyGIFCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "services/screens/FeaturedGifs.h"
#include "shell/AnalyticsEvents.h"

void LMSelectGiphyGifVC::loadView()
{
    auto root = makePickerView("Stickers");
    double width = root->bounds().width();
    auto tabs = ui::View::create({ 0, contentTop(), width, 0 });
    tabs->setAccessibilityIdentifier("viewTabContainer");
    auto gifs = ui::Button::create(ui::ButtonType::System, { 16, 0, 100, 36 });
    gifs->setTitle(std::string("GIFs"));
    gifs->setAccessibilityIdentifier("btnGIFs");
    gifs->addAction([this](ui::Control&) { onTabGIFs(); }, ui::ControlEvent::TouchUpInside);
    // The first button ends at 16 + 100 = 116, so starting at 124 leaves a gap of 8.
    auto stickers = ui::Button::create(ui::ButtonType::System, { 124, 0, 100, 36 });
    stickers->setTitle(std::string("Stickers"));
    stickers->setAccessibilityIdentifier("btnStickers");
    stickers->addAction([this](ui::Control&) { onTabStickers(); }, ui::ControlEvent::TouchUpInside);
    tabs->addSubview(gifs);
    tabs->addSubview(stickers);
    root->addSubview(tabs);
    viewTabContainer = tabs;
    btnGIFs = gifs;
    btnStickers = stickers;
    auto gifGrid = addGrid(*root, "gifCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGiphyGifVC&>(screen).loadMoreGIFs(); });
    auto stickerGrid = addGrid(*root, "stickerCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGiphyGifVC&>(screen).loadMoreStickers(); });
    // Both grids use the same cell class, which lets cellForItem dequeue without asking which grid
    // it serves.
    for (auto& grid : { gifGrid, stickerGrid })
        grid->registerClass<LMGiphyGIFCell>(LMGiphyGIFCell::kReuseIdentifier);
    gifCollectionView = gifGrid;
    stickerCollectionView = stickerGrid;
    setView(root);
}

void LMSelectGiphyGifVC::viewDidLoad()
{
    setupViews();
    shell::logScreenView("LMSelectGiphyGifVC");
}

void LMSelectGiphyGifVC::setupViews()
{
    // Must be set before loadGIFs, which skips the trending request for stickers when there are
    // featured ones.
    hasFeaturedGifs = !featuredList.empty();
    if (auto tabs = viewTabContainer.lock())
        tabs->setHidden(true);
    // The forced call only brings the buttons and grids into line with sticker mode, even if that
    // mode is already set, and returns before any request. The first load is left to loadGIFs, so
    // it happens once.
    selectTab(true, true);
    loadGIFs(false);
}

void LMSelectGiphyGifVC::onTabGIFs()
{
    selectTab(false, false);
}

void LMSelectGiphyGifVC::onTabStickers()
{
    selectTab(true, false);
}

// The grid is locked here, so it stays alive while the caller uses the result. It can be null,
// which callers check before touching it.
LMSelectGiphyGifVC::Tab LMSelectGiphyGifVC::tab(Kind kind)
{
    if (kind == Kind::gifs)
        return { gifPages, gifCollectionView.lock() };
    return { stickerPages, stickerCollectionView.lock() };
}

void LMSelectGiphyGifVC::selectTab(bool isStickers, bool force)
{
    if (!force && isStickers == isStickersMode)
        return;
    isStickersMode = isStickers;
    if (auto button = btnGIFs.lock())
        button->setSelected(!isStickers);
    if (auto button = btnStickers.lock())
        button->setSelected(isStickers);
    if (auto grid = gifCollectionView.lock())
        grid->setHidden(isStickers);
    if (auto grid = stickerCollectionView.lock())
        grid->setHidden(!isStickers);
    if (force)
        return;
    auto kind = isStickers ? Kind::stickers : Kind::gifs;
    // A tab that already has items keeps them, so switching back and forth makes no new request.
    if (!tab(kind).pages.list.empty())
        return;
    if (!isTrendingMode)
        isStickers ? searchStickers(false) : searchGIFs(false);
    else if (!(isStickers && hasFeaturedGifs))
        loadTrending(kind, false);
}

void LMSelectGiphyGifVC::loadGIFs(bool loadMore)
{
    auto kind = isStickersMode ? Kind::stickers : Kind::gifs;
    if (!loadMore) {
        // Comes first because the mode it settles decides between the search and trending requests
        // below.
        startFreshLoad();
        // Both kinds are cleared, not just the visible one, so the hidden tab cannot keep results
        // of the previous text; its empty list makes selectTab load it later.
        for (auto each : { Kind::gifs, Kind::stickers }) {
            auto current = tab(each);
            current.pages.clear();
            if (!current.grid)
                continue;
            current.grid->reloadData();
            // The featured GIFs are one fixed list: their grid has no further pages.
            if (auto* footer = footerOf(*current.grid))
                footer->setEnabled(!(each == Kind::stickers && showsFeatured()));
        }
    }
    if (!isTrendingMode)
        search(kind, loadMore);
    else if (!(kind == Kind::stickers && hasFeaturedGifs))
        loadTrending(kind, loadMore);
}

// The grids' footers end up here. Where no further page can be asked for, the footer is still told
// that paging is over, so it does not keep waiting.
void LMSelectGiphyGifVC::loadMore(Kind kind)
{
    auto current = tab(kind);
    if (!isTrendingMode) {
        if (searchText().empty() && current.grid)
            finishPaging(*current.grid, false);
        else
            search(kind, true);
        return;
    }
    // The featured list is complete from the start, so there is no next page to request.
    if (kind == Kind::stickers && hasFeaturedGifs) {
        if (current.grid)
            finishPaging(*current.grid, true);
        return;
    }
    loadTrending(kind, true);
}

void LMSelectGiphyGifVC::loadTrending(Kind kind, bool loadMore)
{
    auto current = tab(kind);
    // The lambda copies kind, so it does not depend on this call's local variables if the request
    // runs later.
    requestTrendingPage(current.grid, current.pages, loadMore,
        [kind](bool more, auto done) { services::LMGiphyEngine::shared().getTrending(kind, more, std::move(done)); });
}

void LMSelectGiphyGifVC::search(Kind kind, bool loadMore)
{
    auto current = tab(kind);
    requestSearchPage(current.grid, current.pages, loadMore, [kind](auto& text, auto& next, auto done) {
        services::LMGiphyEngine::shared().search(kind, text, next, std::move(done));
    });
}

size_t LMSelectGiphyGifVC::numberOfItems(ui::CollectionView& collection, size_t)
{
    if (&collection == gifCollectionView.lock().get())
        return gifPages.list.size();
    // The choice between the two lists has to be the same in the count, cell, size and pick
    // callbacks. With 12 featured items and empty stickerPages, for instance, index 5 is valid
    // only in featuredList.
    if (&collection == stickerCollectionView.lock().get())
        return showsFeatured() ? featuredList.size() : stickerPages.list.size();
    return 0;
}

Ref<ui::CollectionViewCell> LMSelectGiphyGifVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMGiphyGIFCell::kReuseIdentifier, path);
    auto* gif = dynamic_cast<LMGiphyGIFCell*>(cell.get());
    bool isStickerGrid = &collection == stickerCollectionView.lock().get();
    bool featured = isStickerGrid && showsFeatured();
    auto& list = isStickerGrid ? stickerPages.list : gifPages.list;
    // For featured items the limit comes from featuredList; list still refers to the sticker pages
    // then and is not read.
    size_t count = featured ? featuredList.size() : list.size();
    cell->contentView().setHidden(!gif || path.item >= count);
    if (!gif || path.item >= count)
        return cell;
    if (!featured) {
        gif->configure(*list[path.item], path.item);
        return cell;
    }
    auto asset = featuredList[path.item];
    auto weakSelf = base::weakSelf(this);
    // The asset is captured itself, not its index, so the size reaches the right entry. If the
    // screen has gone, the size is still passed to learnSize and only the layout refresh is left
    // out.
    gif->showGif(asset->url, [weakSelf, asset](gfx::Size size) {
        if (auto self = weakSelf.lock())
            self->onFeaturedImageLoaded(*asset, size);
        else
            FeaturedGifs::learnSize(*asset, size.width, size.height);
    });
    return cell;
}

void LMSelectGiphyGifVC::onFeaturedImageLoaded(shell::LMGifAsset& asset, gfx::Size size)
{
    // The layout is recomputed only when learnSize returns true, so pictures that bring nothing
    // new do not disturb the grid.
    if (!FeaturedGifs::learnSize(asset, size.width, size.height))
        return;
    if (auto grid = stickerCollectionView.lock())
        grid->collectionViewLayout().invalidateLayout();
}

gfx::Size LMSelectGiphyGifVC::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    bool isStickerGrid = &collection == stickerCollectionView.lock().get();
    if (isStickerGrid && showsFeatured()) {
        if (path.item >= featuredList.size())
            return { 1, 1 };
        auto& asset = *featuredList[path.item];
        // A featured asset's size may be unknown until its picture has loaded, and it then counts
        // as 0 by 0 here; onFeaturedImageLoaded has the layout ask again.
        return itemSize(asset.width.value_or(0), asset.height.value_or(0));
    }
    return itemSize((isStickerGrid ? stickerPages : gifPages).list, path.item);
}

void LMSelectGiphyGifVC::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    collection.deselectItem(path, true);
    if (onlinemedia::PickGate::isBusy())
        return;
    if (&collection == gifCollectionView.lock().get()) {
        if (path.item >= gifPages.list.size())
            return;
        shell::logGIFSelection(true, false);
        selectGIF(*gifPages.list[path.item], false);
        return;
    }
    // The GIF grid has returned above, so the rest concerns stickers. Featured picks are fetched
    // as bytes and, unlike the other picks, are not logged.
    if (showsFeatured()) {
        if (path.item < featuredList.size())
            downloadGIFData(base::Url::parse(featuredList[path.item]->url));
        return;
    }
    if (path.item >= stickerPages.list.size())
        return;
    shell::logGIFSelection(true, true);
    selectGIF(*stickerPages.list[path.item], true);
}

// Only a GIF picked from the start page travels as its MP4. A sticker is fetched as its GIF bytes
// even from there, as is every pick made elsewhere.
void LMSelectGiphyGifVC::selectGIF(const services::LMGiphyObject& item, bool isSticker)
{
    if (!isFromStartPage || isSticker)
        downloadGIFData(item.url);
    else
        downloadGIFVideo(item.mp4Url);
}
