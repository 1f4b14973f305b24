#include "services/screens/LMSelectGIFVC.h"

#include "controls/online/LMGiphyGIFCell.h"
#include "controls/online/LMPhotoChooser.h"
#include "controls/online/LMTenorGIFCell.h"
#include "controls/online/OnlineMediaSupport.h"
#include "controls/online/OnlineScreenViews.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

namespace {

constexpr LM_GIF_TYPE_TAB kTabs[] { LM_GIF_TYPE_TAB::tenor, LM_GIF_TYPE_TAB::giphy, LM_GIF_TYPE_TAB::stickers };

services::LMGiphyEngine::Kind kindOf(LM_GIF_TYPE_TAB tab)
{
    return tab == LM_GIF_TYPE_TAB::stickers ? services::LMGiphyEngine::Kind::stickers
                                            : services::LMGiphyEngine::Kind::gifs;
}

} // namespace

void LMSelectGIFVC::loadView()
{
    auto root = makePickerView("GIFs & Stickers");
    double width = root->bounds().width();
    // The tab row takes the trending caption's line; the caption moves under it.
    double top = contentTop();
    auto makeTab = [&](const char* identifier, const char* title, double x, LM_GIF_TYPE_TAB tab) {
        auto button = ui::Button::create(ui::ButtonType::System, { x, top, width / 3, 36 });
        button->setTitle(std::string(title));
        button->setTitleColor(ui::DynamicColor(gfx::Color::gray()));
        button->setTitleColor(ui::DynamicColor(gfx::Color::white()), ui::ControlState::Selected);
        button->setAccessibilityIdentifier(identifier);
        button->addAction([this, tab](ui::Control&) { selectTab(tab); }, ui::ControlEvent::TouchUpInside);
        root->addSubview(button);
        return button;
    };
    btnTenor = makeTab("btnTenor", "GIFs", 0, LM_GIF_TYPE_TAB::tenor);
    btnGiphy = makeTab("btnGiphy", "More GIFs", width / 3, LM_GIF_TYPE_TAB::giphy);
    btnStickers = makeTab("btnStickers", "Stickers", 2 * width / 3, LM_GIF_TYPE_TAB::stickers);
    auto logo = ui::Label::create({ width - 150, onlinemedia::kHeaderHeight + ui::SearchBar::kHeight, 134, 28 });
    logo->setFont(text::Font::systemFont(11));
    logo->setTextColor(ui::DynamicColor(gfx::Color::gray()));
    logo->setTextAlignment(text::TextAlignment::Right);
    logo->setAccessibilityIdentifier("igvLogo");
    root->addSubview(logo);
    igvLogo = logo;
    auto tenor = addGrid(*root, "tenorCollectionView", true,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGIFVC&>(screen).loadMore(LM_GIF_TYPE_TAB::tenor); });
    tenor->registerClass<LMTenorGIFCell>(LMTenorGIFCell::kReuseIdentifier);
    auto gifs = addGrid(*root, "gifCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGIFVC&>(screen).loadMore(LM_GIF_TYPE_TAB::giphy); });
    auto stickers = addGrid(*root, "stickerCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGIFVC&>(screen).loadMore(LM_GIF_TYPE_TAB::stickers); });
    for (auto& grid : { tenor, gifs, stickers }) {
        auto frame = grid->frame();
        grid->setFrame({ frame.minX(), frame.minY() + 36, frame.width(), frame.height() - 36 });
    }
    gifs->registerClass<LMGiphyGIFCell>(LMGiphyGIFCell::kReuseIdentifier);
    stickers->registerClass<LMGiphyGIFCell>(LMGiphyGIFCell::kReuseIdentifier);
    tenorCollectionView = tenor;
    gifCollectionView = gifs;
    stickerCollectionView = stickers;
    setView(root);
}

void LMSelectGIFVC::viewDidLoad()
{
    mSelectedTab = LM_GIF_TYPE_TAB::none;
    isTrendingMode = true;
    resetLists();
    selectTab(LM_GIF_TYPE_TAB::tenor);
    shell::logScreenView("LMSelectGIFVC");
}

Ref<ui::CollectionView> LMSelectGIFVC::gridOf(LM_GIF_TYPE_TAB tab) const
{
    switch (tab) {
    case LM_GIF_TYPE_TAB::tenor:
        return tenorCollectionView.lock();
    case LM_GIF_TYPE_TAB::giphy:
        return gifCollectionView.lock();
    case LM_GIF_TYPE_TAB::stickers:
        return stickerCollectionView.lock();
    case LM_GIF_TYPE_TAB::none:
        break;
    }
    return nullptr;
}

LM_GIF_TYPE_TAB LMSelectGIFVC::tabOf(const ui::CollectionView& grid) const
{
    for (auto tab : kTabs) {
        if (gridOf(tab).get() == &grid)
            return tab;
    }
    return LM_GIF_TYPE_TAB::none;
}

bool& LMSelectGIFVC::endedFlag(LM_GIF_TYPE_TAB tab)
{
    switch (tab) {
    case LM_GIF_TYPE_TAB::tenor:
        return m_tenorEnded;
    case LM_GIF_TYPE_TAB::giphy:
        return m_gifsEnded;
    case LM_GIF_TYPE_TAB::stickers:
        return m_stickersEnded;
    case LM_GIF_TYPE_TAB::none:
        break;
    }
    return m_unused;
}

void LMSelectGIFVC::showLogo(LM_GIF_TYPE_TAB tab)
{
    if (auto logo = std::dynamic_pointer_cast<ui::Label>(igvLogo.lock()))
        logo->setText(tab == LM_GIF_TYPE_TAB::tenor ? "Powered by Tenor" : "Powered by GIPHY");
}

void LMSelectGIFVC::selectTab(LM_GIF_TYPE_TAB tab)
{
    if (tab == mSelectedTab)
        return;
    mSelectedTab = tab;
    for (auto each : kTabs) {
        ui::Button* button = each == LM_GIF_TYPE_TAB::tenor ? btnTenor.lock().get()
            : each == LM_GIF_TYPE_TAB::giphy                ? btnGiphy.lock().get()
                                                            : btnStickers.lock().get();
        if (button)
            button->setSelected(each == tab);
        if (auto grid = gridOf(each))
            grid->setHidden(each != tab);
    }
    if (tab == LM_GIF_TYPE_TAB::none)
        return;
    showLogo(tab);
    bool empty = tab == LM_GIF_TYPE_TAB::tenor ? tenorGIFList.empty()
        : tab == LM_GIF_TYPE_TAB::giphy        ? gifList.empty()
                                               : stickerList.empty();
    if (!empty)
        return;
    if (!isTrendingMode)
        searchTab(tab, false);
    else
        loadTrending(tab, false);
}

void LMSelectGIFVC::resetLists()
{
    nextGeneration();
    if (auto label = viewTrendingLabel.lock())
        label->setHidden(!isTrendingMode);
    tenorPos.reset();
    tenorGIFList.clear();
    gifOffset.reset();
    gifList.clear();
    stickerOffset.reset();
    stickerList.clear();
    for (auto tab : kTabs) {
        endedFlag(tab) = false;
        if (auto grid = gridOf(tab)) {
            grid->reloadData();
            if (auto* footer = footerOf(*grid))
                footer->setEnabled(true);
        }
    }
}

void LMSelectGIFVC::loadGIFs(bool loadMore)
{
    if (!loadMore) {
        startFreshLoad();
        resetLists();
    }
    if (mSelectedTab == LM_GIF_TYPE_TAB::none)
        return;
    if (isTrendingMode)
        loadTrending(mSelectedTab, loadMore);
    else
        searchTab(mSelectedTab, loadMore);
}

void LMSelectGIFVC::loadMore(LM_GIF_TYPE_TAB tab)
{
    if (isTrendingMode) {
        loadTrending(tab, true);
        return;
    }
    if (!searchText().empty()) {
        searchTab(tab, true);
    } else if (auto grid = gridOf(tab)) {
        finishPaging(*grid, false);
    }
}

void LMSelectGIFVC::loadTrending(LM_GIF_TYPE_TAB tab, bool loadMore)
{
    if (!loadMore)
        kit::ProgressHud::show();
    auto generation = currentGeneration();
    auto weakSelf = base::weakSelf(this);
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        services::LMTenorEngine::shared().getTrendingGIFs(
            loadMore, [weakSelf, loadMore, generation](const std::vector<Ref<services::LMTenorObject>>& list) {
                auto self = weakSelf.lock();
                if (!self) {
                    kit::ProgressHud::dismiss();
                    return;
                }
                if (self->isCurrent(generation))
                    self->tenorGIFList = list;
                self->onTrendingLoaded(LM_GIF_TYPE_TAB::tenor, loadMore, generation);
            });
        return;
    }
    auto completion = [weakSelf, tab, loadMore, generation](const std::vector<Ref<services::LMGiphyObject>>& list) {
        auto self = weakSelf.lock();
        if (!self) {
            kit::ProgressHud::dismiss();
            return;
        }
        if (self->isCurrent(generation))
            (tab == LM_GIF_TYPE_TAB::giphy ? self->gifList : self->stickerList) = list;
        self->onTrendingLoaded(tab, loadMore, generation);
    };
    if (tab == LM_GIF_TYPE_TAB::giphy)
        services::LMGiphyEngine::shared().getTrendingGIFs(loadMore, completion);
    else
        services::LMGiphyEngine::shared().getTrendingStickers(loadMore, completion);
}

