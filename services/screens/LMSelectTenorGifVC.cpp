#include "services/screens/LMSelectTenorGifVC.h"

#include "controls/online/LMTenorGIFCell.h"
#include "controls/online/OnlineMediaSupport.h"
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
    pos.reset();
    isTrendingMode = true;
    loadGIFs(false);
}

void LMSelectTenorGifVC::loadGIFs(bool loadMore)
{
    auto grid = gifCollectionView.lock();
    if (!grid)
        return;
    if (loadMore) {
        if (!isTrendingMode) {
            searchGIFs(true);
            return;
        }
        auto generation = currentGeneration();
        auto weakSelf = base::weakSelf(this);
        services::LMTenorEngine::shared().getTrendingGIFs(
            true, [weakSelf, generation](const std::vector<Ref<services::LMTenorObject>>& list) {
                if (auto self = weakSelf.lock())
                    self->onTrendingLoaded(list, true, generation);
            });
        return;
    }
    auto generation = startFreshLoad();
    pos.reset();
    isListEnded = false;
    gifList.clear();
    grid->reloadData();
    if (auto* footer = footerOf(*grid))
        footer->setEnabled(true);
    if (!isTrendingMode) {
        searchGIFs(false);
        return;
    }
    kit::ProgressHud::show();
    auto weakSelf = base::weakSelf(this);
    services::LMTenorEngine::shared().getTrendingGIFs(
        false, [weakSelf, generation](const std::vector<Ref<services::LMTenorObject>>& list) {
            if (auto self = weakSelf.lock())
                self->onTrendingLoaded(list, false, generation);
            else
                kit::ProgressHud::dismiss();
        });
}

void LMSelectTenorGifVC::searchGIFs(bool loadMore)
{
    auto text = searchText();
    auto grid = gifCollectionView.lock();
    if (text.empty() || !grid)
        return;
    // Without a next position the list has ended: asking again would start over at the first page.
    if (!beginSearchPage(*grid, loadMore, isListEnded || !pos))
        return;
    auto generation = currentGeneration();
    auto weakSelf = base::weakSelf(this);
    services::LMTenorEngine::shared().searchGIFs(text, pos,
        [weakSelf, loadMore, generation](services::LMTenorEngine::Records records, std::optional<std::string> next,
            std::optional<services::LMServiceError>) {
            if (auto self = weakSelf.lock())
                self->onSearchPageLoaded(std::move(records), std::move(next), loadMore, generation);
            else
                kit::ProgressHud::dismiss();
        });
}

void LMSelectTenorGifVC::loadMoreGIFs()
{
    loadGIFs(true);
}

void LMSelectTenorGifVC::onSearchPageLoaded(std::optional<std::vector<Ref<services::LMTenorObject>>> records,
    std::optional<std::string> next, bool loadMore, std::uint64_t generation)
{
    if (auto grid = answerGrid(generation, gifCollectionView.lock()))
        appendSearchPage(*grid, std::move(records), std::move(next), loadMore, gifList, pos, isListEnded);
}

void LMSelectTenorGifVC::onTrendingLoaded(
    const std::vector<Ref<services::LMTenorObject>>& list, bool loadMore, std::uint64_t generation)
{
    auto grid = answerGrid(generation, gifCollectionView.lock());
    if (!grid)
        return;
    gifList = list;
    showPage(*grid, loadMore);
    finishPaging(*grid, services::LMTenorEngine::shared().trendingEnded);
}

size_t LMSelectTenorGifVC::numberOfItems(ui::CollectionView&, size_t)
{
    return gifList.size();
}

Ref<ui::CollectionViewCell> LMSelectTenorGifVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMTenorGIFCell::kReuseIdentifier, path);
    cell->contentView().setHidden(true);
    if (auto* gif = dynamic_cast<LMTenorGIFCell*>(cell.get()); gif && path.item < gifList.size()) {
        cell->contentView().setHidden(false);
        gif->setGIF(*gifList[path.item]);
    }
    return cell;
}

gfx::Size LMSelectTenorGifVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    if (path.item >= gifList.size() || gifList[path.item]->width == 0 || gifList[path.item]->height == 0)
        return { 1, 1 };
    return { gifList[path.item]->width, gifList[path.item]->height };
}

void LMSelectTenorGifVC::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    collection.deselectItem(path, true);
    if (path.item >= gifList.size() || onlinemedia::PickGate::isBusy())
        return;
    auto item = gifList[path.item];
    if (isFromStartPage)
        downloadGIFVideo(item->mp4Url);
    else
        downloadGIFData(item->gifUrl);
    shell::logGIFSelection(false, false);
}
