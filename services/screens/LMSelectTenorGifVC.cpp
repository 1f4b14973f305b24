/*
 * Runs one paged grid over the GIF engine. loadView builds the grid, viewDidLoad switches to
 * trending and asks for the first page, and the grid's footer asks for later ones through
 * loadGIFs(true). Trending and search share the page list, which the grid's item methods read by
 * index. A tapped item leaves through the download helpers, as video or as GIF bytes.
 */
#include "services/screens/LMSelectTenorGifVC.h"

#include "online/LMTenorGIFCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/LMTenorEngine.h"
#include "shell/AnalyticsEvents.h"

void LMSelectTenorGifVC::loadView()
{
    auto root = makePickerView("GIFs");
    auto grid = addGrid(*root, "gifCollectionView", true,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectTenorGifVC&>(screen).loadMoreGIFs(); });
    grid->registerClass<LMTenorGIFCell>(LMTenorGIFCell::kReuseIdentifier);
    gifCollectionView = grid;
    setView(root);
}

void LMSelectTenorGifVC::viewDidLoad()
{
    setupViews();
}

void LMSelectTenorGifVC::setupViews()
{
    pages.clear();
    isTrendingMode = true;
    loadGIFs(false);
}

void LMSelectTenorGifVC::loadGIFs(bool loadMore)
{
    // The grid is held weakly, so a load asked for after the view is gone stops here, before the
    // list is touched.
    auto grid = gifCollectionView.lock();
    if (!grid)
        return;
    if (!loadMore) {
        // A fresh load empties the list and redraws the grid at once, so the old results don't
        // stay up while the new request runs. The footer is enabled again because the new list has
        // further pages to ask for.
        startFreshLoad();
        pages.clear();
        grid->reloadData();
        if (auto* footer = footerOf(*grid))
            footer->setEnabled(true);
    }
    if (!isTrendingMode) {
        searchGIFs(loadMore);
        return;
    }
    // Trending passes no position: the engine keeps its own, and its ended flag tells when the
    // list is complete. Search instead hands over the text and the position for each page.
    requestTrendingPage(
        grid, pages, loadMore,
        [](bool more, auto done) { services::LMTenorEngine::shared().getTrendingGIFs(more, std::move(done)); },
        [] { return services::LMTenorEngine::shared().trending.ended; });
}

void LMSelectTenorGifVC::searchGIFs(bool loadMore)
{
    requestSearchPage(gifCollectionView.lock(), pages, loadMore, [](auto& text, auto& next, auto done) {
        services::LMTenorEngine::shared().searchGIFs(text, next, std::move(done));
    });
}

void LMSelectTenorGifVC::loadMoreGIFs()
{
    loadGIFs(true);
}

size_t LMSelectTenorGifVC::numberOfItems(ui::CollectionView&, size_t)
{
    return pages.list.size();
}

Ref<ui::CollectionViewCell> LMSelectTenorGifVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMTenorGIFCell::kReuseIdentifier, path);
    // A pooled cell may still show its former GIF, so it stays hidden unless the index is within
    // the list.
    cell->contentView().setHidden(true);
    if (auto* gif = dynamic_cast<LMTenorGIFCell*>(cell.get()); gif && path.item < pages.list.size()) {
        cell->contentView().setHidden(false);
        gif->setGIF(*pages.list[path.item]);
    }
    return cell;
}

gfx::Size LMSelectTenorGifVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    return itemSize(pages.list, path.item);
}

void LMSelectTenorGifVC::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    collection.deselectItem(path, true);
    // A tap is dropped while another pick holds the gate.
    if (path.item >= pages.list.size() || onlinemedia::PickGate::isBusy())
        return;
    auto item = pages.list[path.item];
    if (isFromStartPage)
        downloadGIFVideo(item->mp4Url);
    else
        downloadGIFData(item->gifUrl);
    shell::logGIFSelection(false, false);
}