void LMSelectGIFVC::onTrendingLoaded(LM_GIF_TYPE_TAB tab, bool loadMore, std::uint64_t generation)
{
    auto grid = answerGrid(generation, gridOf(tab));
    if (!grid)
        return;
    showPage(*grid, loadMore);
    finishPaging(*grid, tab == LM_GIF_TYPE_TAB::tenor && services::LMTenorEngine::shared().trendingEnded);
}

void LMSelectGIFVC::searchTab(LM_GIF_TYPE_TAB tab, bool loadMore)
{
    auto text = searchText();
    auto grid = gridOf(tab);
    if (text.empty() || !grid)
        return;
    // A list whose last page came has ended: asking without a position would start it over.
    bool hasNext = tab == LM_GIF_TYPE_TAB::tenor ? bool(tenorPos)
        : tab == LM_GIF_TYPE_TAB::giphy          ? bool(gifOffset)
                                                 : bool(stickerOffset);
    if (!beginSearchPage(*grid, loadMore, endedFlag(tab) || !hasNext))
        return;
    auto generation = currentGeneration();
    auto weakSelf = base::weakSelf(this);
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        services::LMTenorEngine::shared().searchGIFs(text, tenorPos,
            [weakSelf, loadMore, generation](services::LMTenorEngine::Records records, std::optional<std::string> next,
                std::optional<services::LMServiceError>) {
                if (auto self = weakSelf.lock())
                    self->onTenorPage(std::move(records), std::move(next), loadMore, generation);
                else
                    kit::ProgressHud::dismiss();
            });
        return;
    }
    services::LMGiphyEngine::shared().search(kindOf(tab), text,
        tab == LM_GIF_TYPE_TAB::giphy ? gifOffset : stickerOffset,
        [weakSelf, tab, loadMore, generation](services::LMGiphyEngine::Records records,
            std::optional<std::int64_t> next, std::optional<services::LMServiceError>) {
            if (auto self = weakSelf.lock())
                self->onGiphyPage(tab, std::move(records), next, loadMore, generation);
            else
                kit::ProgressHud::dismiss();
        });
}

