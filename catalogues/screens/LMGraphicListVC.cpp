/*
 * Shows stickers, web images and animated stickers for one search tag, in three grids of which one
 * is visible at a time. The inputs have to be applied before viewDidLoad, which uses them to
 * choose the colours, the tabs and the first source. From then on selectTab fetches a source when
 * it is first shown, while search discards the results and fetches for the current source alone.
 * The isSearched flags record which sources have had their turn. In an emoji mode the tabs are
 * hidden and the items come from a cache or a fixed-tag search, started in viewDidAppear.
 */
#include "catalogues/screens/LMGraphicListVC.h"

#include "catalogues/screens/LMGraphicImageCell.h"
#include "online/LMGiphyGIFCell.h"
#include "online/OnlineMediaSupport.h"
#include "online/OnlineScreenViews.h"
#include "platform/base/Strings.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/StackView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "services/LMAPIHelper.h"
#include "services/LMBingAPI.h"
#include "services/LMGiphyEngine.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/HexColor.h"
#include "shell/NamedColors.h"
#include "shell/UIKitExtensions.h"

namespace {

constexpr double kHeaderHeight = 60;
constexpr double kTabHeight = 44;
constexpr double kOwnSpacing = 10;

struct EmojiPart {
    LM_EMOJI_GRAPHIC_MODE mode;
    const char* tag;
};

// Every part searches the own catalogue with its own fixed tag.
constexpr EmojiPart kEmojiParts[] = {
    { LM_EMOJI_GRAPHIC_MODE::_BODY, "emoji body" },
    { LM_EMOJI_GRAPHIC_MODE::_EYE, "emoji eyes" },
    { LM_EMOJI_GRAPHIC_MODE::_MOUTH, "emoji mouth" },
    { LM_EMOJI_GRAPHIC_MODE::_NOSE, "emoji nose" },
    { LM_EMOJI_GRAPHIC_MODE::_PROP, "emoji props" },
    { LM_EMOJI_GRAPHIC_MODE::_HAND, "emoji hands" },
    { LM_EMOJI_GRAPHIC_MODE::_HAIR, "emoji hair" },
    { LM_EMOJI_GRAPHIC_MODE::_HAT, "emoji hats" },
};

// The mode arrives as a plain number. Zero, negatives and anything above _HAT become _NONE, so the
// cast below sees only numbers from 1 to _HAT.
LM_EMOJI_GRAPHIC_MODE emojiModeOf(int raw)
{
    if (raw <= 0 || raw > int(LM_EMOJI_GRAPHIC_MODE::_HAT))
        return LM_EMOJI_GRAPHIC_MODE::_NONE;
    return LM_EMOJI_GRAPHIC_MODE(raw);
}

Ref<ui::Button> makeTab(const char* identifier, const char* title, std::function<void()> action)
{
    // The width of 100 is only a starting value; the stack view in loadView shares its width
    // equally among the tabs.
    auto button = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 100, kTabHeight });
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(std::string(title));
    button->setTitleLabelFont(text::Font::boldSystemFont(15));
    button->setTitleColor(ui::DynamicColor(gfx::Color(1, 1, 1, 0.55)));
    button->setTitleColor(ui::DynamicColor(gfx::Color::white()), ui::ControlState::Selected);
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

} // namespace

LMGraphicListVC::LMGraphicListVC() = default;

LMGraphicListVC::~LMGraphicListVC()
{
    onlinemedia::detachGrids({ graphicCollectionView, webGraphicCollectionView, giphyStickerCollectionView });
    // The bar is held weakly here and may live on if something else keeps it, so it must not go on
    // pointing at this screen.
    if (auto bar = searchBar.lock())
        bar->setDelegate(nullptr);
}

// Gives an empty string for a mode without a table entry, such as _NONE.
std::string LMGraphicListVC::emojiTag(LM_EMOJI_GRAPHIC_MODE mode)
{
    for (const auto& part : kEmojiParts) {
        if (part.mode == mode)
            return part.tag;
    }
    return {};
}

// One list per emoji mode, shared by all instances of this screen and kept until the program ends.
std::map<LM_EMOJI_GRAPHIC_MODE, shell::LMAssetList>& LMGraphicListVC::emojiGraphicCache()
{
    static std::map<LM_EMOJI_GRAPHIC_MODE, shell::LMAssetList> cache;
    return cache;
}

