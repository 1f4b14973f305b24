/*
 * Shows image search results for one text, with one grid per source and a wheel picker to switch
 * between them. loadView() builds the grids hidden and registers them by source, viewDidLoad()
 * completes the source list and connects them, and selectSource() reveals one at a time and starts
 * its first load. Backgrounds are searched here through the app's own service, while the stock
 * sources go through loadStockIfNew(). The inputs have to be applied before the view loads,
 * because the title and the source list are made from them.
 */
#include "services/screens/LMImageListVC.h"

#include "controls/TitleStripStyle.h"
#include "online/LMPhotoChooser.h"
#include "online/LMTenorGIFCell.h"
#include "online/LMUnsplashPhotoCell.h"
#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "online/OnlineScreenViews.h"
#include "platform/base/Strings.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "services/LMAPIHelper.h"
#include "services/LMPixabayObject.h"
#include "services/LMTenorEngine.h"
#include "services/LMUnsplashAPI.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"
#include "shell/UIKitExtensions.h"

namespace {

constexpr double kPickerHeight = 44;
constexpr double kLogoBarHeight = 30;

} // namespace

LMImageListVC::LMImageListVC()
    : LMSourcePickerListVC({ LM_PHOTO_SOURCE::LUMETTO, LM_PHOTO_SOURCE::PIXABAY, LM_PHOTO_SOURCE::UNSPLASH })
{
}

LMImageListVC::~LMImageListVC()
{
    onlinemedia::detachGrids({ lumettoImageCollectionView });
}

void LMImageListVC::applyImageListInputs(const shell::LMImageListInputs& inputs)
{
    // The text stays optional: without one searchBackgrounds() does nothing, while an empty text
    // finishes as a search with no results.
    searchText = inputs.searchText;
    isEnableGIF = inputs.isEnableGIF;
    isFromStartPage = inputs.isFromStartPage;
}

void LMImageListVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    double width = root->bounds().width();
    double height = root->bounds().height();
    onlinemedia::addBackButton(*root, false, [this] { onBack(); });
    root->addSubview(onlinemedia::makeTitleLabel(searchText.value_or(""), false, width));
    auto picker = controls::WheelPickerView::create({ 0, onlinemedia::kHeaderHeight, width, kPickerHeight });
    picker->setAccessibilityIdentifier("toolPickerView");
    picker->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(picker);
    toolPickerView = picker;
    double logoTop = onlinemedia::kHeaderHeight + kPickerHeight;
    auto logo = [&](const char* identifier, const std::string& title, void (LMImageListVC::*action)()) {
        // Leaves 16 points at the right edge: with a width of 400 the button starts at 224 and
        // ends at 384. The flexible left margin keeps that gap when the width changes.
        auto button = ui::Button::create(ui::ButtonType::System, { width - 176, logoTop, 160, kLogoBarHeight });
        button->setTitle(title);
        button->setTitleLabelFont(text::Font::systemFont(13));
        button->setAccessibilityIdentifier(identifier);
        button->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
        button->addAction([this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
        // Stays hidden until selectSource() picks the service that the credit belongs to.
        button->setHidden(true);
        root->addSubview(button);
        return button;
    };
    btnPixabayLogo = logo("btnPixabayLogo", stockCreditTitle(StockSource::Pixabay), &LMImageListVC::onPixabayLogo);
    btnUnsplashLogo = logo("btnUnsplashLogo", stockCreditTitle(StockSource::Unsplash), &LMImageListVC::onUnsplashLogo);
    double top = logoTop + kLogoBarHeight;
    // The four grids share this one frame and lie on top of each other, which is why no more than
    // one may be visible.
    gfx::Rect frame { 0, top, width, height - top };
    // The window's bottom safe-area inset is 0 here; the grids keep its 10 points of room.
    auto makeGrid = [&](const char* identifier, double bottom) {
        auto grid = onlinemedia::makeWaterfallGrid(frame, identifier, 10, 10, bottom);
        grid->setHidden(true);
        root->addSubview(grid);
        return grid;
    };
    auto lumetto = makeGrid("lumettoImageCollectionView", 20);
    lumetto->registerClass<LMWebPhotoCell>(LMWebPhotoCell::kReuseIdentifier);
    auto pixabay = makeGrid("pixabayImagesCollectionView", 10);
    auto unsplash = makeGrid("unsplashImagesCollectionView", 10);
    auto tenor = makeGrid("tenorGIFCollectionView", 10);
    lumettoImageCollectionView = lumetto;
    pixabayImagesCollectionView = pixabay;
    unsplashImagesCollectionView = unsplash;
    tenorGIFCollectionView = tenor;
    // Registered by source so that gridOf() finds them; selectSource() and hideAllLists() reach
    // the grids only that way, so this must precede the picker's setup.
    setGrid(LM_PHOTO_SOURCE::LUMETTO, lumetto);
    setGrid(LM_PHOTO_SOURCE::PIXABAY, pixabay);
    setGrid(LM_PHOTO_SOURCE::UNSPLASH, unsplash);
    setGrid(LM_PHOTO_SOURCE::TENOR_GIF, tenor);
    registerStockCells();
    setView(root);
}

void LMImageListVC::viewDidLoad()
{
    // Added before setupToolPicker(), so that the GIF source is in the list when the picker is set
    // up. It goes to the end and leaves the first source as it was.
    if (isFromStartPage || isEnableGIF)
        mTools.push_back(LM_PHOTO_SOURCE::TENOR_GIF);
    setupToolPicker();
    setupCollectionViews();
    // The picker has shown the first source already, or moved on from it when it found nothing.
    if (mPhotoSource == LM_PHOTO_SOURCE::NONE)
        selectSource(LM_PHOTO_SOURCE::LUMETTO);
    shell::logScreenView("LMImageListVC");
}

void LMImageListVC::setupCollectionViews()
{
    for (const auto& weakGrid : { lumettoImageCollectionView, pixabayImagesCollectionView, unsplashImagesCollectionView,
             tenorGIFCollectionView }) {
        auto grid = weakGrid.lock();
        if (!grid)
            continue;
        // Data source, delegate and layout delegate are set before the reload below, which needs
        // them to count and size its items.
        grid->setDataSource(this);
        grid->setDelegate(this);
        static_cast<kit::WaterfallLayout&>(grid->collectionViewLayout()).setDelegate(this);
        // The picker has shown its first source already: its grid lists what came meanwhile.
        grid->reloadData();
    }
    addPagingFooters();
}

void LMImageListVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMImageListVC::onPixabayLogo()
{
    onStockCredit(StockSource::Pixabay);
}

void LMImageListVC::hideAllLists()
{
    // The views are held weakly, so each is checked; a call made while one of them does not exist
    // skips it.
    for (auto button : { btnPixabayLogo.lock(), btnUnsplashLogo.lock() }) {
        if (button)
            button->setHidden(true);
    }
    for (auto source :
        { LM_PHOTO_SOURCE::LUMETTO, LM_PHOTO_SOURCE::PIXABAY, LM_PHOTO_SOURCE::UNSPLASH, LM_PHOTO_SOURCE::TENOR_GIF }) {
        if (auto grid = gridOf(source))
            grid->setHidden(true);
    }
}

void LMImageListVC::selectSource(LM_PHOTO_SOURCE source)
{
    // Choosing the shown source again neither reloads its grid nor starts a search.
    if (source == mPhotoSource)
        return;
    // Recorded before the grid is reloaded and loading starts, so that code run from there already
    // sees the new source as current.
    mPhotoSource = source;
    hideAllLists();
    // Counts are asked again as the grid comes up, so an empty one shows its no-results message.
    if (auto grid = gridOf(source)) {
        grid->setHidden(false);
        grid->reloadData();
    }
    if (source == LM_PHOTO_SOURCE::PIXABAY) {
        if (auto button = btnPixabayLogo.lock())
            button->setHidden(false);
    } else if (source == LM_PHOTO_SOURCE::UNSPLASH) {
        if (auto button = btnUnsplashLogo.lock())
            button->setHidden(false);
    }
    if (auto stock = stockOf(source))
        loadStockIfNew(*stock);
    else if (source == LM_PHOTO_SOURCE::LUMETTO && lumettoImageList.assets.empty() && !mIsSearchLumetto)
        searchBackgrounds(true);
}

void LMImageListVC::searchBackgrounds(bool showProgress)
{
    if (!searchText)
        return;
    // Removes whatever an earlier load left behind the items, so it does not show during the new
    // search.
    if (auto grid = lumettoImageCollectionView.lock())
        grid->setBackgroundView(nullptr);
    // Each way out below this line has to dismiss the HUD again: the early returns and the answer
    // do so through didLoadBackgrounds(), and an answer without a screen does it directly.
    if (showProgress)
        kit::ProgressHud::show();
    mIsSearchLumetto = true;
    // "  Blue Sky " is searched as "blue sky", and a text of blanks alone becomes empty and ends
    // without a request.
    auto text = base::trimmingWhitespaceAndNewlines(base::lowercased(*searchText));
    if (text.empty()) {
        didLoadBackgrounds(showProgress);
        return;
    }
    auto& environment = services::WebServiceEnvironment::current();
    // The finishing step still runs after the alert, because it dismisses the HUD and lets the
    // grid show what it has.
    if (!environment.reachesService(services::config::kApiBaseUrl)) {
        onlinemedia::presentAlert(this, services::offlineAlert());
        didLoadBackgrounds(showProgress);
        return;
    }
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::searchAssetList(
        services::LMAPIHelper::apiURL("/apiv2/lumettoAsset/search/" + text + "?type=Background"), "GET", std::nullopt,
        true, services::LMParameterEncoding::URL,
        [weakSelf, showProgress](bool success, const std::optional<shell::LMAssetList>& list) {
            auto self = weakSelf.lock();
            if (!self) {
                // The HUD does not belong to the screen, so it would stay up after the screen is
                // gone if it were not dismissed here.
                if (showProgress)
                    kit::ProgressHud::dismiss();
                return;
            }
            // A failed search leaves the previous list in place, and the finishing step then
            // judges emptiness by that list.
            if (success && list)
                self->lumettoImageList = *list;
            self->didLoadBackgrounds(showProgress);
        });
}

// The common end of a search, whether it was answered, failed or never sent. It takes the same
// showProgress as the start, so that a quiet search does not dismiss a HUD that another load has
// put up.
void LMImageListVC::didLoadBackgrounds(bool showProgress)
{
    if (showProgress)
        kit::ProgressHud::dismiss();
    showFirstBackgrounds(lumettoImageCollectionView, lumettoImageList.assets.empty());
}