void LMSelectGIFVC::onTenorPage(
    services::LMTenorEngine::Records records, std::optional<std::string> next, bool loadMore, std::uint64_t generation)
{
    if (auto grid = answerGrid(generation, tenorCollectionView.lock()))
        appendSearchPage(*grid, std::move(records), std::move(next), loadMore, tenorGIFList, tenorPos, m_tenorEnded);
}

void LMSelectGIFVC::onGiphyPage(LM_GIF_TYPE_TAB tab, services::LMGiphyEngine::Records records,
    std::optional<std::int64_t> next, bool loadMore, std::uint64_t generation)
{
    if (auto grid = answerGrid(generation, gridOf(tab)))
        appendSearchPage(*grid, std::move(records), next, loadMore,
            tab == LM_GIF_TYPE_TAB::giphy ? gifList : stickerList,
            tab == LM_GIF_TYPE_TAB::giphy ? gifOffset : stickerOffset, endedFlag(tab));
}

size_t LMSelectGIFVC::numberOfItems(ui::CollectionView& grid, size_t)
{
    switch (tabOf(grid)) {
    case LM_GIF_TYPE_TAB::tenor:
        return tenorGIFList.size();
    case LM_GIF_TYPE_TAB::giphy:
        return gifList.size();
    case LM_GIF_TYPE_TAB::stickers:
        return stickerList.size();
    case LM_GIF_TYPE_TAB::none:
        break;
    }
    return 0;
}