// A missing list keeps the present graphicList, while the other fields are overwritten every time.
// Call it before the view loads: viewDidLoad reads the tag, the mode and the items once and does
// not look again.
void LMGraphicListVC::applyGraphicListInputs(const shell::LMGraphicListInputs& inputs)
{
    if (inputs.graphicList)
        graphicList = *inputs.graphicList;
    graphicCategoryName = inputs.graphicCategoryName;
    searchTag = inputs.searchTag;
    isFromStartPage = inputs.isFromStartPage;
    emojiGraphicMode = emojiModeOf(inputs.emojiGraphicMode);
}

// Builds the views by hand. The members hold them weakly and the root owns them through the view
// tree, which is why the other methods lock each one and test it before use.
void LMGraphicListVC::loadView()
{
    auto root = onlinemedia::makeRoot(true);
    double width = root->bounds().width();
    double height = root->bounds().height();
    auto back = onlinemedia::addBackButton(*root, true, [this] { onBack(); });
    back->setFrame({ 8, 12, 72, 36 });
    m_backButton = back;
    auto bar = onlinemedia::makeGifSearchBar({ 84, 2, width - 92, ui::SearchBar::kHeight });
    bar->setAccessibilityIdentifier("searchBar");
    // Readable on the dark ground in both appearances.
    bar->searchTextField().setPlaceholderColor(ui::DynamicColor(gfx::Color(1, 1, 1, 0.5)));
    bar->setPlaceholder("Search Stickers");
    root->addSubview(bar);
    searchBar = bar;

    auto tabs = ui::View::create({ 0, kHeaderHeight, width, kTabHeight });
    tabs->setAccessibilityIdentifier("viewTabContainer");
    tabs->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    auto web = makeTab("btnTabWeb", "Images", [this] { onWeb(); });
    auto giphy = makeTab("btnTabGiphy", "Animated", [this] { onGiphy(); });
    auto lumetto = makeTab("btnTabLumetto", "Stickers", [this] { onLumetto(); });
    // The own tab comes last unless items were handed in (set-up moves it first then).
    auto stack = ui::StackView::create({ giphy, web, lumetto }, tabs->bounds());
    stack->setDistribution(ui::StackDistribution::FillEqually);
    stack->setAccessibilityIdentifier("viewTabStackView");
    stack->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    tabs->addSubview(stack);
    root->addSubview(tabs);
    viewTabContainer = tabs;
    viewTabStackView = stack;
    btnTabLumetto = lumetto;
    btnTabWeb = web;
    btnTabGiphy = giphy;

    // The three grids share the area below the header and the tabs, which starts at 60 + 44 = 104.
    double top = kHeaderHeight + kTabHeight;
    gfx::Rect frame { 0, top, width, height - top };
    size_t columns = onlinemedia::columnCount() * 2;
    // With n columns there are n + 1 gaps: n - 1 between the cells and one at each edge. For a
    // width of 393 and 4 columns, (393 - 50) / 4 = 85.75 is floored to 85; four cells and five
    // gaps then take 390. Rounding up would need 394, and the fourth cell would no longer fit in
    // the row.
    double side = std::floor((width - kOwnSpacing * double(columns + 1)) / double(columns));
    auto flow = ui::CollectionViewFlowLayout::create();
    flow->setItemSize({ side, side });
    flow->setMinimumInteritemSpacing(kOwnSpacing);
    flow->setMinimumLineSpacing(kOwnSpacing);
    flow->setSectionInset({ 0, kOwnSpacing, 0, kOwnSpacing });
    flow->setLineAlignment(ui::FlowLineAlignment::Leading);
    auto own = ui::CollectionView::create(frame, flow);
    own->setAccessibilityIdentifier("graphicCollectionView");
    own->setBackgroundColor(gfx::Color::clear());
    own->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    own->registerClass<LMGraphicImageCell>(LMGraphicImageCell::kGraphicCellIdentifier);
    root->addSubview(own);
    graphicCollectionView = own;

    auto webGrid = onlinemedia::makeWaterfallGrid(frame, "webGraphicCollectionView", 10, 0, 15);
    webGrid->registerClass<LMGraphicImageCell>(LMGraphicImageCell::kGraphicCellIdentifier);
    root->addSubview(webGrid);
    webGraphicCollectionView = webGrid;

    // The animated grid sits inside a section view, and it is the section that resetTabs and
    // selectTab hide and show.
    auto section = ui::View::create(frame);
    section->setAccessibilityIdentifier("viewGiphySection");
    section->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    auto animated = onlinemedia::makeWaterfallGrid(section->bounds(), "giphyStickerCollectionView", 10, 5, 10);
    // The cast relies on makeWaterfallGrid giving the grid a WaterfallLayout; another layout type
    // here would be undefined behaviour.
    static_cast<kit::WaterfallLayout&>(animated->collectionViewLayout()).setSectionInset({ 10, 5, 10, 5 });
    animated->registerClass<LMGiphyGIFCell>(LMGiphyGIFCell::kReuseIdentifier);
    section->addSubview(animated);
    root->addSubview(section);
    viewGiphySection = section;
    giphyStickerCollectionView = animated;
    setView(root);
}

