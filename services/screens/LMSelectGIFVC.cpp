/*
 * Runs three GIF grids under one search field, one visible at a time, each with its own page list
 * that survives a change of tab. A fresh load clears all three lists but requests only the shown
 * tab; another tab is loaded when it is selected with an empty list. isTrendingMode decides
 * whether a request goes to loadTrending or searchTab, and each grid's footer asks for more of its
 * own tab. The grid callbacks find their tab by comparing grid pointers. A pick's MP4 arrives in
 * openGifVideo, which chooses where it goes.
 */
#include "services/screens/LMSelectGIFVC.h"

#include "online/LMGiphyGIFCell.h"
#include "online/LMPhotoChooser.h"
#include "online/LMTenorGIFCell.h"
#include "online/OnlineMediaSupport.h"
#include "online/OnlineScreenViews.h"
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

// Leaves out none, so loops over the tabs meet only those that have a grid and a button.
constexpr LM_GIF_TYPE_TAB kTabs[] { LM_GIF_TYPE_TAB::tenor, LM_GIF_TYPE_TAB::giphy, LM_GIF_TYPE_TAB::stickers };

// Every tab but stickers maps to gifs, tenor and none included, so callers must branch off tenor
// first.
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
    // Each button takes a third of the width: on a view 390 wide they are 130 wide and start at 0,
    // 130 and 260. The action is a member pointer, so one lambda serves all three tabs.
    auto makeTab = [&](const char* identifier, const char* title, double x, void (LMSelectGIFVC::*action)()) {
        auto button = ui::Button::create(ui::ButtonType::System, { x, top, width / 3, 36 });
        button->setTitle(std::string(title));
        button->setTitleColor(ui::DynamicColor(gfx::Color::gray()));
        button->setTitleColor(ui::DynamicColor(gfx::Color::white()), ui::ControlState::Selected);
        button->setAccessibilityIdentifier(identifier);
        button->addAction([this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
        root->addSubview(button);
        return button;
    };
    btnTenor = makeTab("btnTenor", "GIFs", 0, &LMSelectGIFVC::onTabTenor);
    btnGiphy = makeTab("btnGiphy", "More GIFs", width / 3, &LMSelectGIFVC::onTabGiphy);
    btnStickers = makeTab("btnStickers", "Stickers", 2 * width / 3, &LMSelectGIFVC::onTabStickers);
    // Starting 150 from the right edge with a width of 134 leaves a margin of 16.
    auto logo = ui::Label::create({ width - 150, onlinemedia::kHeaderHeight + ui::SearchBar::kHeight, 134, 28 });
    logo->setFont(text::Font::systemFont(11));
    logo->setTextColor(ui::DynamicColor(gfx::Color::gray()));
    logo->setTextAlignment(text::TextAlignment::Right);
    logo->setAccessibilityIdentifier("igvLogo");
    root->addSubview(logo);
    igvLogo = logo;
    // The footer callback receives the screen as its base type; the cast is valid because this
    // grid belongs to an LMSelectGIFVC.
    auto tenor = addGrid(*root, "tenorCollectionView", true,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGIFVC&>(screen).loadMore(LM_GIF_TYPE_TAB::tenor); });
    tenor->registerClass<LMTenorGIFCell>(LMTenorGIFCell::kReuseIdentifier);
    auto gifs = addGrid(*root, "gifCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGIFVC&>(screen).loadMore(LM_GIF_TYPE_TAB::giphy); });
    auto stickers = addGrid(*root, "stickerCollectionView", false,
        [](LMGifPickerBaseVC& screen) { static_cast<LMSelectGIFVC&>(screen).loadMore(LM_GIF_TYPE_TAB::stickers); });
    // Makes room for the 36-high tab row without moving the bottom edge: a grid at y 150 with
    // height 600 becomes y 186 with height 564, still ending at 750.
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
    setupViews();
    shell::logScreenView("LMSelectGIFVC");
}

void LMSelectGIFVC::setupViews()
{
    // Selecting the current tab does nothing, so the tab is set to none first; otherwise reopening
    // on tenor could skip its load. The mode must be set before resetLists, which reads it for the
    // caption, and before selectTab, which reads it to choose the request.
    mSelectedTab = LM_GIF_TYPE_TAB::none;
    isTrendingMode = true;
    resetLists();
    selectTab(LM_GIF_TYPE_TAB::tenor);
}

void LMSelectGIFVC::onTabTenor()
{
    selectTab(LM_GIF_TYPE_TAB::tenor);
}

void LMSelectGIFVC::onTabGiphy()
{
    selectTab(LM_GIF_TYPE_TAB::giphy);
}

void LMSelectGIFVC::onTabStickers()
{
    selectTab(LM_GIF_TYPE_TAB::stickers);
}

// Returns null for none and for a grid that no longer exists, so callers have to check the result.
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

// Compares addresses, so a grid that is not one of the three yields none, which itemCount turns
// into zero items.
LM_GIF_TYPE_TAB LMSelectGIFVC::tabOf(const ui::CollectionView& grid) const
{
    for (auto tab : kTabs) {
        if (gridOf(tab).get() == &grid)
            return tab;
    }
    return LM_GIF_TYPE_TAB::none;
}

// Anything other than giphy gets the sticker pages, so tenor has to be handled before calling
// this.
auto LMSelectGIFVC::giphyPages(LM_GIF_TYPE_TAB tab) -> Pages<services::LMGiphyObject, std::int64_t>&
{
    return tab == LM_GIF_TYPE_TAB::giphy ? gifPages : stickerPages;
}

size_t LMSelectGIFVC::itemCount(LM_GIF_TYPE_TAB tab) const
{
    switch (tab) {
    case LM_GIF_TYPE_TAB::tenor:
        return tenorPages.list.size();
    case LM_GIF_TYPE_TAB::giphy:
        return gifPages.list.size();
    case LM_GIF_TYPE_TAB::stickers:
        return stickerPages.list.size();
    case LM_GIF_TYPE_TAB::none:
        break;
    }
    return 0;
}

void LMSelectGIFVC::showLogo(LM_GIF_TYPE_TAB tab)
{
    if (auto logo = std::dynamic_pointer_cast<ui::Label>(igvLogo.lock()))
        logo->setText(tab == LM_GIF_TYPE_TAB::tenor ? "Powered by Tenor" : "Powered by GIPHY");
}

// Updates the buttons and grids first, then requests a first page only if the tab's list is empty.
// Going back to a filled tab therefore costs no request, while a tab whose search found nothing
// asks again.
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
    // With none, the loop above has hidden every grid and deselected every button, and there is
    // nothing to load.
    if (tab == LM_GIF_TYPE_TAB::none)
        return;
    showLogo(tab);
    if (itemCount(tab) != 0)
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
    // The lists are emptied before the grids reload, because reloadData leads back to
    // numberOfItems, which counts them.
    tenorPages.clear();
    gifPages.clear();
    stickerPages.clear();
    for (auto tab : kTabs) {
        if (auto grid = gridOf(tab)) {
            grid->reloadData();
            // A list that had reached its end may have left its footer off; the new list has to be
            // able to page again.
            if (auto* footer = footerOf(*grid))
                footer->setEnabled(true);
        }
    }
}