Ref<ui::CollectionViewCell> LMSelectGIFVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto tab = tabOf(grid);
    auto cell = grid.dequeueReusableCell(
        tab == LM_GIF_TYPE_TAB::tenor ? LMTenorGIFCell::kReuseIdentifier : LMGiphyGIFCell::kReuseIdentifier, path);
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        bool inList = path.item < tenorGIFList.size();
        cell->contentView().setHidden(!inList);
        if (auto* gif = dynamic_cast<LMTenorGIFCell*>(cell.get()); gif && inList)
            gif->setGIF(*tenorGIFList[path.item]);
        return cell;
    }
    auto& list = tab == LM_GIF_TYPE_TAB::giphy ? gifList : stickerList;
    bool inList = path.item < list.size();
    cell->contentView().setHidden(!inList);
    if (auto* gif = dynamic_cast<LMGiphyGIFCell*>(cell.get()); gif && inList)
        gif->configure(*list[path.item], path.item);
    return cell;
}

gfx::Size LMSelectGIFVC::collectionViewSizeForItem(
    ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath path)
{
    auto size = [](double width, double height) {
        return width != 0 && height != 0 ? gfx::Size { width, height } : gfx::Size { 1, 1 };
    };
    auto tab = tabOf(grid);
    if (tab == LM_GIF_TYPE_TAB::tenor)
        return path.item < tenorGIFList.size() ? size(tenorGIFList[path.item]->width, tenorGIFList[path.item]->height)
                                               : gfx::Size { 1, 1 };
    auto& list = tab == LM_GIF_TYPE_TAB::giphy ? gifList : stickerList;
    return path.item < list.size() ? size(list[path.item]->width, list[path.item]->height) : gfx::Size { 1, 1 };
}

void LMSelectGIFVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    grid.deselectItem(path, true);
    if (onlinemedia::PickGate::isBusy())
        return;
    auto tab = tabOf(grid);
    std::optional<base::Url> mp4;
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        if (path.item >= tenorGIFList.size())
            return;
        shell::logGIFSelection(false, false);
        mp4 = tenorGIFList[path.item]->mp4Url;
    } else if (tab != LM_GIF_TYPE_TAB::none) {
        auto& list = tab == LM_GIF_TYPE_TAB::giphy ? gifList : stickerList;
        if (path.item >= list.size())
            return;
        shell::logGIFSelection(true, tab == LM_GIF_TYPE_TAB::stickers);
        mp4 = list[path.item]->mp4Url;
    }
    downloadGIFVideo(mp4);
}

void LMSelectGIFVC::openGIFVideo(const base::Url& file)
{
    if (isFromStartPage) {
        LMGifPickerBaseVC::openGIFVideo(file);
        return;
    }
    if (auto* chooser = onlinemedia::photoChooserIn(navigationController()))
        chooser->didPickVideo(file, true);
}