void LMGraphicListVC::viewDidLoad()
{
    LMPhotoEditBaseVC::viewDidLoad();
    if (auto bar = searchBar.lock()) {
        bar->setDelegate(this);
        bar->setText(searchTag);
    }
    // The bottom inset lets the last row scroll clear of the safe area.
    auto insets = gfx::EdgeInsets { 10, 0, shell::applicationSafeAreaInsets().bottom, 0 };
    for (auto grid :
        { graphicCollectionView.lock(), webGraphicCollectionView.lock(), giphyStickerCollectionView.lock() }) {
        if (!grid)
            continue;
        grid->setDataSource(this);
        grid->setDelegate(this);
        grid->setContentInset(insets);
        // The own grid has a flow layout, so the cast gives null there and only the waterfall
        // grids get this delegate.
        if (auto* waterfall = dynamic_cast<kit::WaterfallLayout*>(&grid->collectionViewLayout()))
            waterfall->setDelegate(this);
    }
    if (auto grid = giphyStickerCollectionView.lock()) {
        auto self = std::static_pointer_cast<LMGraphicListVC>(shared_from_this());
        // Reaching the end of the animated grid calls loadMoreStickers, which must finish the
        // footer itself when it sends no request.
        auto footer = kit::InfiniteScrollFooter::add<LMGraphicListVC>(
            *grid, self, [](LMGraphicListVC& screen) { screen.loadMoreStickers(); });
        footer->setIndicatorStyle(kit::InfiniteScrollIndicatorStyle::Medium);
        footer->setEnabled(true);
    }
    // The tag alone is enough for this look: "Emoji Eyes" is lowercased to "emoji eyes" and
    // matches even when the mode is _NONE.
    bool yellow = emojiGraphicMode != LM_EMOJI_GRAPHIC_MODE::_NONE || base::lowercased(searchTag).starts_with("emoji");
    if (yellow) {
        view().setBackgroundColor(shell::colorFromHexString(kBackgroundHex));
        // White on yellow cannot be read.
        auto dark = ui::DynamicColor(gfx::Color(0.1, 0.1, 0.1, 1));
        if (auto back = m_backButton.lock())
            back->setTitleColor(dark);
        if (auto bar = searchBar.lock()) {
            bar->searchTextField().setTextColor(dark);
            bar->searchTextField().setPlaceholderColor(ui::DynamicColor(gfx::Color(0, 0, 0, 0.45)));
        }
    } else
        ui::DynamicBackground::set(
            view(), shell::NamedColors::graphicBackground().value_or(ui::DynamicColor(gfx::Color::black())));
    if (emojiGraphicMode != LM_EMOJI_GRAPHIC_MODE::_NONE) {
        // Set before selectTab, which would otherwise start a search of its own beside the one
        // loadEmojiGraphics makes later.
        isSearchedLumetto = true;
        if (auto tabs = viewTabContainer.lock())
            tabs->setHidden(true);
        // Without the tab bar the grids take its room.
        if (auto grid = graphicCollectionView.lock())
            grid->setFrame({ 0, kHeaderHeight, view().bounds().width(), view().bounds().height() - kHeaderHeight });
        selectTab(LM_PHOTO_SOURCE::LUMETTO);
        // Once on screen, so that the offline alert has a screen to show on (not one still being presented).
        m_emojiLoadPending = true;
        return;
    }
    if (isOnlyAnimatedStickers) {
        if (auto tabs = viewTabContainer.lock())
            tabs->setHidden(true);
        selectTab(LM_PHOTO_SOURCE::GIPHY_GIF);
    } else if (!graphicList.assets.empty()) {
        // The items handed in count as this source's results. Without the flag, selectTab would
        // start a search for the tag on top of them.
        isSearchedLumetto = true;
        auto stack = viewTabStackView.lock();
        if (auto own = btnTabLumetto.lock(); stack && own) {
            stack->removeArrangedSubview(*own);
            stack->insertArrangedSubview(own, 0);
        }
        selectTab(LM_PHOTO_SOURCE::LUMETTO);
    } else {
        selectTab(LM_PHOTO_SOURCE::GIPHY_GIF);
    }
}