void LMSelectGIFVC::loadContent(bool loadMore)
{
    if (!loadMore) {
        // startFreshLoad settles the mode, so it must run before resetLists shows or hides the
        // trending caption by it. After a search from the giphy tab, for example, all three lists
        // are empty and only giphy is requested below; tenor and stickers follow when selected.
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

// Called by a grid's footer with that grid's own tab, so it does not depend on which tab is
// selected.
void LMSelectGIFVC::loadMore(LM_GIF_TYPE_TAB tab)
{
    if (isTrendingMode) {
        loadTrending(tab, true);
        return;
    }
    if (!searchText().empty()) {
        searchTab(tab, true);
    } else if (auto grid = gridOf(tab)) {
        // Search mode without a text has nothing to request, but the footer must still be told
        // that its paging is over.
        finishPaging(*grid, false);
    }
}

void LMSelectGIFVC::loadTrending(LM_GIF_TYPE_TAB tab, bool loadMore)
{
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        // Tenor's trending position lives in the shared engine, so the extra function asks the
        // engine whether that list has ended. The GIPHY call below passes no such check.
        requestTrendingPage(
            gridOf(tab), tenorPages, loadMore,
            [](bool more, auto done) { services::LMTenorEngine::shared().getTrendingGIFs(more, std::move(done)); },
            [] { return services::LMTenorEngine::shared().trending.ended; });
        return;
    }
    requestTrendingPage(gridOf(tab), giphyPages(tab), loadMore, [kind = kindOf(tab)](bool more, auto done) {
        services::LMGiphyEngine::shared().getTrending(kind, more, std::move(done));
    });
}

void LMSelectGIFVC::searchTab(LM_GIF_TYPE_TAB tab, bool loadMore)
{
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        // The generic parameters take whatever position type the pages hold: a string for Tenor, a
        // 64-bit offset for GIPHY.
        requestSearchPage(gridOf(tab), tenorPages, loadMore, [](auto& text, auto& next, auto done) {
            services::LMTenorEngine::shared().searchGIFs(text, next, std::move(done));
        });
        return;
    }
    requestSearchPage(gridOf(tab), giphyPages(tab), loadMore, [kind = kindOf(tab)](auto& text, auto& next, auto done) {
        services::LMGiphyEngine::shared().search(kind, text, next, std::move(done));
    });
}

