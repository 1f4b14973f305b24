#include "services/screens/LMSelectGiphyGifVC.h"

#include "controls/online/LMGiphyGIFCell.h"
#include "controls/online/OnlineMediaSupport.h"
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
    gifs->addAction([this](ui::Control&) { selectTab(false, false); }, ui::ControlEvent::TouchUpInside);
    auto stickers = ui::Button::create(ui::ButtonType::System, { 124, 0, 100, 36 });
    stickers->setTitle(std::string("Stickers"));
    stickers->setAccessibilityIdentifier("btnStickers");
    stickers->addAction([this](ui::Control&) { selectTab(true, false); }, ui::ControlEvent::TouchUpInside);
    tabs->addSubview(gifs);
    tabs->addSubview(stickers);
    root->addSubview(tabs);
    viewTabContainer = tabs;
    btnGIFs = gifs;
    btnStickers = stickers;
    auto gifGrid = addGrid(*root, "gifCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGiphyGifVC&>(screen).loadMore(Kind::gifs); });
    auto stickerGrid = addGrid(*root, "stickerCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGiphyGifVC&>(screen).loadMore(Kind::stickers); });
    for (auto& grid : { gifGrid, stickerGrid })
        grid->registerClass<LMGiphyGIFCell>(LMGiphyGIFCell::kReuseIdentifier);
    gifCollectionView = gifGrid;
    stickerCollectionView = stickerGrid;
    setView(root);
}

void LMSelectGiphyGifVC::viewDidLoad()
{
    hasFeaturedGifs = !featuredList.empty();
    if (auto tabs = viewTabContainer.lock())
        tabs->setHidden(true);
    selectTab(true, true);
    loadGIFs(false);
    shell::logScreenView("LMSelectGiphyGifVC");
}

LMSelectGiphyGifVC::Tab LMSelectGiphyGifVC::tab(Kind kind)
{
    if (kind == Kind::gifs)
        return { gifList, gifOffset, m_gifsEnded, gifCollectionView.lock() };
    return { stickerList, stickerOffset, m_stickersEnded, stickerCollectionView.lock() };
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
    if (!tab(kind).list.empty())
        return;
    if (!isTrendingMode)
        search(kind, false);
    else if (!(isStickers && hasFeaturedGifs))
        loadTrending(kind, false);
}

void LMSelectGiphyGifVC::loadGIFs(bool loadMore)
{
    auto kind = isStickersMode ? Kind::stickers : Kind::gifs;
    if (!loadMore) {
        startFreshLoad();
        for (auto each : { Kind::gifs, Kind::stickers }) {
            auto current = tab(each);
            current.offset.reset();
            current.list.clear();
            current.ended = false;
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
    if (kind == Kind::stickers && hasFeaturedGifs) {
        if (current.grid)
            finishPaging(*current.grid, true);
        return;
    }
    loadTrending(kind, true);
}

void LMSelectGiphyGifVC::loadTrending(Kind kind, bool loadMore)
{
    if (!loadMore)
        kit::ProgressHud::show();
    auto generation = currentGeneration();
    auto weakSelf = base::weakSelf(this);
    auto completion = [weakSelf, kind, loadMore, generation](const std::vector<Ref<services::LMGiphyObject>>& list) {
        if (auto self = weakSelf.lock())
            self->onTrendingLoaded(kind, list, loadMore, generation);
        else
            kit::ProgressHud::dismiss();
    };
    if (kind == Kind::gifs)
        services::LMGiphyEngine::shared().getTrendingGIFs(loadMore, completion);
    else
        services::LMGiphyEngine::shared().getTrendingStickers(loadMore, completion);
}

void LMSelectGiphyGifVC::search(Kind kind, bool loadMore)
{
    auto text = searchText();
    auto current = tab(kind);
    if (text.empty() || !current.grid)
        return;
    // Without a next offset the list has ended: asking again would start over at the first page.
    if (loadMore && (current.ended || !current.offset)) {
        finishPaging(*current.grid, true);
        return;
    }
    if (!loadMore)
        kit::ProgressHud::show();
    auto generation = currentGeneration();
    auto weakSelf = base::weakSelf(this);
    services::LMGiphyEngine::shared().search(kind, text, current.offset,
        [weakSelf, kind, loadMore, generation](services::LMGiphyEngine::Records records,
            std::optional<std::int64_t> next, std::optional<services::LMServiceError>) {
            if (auto self = weakSelf.lock())
                self->onSearchPageLoaded(kind, std::move(records), next, loadMore, generation);
            else
                kit::ProgressHud::dismiss();
        });
}

void LMSelectGiphyGifVC::onSearchPageLoaded(Kind kind, services::LMGiphyEngine::Records records,
    std::optional<std::int64_t> nextOffset, bool loadMore, std::uint64_t generation)
{
    auto current = tab(kind);
    if (auto grid = answerGrid(generation, current.grid))
        appendSearchPage(*grid, std::move(records), nextOffset, loadMore, current.list, current.offset, current.ended);
}

void LMSelectGiphyGifVC::onTrendingLoaded(
    Kind kind, const std::vector<Ref<services::LMGiphyObject>>& list, bool loadMore, std::uint64_t generation)
{
    auto current = tab(kind);
    auto grid = answerGrid(generation, current.grid);
    if (!grid)
        return;
    current.list = list;
    showPage(*grid, loadMore);
    finishPaging(*grid, false);
}

size_t LMSelectGiphyGifVC::numberOfItems(ui::CollectionView& collection, size_t)
{
    if (&collection == gifCollectionView.lock().get())
        return gifList.size();
    if (&collection == stickerCollectionView.lock().get())
        return showsFeatured() ? featuredList.size() : stickerList.size();
    return 0;
}

Ref<ui::CollectionViewCell> LMSelectGiphyGifVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMGiphyGIFCell::kReuseIdentifier, path);
    auto* gif = dynamic_cast<LMGiphyGIFCell*>(cell.get());
    bool isStickerGrid = &collection == stickerCollectionView.lock().get();
    bool featured = isStickerGrid && showsFeatured();
    auto& list = isStickerGrid ? stickerList : gifList;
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
    gif->showGif(asset->url, [weakSelf, asset](gfx::Size size) {
        auto self = weakSelf.lock();
        if (!FeaturedGifs::learnSize(*asset, size.width, size.height) || !self)
            return;
        if (auto grid = self->stickerCollectionView.lock())
            grid->collectionViewLayout().invalidateLayout();
    });
    return cell;
}

gfx::Size LMSelectGiphyGifVC::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    bool isStickerGrid = &collection == stickerCollectionView.lock().get();
    if (isStickerGrid && showsFeatured()) {
        if (path.item >= featuredList.size())
            return { 1, 1 };
        auto& asset = *featuredList[path.item];
        double width = asset.width.value_or(0);
        double height = asset.height.value_or(0);
        return width == 0 || height == 0 ? gfx::Size { 1, 1 } : gfx::Size { width, height };
    }
    auto& list = isStickerGrid ? stickerList : gifList;
    if (path.item >= list.size() || list[path.item]->width == 0 || list[path.item]->height == 0)
        return { 1, 1 };
    return { list[path.item]->width, list[path.item]->height };
}

void LMSelectGiphyGifVC::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    collection.deselectItem(path, true);
    if (onlinemedia::PickGate::isBusy())
        return;
    if (&collection == gifCollectionView.lock().get()) {
        if (path.item >= gifList.size())
            return;
        shell::logGIFSelection(true, false);
        selectGIF(*gifList[path.item], false);
        return;
    }
    if (showsFeatured()) {
        if (path.item < featuredList.size())
            downloadGIFData(base::Url::parse(featuredList[path.item]->url));
        return;
    }
    if (path.item >= stickerList.size())
        return;
    shell::logGIFSelection(true, true);
    selectGIF(*stickerList[path.item], true);
}

void LMSelectGiphyGifVC::selectGIF(const services::LMGiphyObject& item, bool isSticker)
{
    if (!isFromStartPage || isSticker)
        downloadGIFData(item.url);
    else
        downloadGIFVideo(item.mp4Url);
}