void LMGraphicListVC::viewDidAppear(bool animated)
{
    LMPhotoEditBaseVC::viewDidAppear(animated);
    if (!m_emojiLoadPending)
        return;
    // Cleared before loading, so that returning to this screen later does not load the items
    // again.
    m_emojiLoadPending = false;
    loadEmojiGraphics();
}

// In an emoji mode the screen is dismissed as a presented one; otherwise it is popped from its
// navigation stack, and without a navigation controller nothing happens.
void LMGraphicListVC::close()
{
    if (emojiGraphicMode != LM_EMOJI_GRAPHIC_MODE::_NONE) {
        dismiss(true);
        return;
    }
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMGraphicListVC::onBack()
{
    close();
}

void LMGraphicListVC::onLumetto()
{
    selectTab(LM_PHOTO_SOURCE::LUMETTO);
}

void LMGraphicListVC::onWeb()
{
    selectTab(LM_PHOTO_SOURCE::BING);
}

void LMGraphicListVC::onGiphy()
{
    selectTab(LM_PHOTO_SOURCE::GIPHY_GIF);
}

// Deselects every tab and hides every grid, so that selectTab has only the chosen pair to turn on.
void LMGraphicListVC::resetTabs()
{
    for (auto button : { btnTabLumetto.lock(), btnTabWeb.lock(), btnTabGiphy.lock() }) {
        if (button)
            button->setSelected(false);
    }
    for (auto view : { std::static_pointer_cast<ui::View>(graphicCollectionView.lock()),
             std::static_pointer_cast<ui::View>(webGraphicCollectionView.lock()), viewGiphySection.lock() }) {
        if (view)
            view->setHidden(true);
    }
}

// Shows one source and fetches for it the first time only. After a search for "cat" on the
// animated tab, the first switch to the web tab requests "cat" there, and switching back sends
// nothing because isSearchedGiphy is still set. Choosing the current source again does nothing at
// all.
void LMGraphicListVC::selectTab(LM_PHOTO_SOURCE source)
{
    if (source == mPhotoSource)
        return;
    mPhotoSource = source;
    resetTabs();
    auto show = [](const WeakRef<ui::Button>& button, Ref<ui::View> view) {
        if (auto strong = button.lock())
            strong->setSelected(true);
        if (view)
            view->setHidden(false);
    };
    switch (source) {
    case LM_PHOTO_SOURCE::GIPHY_GIF:
        show(btnTabGiphy, viewGiphySection.lock());
        if (!isSearchedGiphy) {
            // The flag is set even when the tag is empty and no request goes out. clearResults
            // resets it, so a later search makes the source fetch again.
            isSearchedGiphy = true;
            if (!searchTag.empty())
                requestStickers(false, true);
        }
        break;
    case LM_PHOTO_SOURCE::BING:
        show(btnTabWeb, webGraphicCollectionView.lock());
        if (!isSearchedWeb) {
            isSearchedWeb = true;
            if (!searchTag.empty()) {
                kit::ProgressHud::show();
                requestWebImages();
            }
        }
        break;
    case LM_PHOTO_SOURCE::LUMETTO:
        show(btnTabLumetto, graphicCollectionView.lock());
        if (!isSearchedLumetto)
            searchOwnGraphics(true);
        break;
    default:
        break;
    }
}

void LMGraphicListVC::searchOwnGraphics(bool showHud)
{
    isSearchedLumetto = true;
    graphicCategoryName = "Search";
    if (!searchTag.empty())
        requestOwnGraphics(showHud);
}

// Starts a new search from the typed text; no text counts as empty and just leaves the grids bare.
// The request is made here and not through selectTab, which returns at once for the source already
// showing. The other sources keep their cleared flags and fetch the new tag when their tab is
// opened.
void LMGraphicListVC::search(const std::optional<std::string>& text)
{
    shell::logContentSearch(text, "Sticker");
    searchTag = text.value_or("");
    clearResults();
    if (searchTag.empty())
        return;
    switch (mPhotoSource) {
    case LM_PHOTO_SOURCE::GIPHY_GIF:
        isSearchedGiphy = true;
        requestStickers(false, true);
        break;
    case LM_PHOTO_SOURCE::BING:
        isSearchedWeb = true;
        kit::ProgressHud::show();
        requestWebImages();
        break;
    case LM_PHOTO_SOURCE::LUMETTO:
        isSearchedLumetto = true;
        graphicCategoryName = "Search";
        requestOwnGraphics(true);
        break;
    default:
        break;
    }
}

// Resets the items, the paging positions and the flags together, so the next request for any
// source starts from the beginning.
void LMGraphicListVC::clearResults()
{
    isSearchedLumetto = false;
    isSearchedWeb = false;
    isSearchedGiphy = false;
    // graphicList is a copy of the cached emoji list, so emptying it leaves emojiGraphicCache
    // intact.
    graphicList.assets.clear();
    webGraphicList.clear();
    mWebOffset = 0;
    stickerList.clear();
    stickerOffset.reset();
    // Reloading comes after the lists are emptied, so no grid goes on counting items that are
    // gone.
    for (auto grid :
        { graphicCollectionView.lock(), webGraphicCollectionView.lock(), giphyStickerCollectionView.lock() }) {
        if (grid)
            grid->reloadData();
    }
}

// Replaces the category name and the search tag with the fixed tag of the mode, then takes the
// items from the cache or searches for them. For _EYE both become "emoji eyes".
void LMGraphicListVC::loadEmojiGraphics()
{
    auto tag = emojiTag(emojiGraphicMode);
    graphicCategoryName = tag;
    searchTag = tag;
    auto& cache = emojiGraphicCache();
    // An empty cached list counts as a miss, so a search that found nothing is tried again the
    // next time the screen opens.
    if (auto cached = cache.find(emojiGraphicMode); cached != cache.end() && !cached->second.assets.empty()) {
        graphicList = cached->second;
        if (auto grid = graphicCollectionView.lock())
            grid->reloadData();
        return;
    }
    // Checked before the HUD goes up, because this early return would leave it on screen.
    if (!onlineOrAlert())
        return;
    kit::ProgressHud::show();
    // The search does not keep the screen alive. If the screen has closed by the time the answer
    // comes, the HUD is all that is left to clear up.
    auto weakSelf = base::weakSelf(this);
    // The search dismisses the HUD through its answer also when it cannot run (empty tag).
    services::LMAPIHelper::searchAssets(tag, [weakSelf](const std::optional<shell::LMAssetList>& list, bool offline) {
        auto self = weakSelf.lock();
        if (!self) {
            kit::ProgressHud::dismiss();
            return;
        }
        // Success needs both a connection and a list; a list that arrives with the offline flag
        // set is reported as a failure.
        self->onEmojiGraphicsLoaded(!offline && list.has_value(), list);
    });
}

// Called by the footer of the animated grid. Without a tag there is no request whose answer could
// end the footer's loading state, so it is finished here.
void LMGraphicListVC::loadMoreStickers()
{
    isSearchedGiphy = true;
    if (!searchTag.empty()) {
        requestStickers(true, false);
        return;
    }
    if (auto grid = giphyStickerCollectionView.lock()) {
        if (auto* footer = kit::InfiniteScrollFooter::of(*grid))
            footer->finish();
    }
}

bool LMGraphicListVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    return true;
}

void LMGraphicListVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
    search(bar.text());
}

// Cancel leaves the whole screen, as the back button does; it does not return to the earlier
// results.
void LMGraphicListVC::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
    close();
}

// Scrolling puts the keyboard away, whichever grid moves, since all three have this screen as
// their delegate.
void LMGraphicListVC::scrollViewDidScroll(ui::ScrollView&)
{
    if (auto bar = searchBar.lock())
        bar->resignFirstResponder();
}
