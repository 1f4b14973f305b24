/*
 * Builds the shared picker screen and carries a pick from tap to delivery. A load passes through
 * startFreshLoad() or keeps the current generation, then its answer goes through answerGrid(),
 * which lets it reach the grid only while that generation is still the latest. Picks take the
 * shared PickGate, download as GIF bytes or as a video file, release the gate and are then handed
 * on according to isFromStartPage. Subclasses supply the loading itself through loadGIFs().
 */
#include "services/screens/LMGifPickerBaseVC.h"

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

constexpr double kTrendingLabelHeight = 28;

} // namespace

LMGifPickerBaseVC::~LMGifPickerBaseVC() = default;

Ref<ui::View> LMGifPickerBaseVC::makePickerView(const std::string& title)
{
    auto root = onlinemedia::makeRoot(true);
    double width = root->bounds().width();
    onlinemedia::addBackButton(*root, true, [this] { clickOnBack(); });
    root->addSubview(onlinemedia::makeTitleLabel(title, true, width));
    auto bar = onlinemedia::makeGifSearchBar({ 0, onlinemedia::kHeaderHeight, width, ui::SearchBar::kHeight });
    bar->setDelegate(this);
    root->addSubview(bar);
    gifSearchBar = bar;
    double top = onlinemedia::kHeaderHeight + ui::SearchBar::kHeight;
    auto trending = ui::Label::create({ 16, top, width - 32, kTrendingLabelHeight });
    trending->setText("Trending");
    trending->setFont(text::Font::boldSystemFont(15));
    trending->setTextColor(ui::DynamicColor(gfx::Color::white()));
    trending->setAccessibilityIdentifier("viewTrendingLabel");
    root->addSubview(trending);
    viewTrendingLabel = trending;
    // addGrid() places its grid from this height down, so makePickerView() has to run first;
    // before that the value is 0 and a grid would cover the header.
    m_contentTop = top + kTrendingLabelHeight;
    return root;
}

Ref<ui::CollectionView> LMGifPickerBaseVC::addGrid(
    ui::View& root, const std::string& identifier, bool whiteSpinner, std::function<void(LMGifPickerBaseVC&)> loadMore)
{
    auto bounds = root.bounds();
    auto grid = onlinemedia::makeWaterfallGrid(
        { 0, m_contentTop, bounds.width(), bounds.height() - m_contentTop }, identifier, 10, 5, 10);
    grid->setDataSource(this);
    grid->setDelegate(this);
    static_cast<kit::WaterfallLayout&>(grid->collectionViewLayout()).setDelegate(this);
    // Needs the screen to be owned by a shared reference already, so this cannot be called from a
    // constructor.
    auto self = std::static_pointer_cast<LMGifPickerBaseVC>(shared_from_this());
    auto footer = kit::InfiniteScrollFooter::add(*grid, self, std::move(loadMore));
    footer->setIndicatorStyle(
        whiteSpinner ? kit::InfiniteScrollIndicatorStyle::White : kit::InfiniteScrollIndicatorStyle::Medium);
    footer->setEnabled(true);
    root.addSubview(grid);
    return grid;
}

kit::InfiniteScrollFooter* LMGifPickerBaseVC::footerOf(ui::CollectionView& grid)
{
    return kit::InfiniteScrollFooter::of(grid);
}

void LMGifPickerBaseVC::finishPaging(ui::CollectionView& grid, bool listEnded)
{
    if (auto* footer = footerOf(grid)) {
        footer->finish();
        if (listEnded)
            footer->setEnabled(false);
    }
}

bool LMGifPickerBaseVC::beginSearchPage(ui::CollectionView& grid, bool loadMore, bool listEnded)
{
    // The footer has already begun its spinner when it asks for more, so it must be finished here
    // even though no request goes out.
    if (loadMore && listEnded) {
        finishPaging(grid, true);
        return false;
    }
    // Only a fresh search blocks with the HUD; a further page has the footer's spinner to show
    // progress.
    if (!loadMore)
        kit::ProgressHud::show();
    return true;
}

void LMGifPickerBaseVC::showPage(ui::CollectionView& grid, bool loadMore)
{
    if (!loadMore)
        grid.setContentOffset({ 0, 0 });
    grid.reloadData();
}

void LMGifPickerBaseVC::showHud()
{
    kit::ProgressHud::show();
}

void LMGifPickerBaseVC::dismissHud()
{
    kit::ProgressHud::dismiss();
}

gfx::Size LMGifPickerBaseVC::itemSize(double width, double height)
{
    // One unknown side is enough to fall back to a square: 200x0 gives 1x1, so the layout is never
    // handed a zero side from here.
    return width != 0 && height != 0 ? gfx::Size { width, height } : gfx::Size { 1, 1 };
}

