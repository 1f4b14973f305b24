/*
 * Builds the shared row and runs its downloads. Construction only makes the views; finishLoading
 * connects the strip afterwards, and layout gives the views their real frames. A tapped item
 * passes through the pick gate and the HUD, and its result reaches the caller's function only if
 * the row still exists. Alerts and pushes go through the host found at that moment, so they do
 * nothing while the row is in no screen.
 */
#include "online/LMOnlineListCell.h"

#include "controls/ScreenBuilders.h"
#include "online/OnlineMediaSupport.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/ViewController.h"
#include "services/WebServiceEnvironment.h"

namespace {

constexpr double kTitleHeight = 44;

} // namespace

LMOnlineListCell::LMOnlineListCell(const std::string& title)
{
    lblTitle = controls::makeRowTitle(title);
    contentView().addSubview(lblTitle);
    btnSeeAll = ui::Button::create(ui::ButtonType::System);
    btnSeeAll->setTitle(std::string("See all"));
    btnSeeAll->setAccessibilityIdentifier("btnSeeAll");
    // The row owns the button, so a counted reference to the row in this action would keep both
    // alive for good.
    btnSeeAll->addAction([this](ui::Control&) { onSeeAll(); }, ui::ControlEvent::TouchUpInside);
    contentView().addSubview(btnSeeAll);
    // A provisional frame; layoutSubviews replaces it with one that follows the row's width.
    itemCollectionView = ui::CollectionView::create({ 0, kTitleHeight, 320, 138 }, controls::makeStripLayout());
    itemCollectionView->setAccessibilityIdentifier("itemCollectionView");
    itemCollectionView->setShowsHorizontalScrollIndicator(false);
    itemCollectionView->setBackgroundColor(gfx::Color::clear());
    contentView().addSubview(itemCollectionView);
}

LMOnlineListCell::~LMOnlineListCell()
{
    controls::detachList(itemCollectionView);
}

// Kept out of the constructor because the strip's questions are answered by overrides in derived
// classes, which cannot be reached until the whole row is built.
void LMOnlineListCell::finishLoading()
{
    awakeFromNib();
    itemCollectionView->setDataSource(this);
    itemCollectionView->setDelegate(this);
}

void LMOnlineListCell::layoutSubviews()
{
    controls::LMBaseListCell::layoutSubviews();
    auto bounds = contentView().bounds();
    lblTitle->setFrame({ 16, 8, bounds.width() - 120, 28 });
    btnSeeAll->setFrame({ bounds.width() - 96, 4, 80, 36 });
    // A row 190 points high leaves 190 - 44 - 8 = 138 for the strip; the maximum keeps a very low
    // row from giving a negative height.
    itemCollectionView->setFrame(
        { 0, kTitleHeight, bounds.width(), std::max(0.0, bounds.height() - kTitleHeight - 8) });
    // Without a host the flag stays set and a later layout tries again. It is cleared before the
    // alert, so one request gives one alert.
    if (m_offlineAlertPending && hostScreen()) {
        m_offlineAlertPending = false;
        services::WebServiceEnvironment::current().presentOfflineAlert();
    }
}

void LMOnlineListCell::sayOfflineOnceShown()
{
    m_offlineAlertPending = true;
    setNeedsLayout();
}

ui::ViewController* LMOnlineListCell::hostScreen() const
{
    return onlinemedia::hostScreen(*this);
}

ui::NavigationController* LMOnlineListCell::hostNavigationController() const
{
    return onlinemedia::hostNavigation(*this);
}

void LMOnlineListCell::pushOnHost(const Ref<ui::ViewController>& screen)
{
    auto* navigation = hostNavigationController();
    if (screen && navigation)
        navigation->pushViewController(screen, true);
}

void LMOnlineListCell::presentOnHost(shell::AlertRequest alert)
{
    if (auto* screen = hostScreen())
        onlinemedia::presentAlert(screen, std::move(alert));
}

void LMOnlineListCell::fetchGIF(
    const std::optional<base::Url>& url, std::function<void(const std::string&, const std::optional<base::Url>&)> done)
{
    if (!url || !onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    // Weak, so a download does not keep a row alive that its list has dropped.
    auto weakSelf = base::weakSelf(this);
    onlinemedia::fetch(url, onlinemedia::Payload::Gif, [weakSelf, url, done](std::optional<std::string> data) {
        // Gate and HUD are shared beyond this row, so they are released before the test whether
        // the row still exists.
        onlinemedia::PickGate::end();
        kit::ProgressHud::dismiss();
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!data) {
            self->presentOnHost(onlinemedia::gifLoadFailedAlert());
            return;
        }
        // The locked reference holds the row until done returns.
        done(*data, url);
    });
}

void LMOnlineListCell::fetchGIFVideo(const std::optional<base::Url>& url, std::function<void(const base::Url&)> done)
{
    if (!url || !onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    auto weakSelf = base::weakSelf(this);
    // Works as fetchGIF does, but the result is a file on the device rather than bytes in memory.
    onlinemedia::downloadGifVideo(url, [weakSelf, done](std::optional<base::Url> file) {
        onlinemedia::PickGate::end();
        kit::ProgressHud::dismiss();
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!file) {
            self->presentOnHost(onlinemedia::gifLoadFailedAlert());
            return;
        }
        done(*file);
    });
}
