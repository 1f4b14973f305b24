/*
 * Builds one grid for each design source, fills the first one shown and keeps a single source
 * visible at a time. loadView creates the views with the source grids hidden and files each grid
 * under its source through setGrid; selectSource later finds it again with gridOf, reveals it and
 * requests data when there is none yet. The view tree owns the grids while the members hold them
 * weakly, so lookups check for null. applyInputs has to come before viewDidLoad, because the first
 * content is chosen there once from those values.
 */
#include "catalogues/screens/LMTemplatesVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMTemplateCell.h"
#include "controls/TitleStripStyle.h"
#include "online/LMTenorGIFCell.h"
#include "online/LMUnsplashPhotoCell.h"
#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "online/OnlineScreenViews.h"
#include "platform/base/Log.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "services/LMAPIHelper.h"
#include "services/LMUnsplashAPI.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"
#include "shell/NamedColors.h"

// The screen's views, its first content and the switching between sources.

namespace {

constexpr double kPickerHeight = 44;
constexpr double kCreditHeight = 30;
// The search bar spans from here to 8 points short of the right edge: on a root 375 wide it gets
// 375 - 84 - 8 = 283.
constexpr double kSearchLeft = 84;

} // namespace

Ref<LMTemplatesVC> LMTemplatesVC::instantiate()
{
    auto storyboard = ui::Storyboard::named(kStoryboardName);
    return storyboard ? storyboard->instantiate<LMTemplatesVC>(kClassName) : nullptr;
}

LMTemplatesVC::LMTemplatesVC()
    : LMSourcePickerListVC({ LM_DESIGN_SOURCE::_TEMPLATE, LM_DESIGN_SOURCE::_BACKGROUND, LM_DESIGN_SOURCE::_PIXABAY,
        LM_DESIGN_SOURCE::_UNSPLASH, LM_DESIGN_SOURCE::_TENOR_GIF, LM_DESIGN_SOURCE::_STICKER })
{
    // Everything the chooser opens is a new design started from the home.
    isFromStartPage = true;
}

LMTemplatesVC::~LMTemplatesVC()
{
    // The lists and the search bar were given this object as delegate, so they are detached here
    // in case a view outlives the screen.
    onlinemedia::detachGrids({ mCollectionView, backgroundImagesCollectionView, stickersCollectionView });
    catalogue_screens::detachList(tblSearchResult);
    // Null when the screen is destroyed before loadView ran.
    if (mSearchBar)
        mSearchBar->setDelegate(nullptr);
    catalogue_screens::detachList(toolPickerView.lock());
}

void LMTemplatesVC::applyInputs(Inputs inputs)
{
    // Every value is overwritten, so an absent category or word clears one set earlier. The mode
    // is read on each pickMode call, the other two when the view loads.
    isMemeMode = inputs.isMemeMode;
    templateCategory = std::move(inputs.templateCategory);
    templateSearchWord = std::move(inputs.templateSearchWord);
}

void LMTemplatesVC::setBlankTemplateForTesting(std::optional<gfx::Size> naturalSize)
{
    // Changes the state only; the grid is not reloaded here. Without a size the blank item falls
    // back to 1 by 1, the member's own default.
    hasBlankTemplate = naturalSize.has_value();
    blankTemplateSize = naturalSize.value_or(gfx::Size { 1, 1 });
}

shell::LM_MODE LMTemplatesVC::pickMode() const
{
    return isMemeMode ? shell::LM_MODE::_MEME : shell::LM_MODE::_DESIGN;
}

void LMTemplatesVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    double width = root->bounds().width();
    m_backButton = onlinemedia::addBackButton(*root, false, [this] { clickOnBack(); });
    mSearchBar = ui::SearchBar::create({ kSearchLeft, 6, width - kSearchLeft - 8, ui::SearchBar::kHeight });
    mSearchBar->setAccessibilityIdentifier("mSearchBar");
    mSearchBar->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(mSearchBar);
    auto picker = controls::WheelPickerView::create({ 0, onlinemedia::kHeaderHeight, width, kPickerHeight });
    picker->setAccessibilityIdentifier("toolPickerView");
    picker->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(picker);
    toolPickerView = picker;

    double top = onlinemedia::kHeaderHeight + kPickerHeight;
    // The area below header and picker, in root coordinates. Grids placed straight on the root use
    // it as it is; views inside a container use the same size with origin 0, 0.
    gfx::Rect content { 0, top, width, root->bounds().height() - top };
    // Templates and Unsplash sit in a container that is hidden as a whole. For Unsplash this makes
    // the credit button come and go with its grid.
    auto container = [&](const char* identifier) {
        auto view = ui::View::create(content);
        view->setAccessibilityIdentifier(identifier);
        view->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        view->setHidden(true);
        root->addSubview(view);
        return view;
    };
    auto templates = container("viewTemplatesContainer");
    auto unsplash = container("viewUnsplashContainer");
    viewTemplatesContainer = templates;
    viewUnsplashContainer = unsplash;
    gfx::Rect inside { 0, 0, width, content.height() };
    // The window's bottom safe-area inset is 0 here; the grids keep its 10 points of room.
    auto grid = [&](ui::View& parent, gfx::Rect frame, const char* identifier, double bottom) {
        auto view = onlinemedia::makeWaterfallGrid(frame, identifier, 10, 10, bottom);
        view->setDataSource(this);
        view->setDelegate(this);
        // The cast is unchecked: it relies on makeWaterfallGrid building its grid on a
        // WaterfallLayout.
        static_cast<kit::WaterfallLayout&>(view->collectionViewLayout()).setDelegate(this);
        parent.addSubview(view);
        return view;
    };
    auto templateGrid = grid(*templates, inside, "mCollectionView", 10);
    templateGrid->registerClass<LMTemplateCell>(LMTemplateCell::kReuseIdentifier);
    templateGrid->registerClass<ui::CollectionViewCell>("blankCell");
    auto pixabay = grid(*root, content, "pixabayImagesCollectionView", 10);
    // The grid starts below the credit strip and is shorter by the same 30 points, so a content
    // area 600 high leaves it 570 and its bottom still meets the container's.
    auto unsplashGrid = grid(
        *unsplash, { 0, kCreditHeight, width, content.height() - kCreditHeight }, "unsplashImagesCollectionView", 10);
    // Ends 16 points from the right edge: at width 375 it runs from 199 to 359. The flexible left
    // margin keeps that gap when the width changes.
    auto credit = ui::Button::create(ui::ButtonType::System, { width - 176, 0, 160, kCreditHeight });
    credit->setTitle(stockCreditTitle(StockSource::Unsplash));
    credit->setTitleLabelFont(text::Font::systemFont(13));
    credit->setAccessibilityIdentifier("btnUnsplashLogo");
    credit->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    credit->addAction([this](ui::Control&) { onUnsplashLogo(); }, ui::ControlEvent::TouchUpInside);
    unsplash->addSubview(credit);
    m_unsplashLogo = credit;
    auto backgrounds = grid(*root, content, "backgroundImagesCollectionView", 20);
    backgrounds->registerClass<LMWebPhotoCell>(LMWebPhotoCell::kReuseIdentifier);
    auto tenor = grid(*root, content, "tenorGIFCollectionView", 10);
    auto stickers = grid(*root, content, "stickersCollectionView", 10);
    stickers->registerClass<LMWebPhotoCell>("stickerCell");
    // These four have no container, so each is hidden itself. The template and Unsplash grids stay
    // unhidden inside their hidden containers, which is why selectSource only has to reveal the
    // container.
    for (auto& view : { pixabay, backgrounds, tenor, stickers })
        view->setHidden(true);
    mCollectionView = templateGrid;
    setGrid(LM_DESIGN_SOURCE::_TEMPLATE, templateGrid);
    setGrid(LM_DESIGN_SOURCE::_PIXABAY, pixabay);
    setGrid(LM_DESIGN_SOURCE::_UNSPLASH, unsplashGrid);
    setGrid(LM_DESIGN_SOURCE::_BACKGROUND, backgrounds);
    setGrid(LM_DESIGN_SOURCE::_TENOR_GIF, tenor);
    setGrid(LM_DESIGN_SOURCE::_STICKER, stickers);
    pixabayImagesCollectionView = pixabay;
    unsplashImagesCollectionView = unsplashGrid;
    backgroundImagesCollectionView = backgrounds;
    tenorGIFCollectionView = tenor;
    stickersCollectionView = stickers;
    // The Pixabay, Unsplash and GIF grids were given no cell class above; this runs once they are
    // stored under their sources.
    registerStockCells();

    // Added to the root last, so it lies above the grids and the picker.
    viewSearchResult = ui::View::create(content);
    viewSearchResult->setAccessibilityIdentifier("viewSearchResult");
    // The panel covers the grid under the header, so it takes the screen's own ground in either appearance.
    ui::DynamicBackground::set(
        *viewSearchResult, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    tblSearchResult = catalogue_screens::makeTagSuggestionTable(inside);
    viewSearchResult->addSubview(tblSearchResult);
    root->addSubview(viewSearchResult);
    setView(root);
}

void LMTemplatesVC::viewDidLayoutSubviews()
{
    auto bounds = view().bounds();
    double top = onlinemedia::kHeaderHeight + kPickerHeight;
    // Neither the panel nor its table is given a resizing mask in loadView, so both are sized here
    // on each layout pass. The panel goes first because the table copies its bounds.
    viewSearchResult->setFrame({ 0, top, bounds.width(), bounds.height() - top });
    tblSearchResult->setFrame(viewSearchResult->bounds());
}