std::string LMGifPickerBaseVC::searchText() const
{
    auto bar = gifSearchBar.lock();
    return bar ? bar->text() : std::string();
}

Ref<ui::CollectionView> LMGifPickerBaseVC::answerGrid(std::uint64_t generation, Ref<ui::CollectionView> grid) const
{
    // Checked before the HUD is dismissed: a late answer must not take down the HUD that belongs
    // to the newer load. If load 4 answers after load 5 began, nothing changes on screen.
    if (!isCurrent(generation))
        return nullptr;
    kit::ProgressHud::dismiss();
    return grid;
}

std::uint64_t LMGifPickerBaseVC::startFreshLoad()
{
    // Has to come before the requests of the new load, because they capture currentGeneration()
    // when sent; a request sent earlier would have its answer dropped.
    auto generation = nextGeneration();
    auto text = searchText();
    isTrendingMode = text.empty();
    if (!isTrendingMode)
        shell::logContentSearch(text, "GIF");
    if (auto label = viewTrendingLabel.lock())
        label->setHidden(!isTrendingMode);
    return generation;
}

void LMGifPickerBaseVC::clickOnBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

bool LMGifPickerBaseVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    return true;
}

// Only puts the cancel button and the keyboard away; the typed text and the listed GIFs stay as
// they are.
void LMGifPickerBaseVC::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(false, true);
    bar.resignFirstResponder();
}

void LMGifPickerBaseVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    loadGIFs(false);
    bar.resignFirstResponder();
}

size_t LMGifPickerBaseVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return onlinemedia::columnCount();
}

void LMGifPickerBaseVC::downloadGIFData(const std::optional<base::Url>& url)
{
    // The address is tested before the gate is taken. In the other order, a missing address would
    // leave the gate held with no answer coming to release it.
    if (!url || !onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    auto self = std::static_pointer_cast<LMGifPickerBaseVC>(shared_from_this());
    onlinemedia::fetch(url, onlinemedia::Payload::Gif, [self, url](std::optional<std::string> data) {
        // Released before the result is handled, and on failure too, so another pick can start as
        // soon as the alert or the delivery is under way.
        onlinemedia::PickGate::end();
        self->onGIFDataLoaded(data, url);
    });
}

void LMGifPickerBaseVC::downloadGIFVideo(const std::optional<base::Url>& url)
{
    // Takes the same gate as downloadGIFData(), so a video and a GIF cannot be picked at the same
    // time.
    if (!url || !onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    auto self = std::static_pointer_cast<LMGifPickerBaseVC>(shared_from_this());
    onlinemedia::downloadGifVideo(url, [self](std::optional<base::Url> file) {
        onlinemedia::PickGate::end();
        self->onGifVideoDownloaded(file);
    });
}

void LMGifPickerBaseVC::onGIFDataLoaded(const std::optional<std::string>& data, const std::optional<base::Url>& url)
{
    kit::ProgressHud::dismiss();
    if (!data) {
        onlinemedia::presentAlert(this, onlinemedia::gifLoadFailedAlert());
        return;
    }
    handleGIFData(*data, url);
}

void LMGifPickerBaseVC::handleGIFData(const std::string& data, const std::optional<base::Url>& url)
{
    // From the start page the editor is opened through this screen's navigation controller and the
    // picker is not dismissed; otherwise the delegate gets the bytes first and the dismissal
    // follows, even when the delegate is gone.
    if (isFromStartPage) {
        shell::AppData::shared().openGraphicEditor(
            url ? url->absoluteString() : "", false, data, navigationController());
        return;
    }
    if (auto target = gifDelegate.lock())
        target->didChooseGIF(data, url);
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
    else
        dismiss(true);
}

void LMGifPickerBaseVC::onGifVideoDownloaded(const std::optional<base::Url>& file)
{
    kit::ProgressHud::dismiss();
    if (!file) {
        onlinemedia::presentAlert(this, onlinemedia::gifLoadFailedAlert());
        return;
    }
    openGIFVideo(*file);
}

void LMGifPickerBaseVC::openGIFVideo(const base::Url& file)
{
    // Outside the start page this base version drops the file; a subclass that wants it there has
    // to override the method.
    if (!isFromStartPage)
        return;
    auto& app = shell::AppData::shared();
    if (editMode == shell::LM_MODE::_MEME)
        app.openMemeStyleListForURL(file, shell::LM_EDIT_SOURCE_TYPE::_GIF, navigationController());
    else
        app.openEditorWithVideo(file, editMode, navigationController(), shell::LM_EDIT_SOURCE_TYPE::_GIF);
}