size_t LMSelectGIFVC::numberOfItems(ui::CollectionView& grid, size_t)
{
    return itemCount(tabOf(grid));
}

Ref<ui::CollectionViewCell> LMSelectGIFVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto tab = tabOf(grid);
    // The identifier must match the cell class that loadView registered for this grid, or the
    // casts below would find no GIF cell to fill.
    auto cell = grid.dequeueReusableCell(
        tab == LM_GIF_TYPE_TAB::tenor ? LMTenorGIFCell::kReuseIdentifier : LMGiphyGIFCell::kReuseIdentifier, path);
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        bool inList = path.item < tenorPages.list.size();
        // Set in both directions because cells are reused: one hidden for an index past the end
        // has to show again when it gets a real item.
        cell->contentView().setHidden(!inList);
        if (auto* gif = dynamic_cast<LMTenorGIFCell*>(cell.get()); gif && inList)
            gif->setGIF(*tenorPages.list[path.item]);
        return cell;
    }
    auto& list = giphyPages(tab).list;
    bool inList = path.item < list.size();
    cell->contentView().setHidden(!inList);
    if (auto* gif = dynamic_cast<LMGiphyGIFCell*>(cell.get()); gif && inList)
        gif->configure(*list[path.item], path.item);
    return cell;
}

gfx::Size LMSelectGIFVC::collectionViewSizeForItem(
    ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath path)
{
    auto tab = tabOf(grid);
    if (tab == LM_GIF_TYPE_TAB::tenor)
        return itemSize(tenorPages.list, path.item);
    return itemSize(giphyPages(tab).list, path.item);
}

void LMSelectGIFVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    // Deselecting comes before the checks, so the highlight also goes away when the pick is
    // refused.
    grid.deselectItem(path, true);
    if (onlinemedia::PickGate::isBusy())
        return;
    auto tab = tabOf(grid);
    std::optional<base::Url> mp4;
    if (tab == LM_GIF_TYPE_TAB::tenor) {
        if (path.item >= tenorPages.list.size())
            return;
        // Logged before the download starts, so the event counts picks and not successful
        // downloads. The first flag is true for GIPHY, the second for stickers.
        shell::logGIFSelection(false, false);
        mp4 = tenorPages.list[path.item]->mp4Url;
    } else if (tab != LM_GIF_TYPE_TAB::none) {
        auto& list = giphyPages(tab).list;
        if (path.item >= list.size())
            return;
        shell::logGIFSelection(true, tab == LM_GIF_TYPE_TAB::stickers);
        mp4 = list[path.item]->mp4Url;
    }
    // For a grid that matches no tab, mp4 is still empty here, so downloadGIFVideo has to accept a
    // missing address.
    downloadGIFVideo(mp4);
}

void LMSelectGIFVC::openGifVideo(const base::Url& file)
{
    if (isFromStartPage) {
        // The class name is needed: openGIFVideo, which differs from this method only in case, is
        // overridden to call this method, so an unqualified call would recurse without end.
        LMGifPickerBaseVC::openGIFVideo(file);
        return;
    }
    // Without a photo chooser in the stack the file goes nowhere and no message appears.
    if (auto* chooser = onlinemedia::photoChooserIn(navigationController()))
        chooser->didPickVideo(file, true);
}