void LMTemplatesVC::viewDidLoad()
{
    // The content step stays last: it writes into the search bar and may fill a grid at once, so
    // delegates, picker and footers are in place by then.
    setupSearchViews();
    setupToolPicker();
    addPagingFooters();
    loadInitialContent();
}

void LMTemplatesVC::setupSearchViews()
{
    catalogue_screens::connectTagSuggestions(*viewSearchResult, *tblSearchResult, this, this);
    catalogue_screens::setUpSearchBar(*mSearchBar, this);
    mSearchBar->traits().autocapitalization = ui::TextAutocapitalization::None;
}

void LMTemplatesVC::loadInitialContent()
{
    // A category with templates wins over a search word and needs no request. One with an empty
    // list is passed over, so the word, or else the featured tag, still gives the screen something
    // to show.
    if (templateCategory && !templateCategory->templateList.templates.empty()) {
        mSearchBar->setText(templateCategory->tag);
        showTemplateList(templateCategory->templateList);
        return;
    }
    if (templateSearchWord && !templateSearchWord->empty()) {
        mSearchBar->setText(*templateSearchWord);
        searchTemplates();
        return;
    }
    mSearchBar->setText("featured");
    kit::ProgressHud::show();
    // Remembers which search this request belongs to. If it leaves at generation 0 and the count
    // is 1 when the answer arrives, the answer is dropped instead of replacing the newer result.
    auto generation = m_searchGeneration;
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::queryProjectTag("featured", [weakSelf, generation](const auto& list) {
        // Dismissed before the checks, so the progress display also goes away when the screen is
        // gone, the answer is outdated or the request brought no list.
        kit::ProgressHud::dismiss();
        auto self = weakSelf.lock();
        if (!self || generation != self->m_searchGeneration || !list)
            return;
        self->showTemplateList(list);
    });
}

void LMTemplatesVC::clickOnBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMTemplatesVC::hideAllSourceViews()
{
    // Covers all six sources: two through their containers, four through their grids. A view that
    // no longer exists is skipped.
    for (auto view : { viewTemplatesContainer.lock(), viewUnsplashContainer.lock() }) {
        if (view)
            view->setHidden(true);
    }
    for (auto source : { LM_DESIGN_SOURCE::_PIXABAY, LM_DESIGN_SOURCE::_BACKGROUND, LM_DESIGN_SOURCE::_TENOR_GIF,
             LM_DESIGN_SOURCE::_STICKER }) {
        if (auto grid = gridOf(source))
            grid->setHidden(true);
    }
}

void LMTemplatesVC::selectSource(LM_DESIGN_SOURCE source)
{
    // Choosing the source already on show neither reloads nor flickers. The member starts at
    // _NONE, so the first real choice passes.
    if (source == mSelectedSource)
        return;
    mSelectedSource = source;
    hideAllSourceViews();
    if (source == LM_DESIGN_SOURCE::_TEMPLATE) {
        if (auto view = viewTemplatesContainer.lock())
            view->setHidden(false);
    } else if (source == LM_DESIGN_SOURCE::_UNSPLASH) {
        if (auto view = viewUnsplashContainer.lock())
            view->setHidden(false);
    } else if (auto grid = gridOf(source)) {
        grid->setHidden(false);
    }
    // Stock sources decide for themselves whether a load is due; the checks below concern only the
    // templates, backgrounds and stickers.
    if (auto stock = stockOf(source)) {
        loadStockIfNew(*stock);
        return;
    }
    // Emptiness alone does not trigger a load. A sticker search that found nothing leaves an empty
    // list with its flag set, so coming back to stickers does not send the same search again.
    bool empty = true;
    bool searched = false;
    switch (source) {
    case LM_DESIGN_SOURCE::_TEMPLATE:
        // A list that never arrived counts as empty, just like one without templates.
        empty = !templateList || templateList->templates.empty();
        searched = mIsSearchTemplate;
        break;
    case LM_DESIGN_SOURCE::_BACKGROUND:
        empty = backgroundList.assets.empty();
        searched = mIsSearchBackground;
        break;
    case LM_DESIGN_SOURCE::_STICKER:
        empty = stickerList.assets.empty();
        searched = mIsSearchSticker;
        break;
    default:
        return;
    }
    if (empty && !searched)
        loadSource(source, true);
}

void LMTemplatesVC::loadSource(LM_DESIGN_SOURCE source, bool showProgress)
{
    // Loads without looking at what the source already holds, unlike selectSource. showProgress
    // has no effect on templates, whose search takes no such argument, and a source without a
    // loader is ignored.
    if (auto stock = stockOf(source)) {
        loadStock(*stock, showProgress);
        return;
    }
    switch (source) {
    case LM_DESIGN_SOURCE::_TEMPLATE:
        searchTemplates();
        break;
    case LM_DESIGN_SOURCE::_BACKGROUND:
        loadBackgrounds(showProgress);
        break;
    case LM_DESIGN_SOURCE::_STICKER:
        loadStickers(showProgress);
        break;
    default:
        break;
    }
}
