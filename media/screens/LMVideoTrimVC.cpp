/*
 * Plays a picked video in a loop over a chosen range and exports that range to a new file. The
 * presenter's inputs must come in first, since viewDidAppear opens the video, hands it to the
 * trimmer and builds the player. From then on a repeating timer, the trimmer's delegate calls and
 * the end-of-item notification keep the preview inside the selection, while isPlayingMode
 * remembers whether playback resumes after a drag. Done starts an asynchronous export whose result
 * comes back on the main queue; the delegate gets the file once the screen is dismissed.
 */
#include "media/screens/LMVideoTrimVC.h"

#include <memory>
#include <string>
#include <system_error>

#include "media/screens/MediaScreenViews.h"
#include "platform/av/Asset.h"
#include "platform/av/ExportSession.h"
#include "platform/av/Player.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/TimeRange.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/kit/PlayerLayer.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerState.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"

namespace {

constexpr double kBarHeight = 56;
constexpr double kTrimmerHeight = 56;
constexpr double kMargin = 16;

// The trim file made last; removed when the next trim starts.
std::optional<std::filesystem::path>& previousTrim()
{
    // One slot for the whole process, not per screen, so a new trim screen can still remove the
    // file an earlier one made.
    static std::optional<std::filesystem::path> path;
    return path;
}

} // namespace

LMVideoTrimVC::LMVideoTrimVC() = default;

// The notification center and the trimmer were given ways to reach this screen, so both are cut
// here; the trimmer view may be held elsewhere and outlive it.
LMVideoTrimVC::~LMVideoTrimVC()
{
    if (m_endObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_endObserver);
    if (trimmerView)
        trimmerView->setDelegate(nullptr);
    if (player)
        player->pause();
}

void LMVideoTrimVC::applyVideoTrimInputs(const shell::LMVideoTrimInputs& inputs)
{
    editVideoURL = inputs.editVideoURL;
    delegate = inputs.delegate;
}

void LMVideoTrimVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("videoTrimView");
    root->setBackgroundColor(gfx::Color::black());
    setView(root);

    auto weak = base::weakSelf(this);
    // Turns a member function into a button handler. The handler holds the screen weakly: the
    // screen owns the buttons, so a strong reference would form a cycle and neither would be
    // freed.
    auto action = [weak](void (LMVideoTrimVC::*call)()) {
        return [weak, call](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*call)();
        };
    };
    btnCancel = media_screens::makeWhiteTextButton("btnCancel", "Cancel");
    btnCancel->addAction(action(&LMVideoTrimVC::onCancel), ui::ControlEvent::TouchUpInside);
    setEscapeButton(btnCancel);
    btnDone = media_screens::makeWhiteTextButton("btnDone", "Done");
    btnDone->addAction(action(&LMVideoTrimVC::onDone), ui::ControlEvent::TouchUpInside);
    btnDone->setKeyEquivalents({ ui::Key::Return });
    btnPlay = media_screens::makeWhiteTextButton("btnPlay", "Play");
    // Both titles are set up front; onPlay only flips the selected state to switch between them.
    btnPlay->setTitle(std::string("Pause"), ui::ControlState::Selected);
    btnPlay->addAction(action(&LMVideoTrimVC::onPlay), ui::ControlEvent::TouchUpInside);
    playerView = ui::View::create();
    playerView->setAccessibilityIdentifier("playerView");
    trimmerView = kit::VideoTrimmerView::create();
    trimmerView->setAccessibilityIdentifier("trimmerView");
    // The casts give every element the same type, which the braced list needs for `auto` to be
    // deduced.
    for (auto view : { std::static_pointer_cast<ui::View>(playerView), std::static_pointer_cast<ui::View>(btnCancel),
             std::static_pointer_cast<ui::View>(btnDone), std::static_pointer_cast<ui::View>(btnPlay),
             std::static_pointer_cast<ui::View>(trimmerView) })
        root->addSubview(view);
}

void LMVideoTrimVC::viewDidLayoutSubviews()
{
    auto size = view().bounds().size;
    btnCancel->setFrame({ kMargin, 0, 80, kBarHeight });
    btnDone->setFrame({ size.width - kMargin - 80, 0, 80, kBarHeight });
    // The rows are stacked from the bottom up and the player takes what is left. With a height of
    // 800, bottom is 784, the trimmer starts at 728 and Play at 672; the player starts at 56 and
    // is 784 - 56 - 112 = 616 high, so it ends at 672, where Play begins.
    double bottom = size.height - kMargin;
    trimmerView->setFrame({ kMargin, bottom - kTrimmerHeight, size.width - 2 * kMargin, kTrimmerHeight });
    btnPlay->setFrame({ (size.width - 80) / 2, bottom - kTrimmerHeight - kBarHeight, 80, kBarHeight });
    playerView->setFrame({ 0, kBarHeight, size.width, bottom - kTrimmerHeight - 2 * kBarHeight });
    // The player layer does not follow its view's size by itself, so it is fitted again on each
    // layout pass. Before setupPlayer has run there may be no layer to fit.
    for (auto& layer : playerView->layer().sublayers())
        layer->setFrame({ 0, 0, playerView->frame().size.width, playerView->frame().size.height });
}

void LMVideoTrimVC::viewDidLoad()
{
    trimmerView->setHandleColor(gfx::Color::white());
    trimmerView->setMainColor(gfx::Color::darkGray());
    trimmerView->setMinDuration(1.0);
}

void LMVideoTrimVC::viewDidAppear(bool)
{
    // Without a video, or with one that cannot be opened, no player is made here, which is why the
    // other methods check `player` before using it.
    if (!editVideoURL)
        return;
    auto asset = av::Asset::open(editVideoURL->path());
    if (!asset.hasValue()) {
        base::log("LMVideoTrimVC: the video cannot be opened: ", asset.error().toString());
        return;
    }
    // The whole length of the clip is allowed as a selection, so the trimmer sets no upper limit
    // of its own.
    trimmerView->setMaxDuration(asset.value()->duration().seconds());
    trimmerView->setAsset(asset.value());
    trimmerView->setDelegate(this);
    setupPlayer(asset.value());
}

void LMVideoTrimVC::setupPlayer(const Ref<av::Asset>& asset)
{
    mPlayerItem = av::PlayerItem::create(asset);
    player = av::Player::create(mPlayerItem);
    // Setup can run again when the screen reappears; dropping the earlier observer first keeps one
    // end of playback from being handled twice.
    if (m_endObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_endObserver);
    auto weak = base::weakSelf(this);
    m_endObserver = base::NotificationCenter::defaultCenter().addObserver(
        av::kPlayerItemDidPlayToEndTimeNotification, [weak](const base::Notification& note) {
            auto self = weak.lock();
            // The observer is not tied to one item, so the end of another player's item arrives
            // here too. The pointer form of any_cast gives null instead of throwing when the
            // object has another type, and the comparison lets through just the item now being
            // previewed.
            auto* item = std::any_cast<Ref<av::PlayerItem>>(&note.object);
            if (self && item && *item == self->mPlayerItem)
                self->playerItemDidReachEnd();
        });
    auto layer = kit::PlayerLayer::create(player);
    // The trim screen is dark in either appearance (white controls on black), so the player area takes the
    // colour's dark face: its light face is a pale grey that would frame the video in light.
    layer->setBackgroundColor(shell::NamedColors::app_black().value_or(gfx::Color::black()).dark);
    layer->setFrame({ 0, 0, playerView->frame().size.width, playerView->frame().size.height });
    layer->setContentsGravity(ui::ContentsGravity::ResizeAspect);
    // Clears the layer of an earlier setup, so the view shows only the new player's picture.
    while (!playerView->layer().sublayers().empty())
        playerView->layer().sublayers().back()->removeFromSuperlayer();
    playerView->layer().addSublayer(layer);
}

// Starts the repeating check that loops the preview. The interval is 0.1 s, so playback can run
// past the selected end by about that much before it is caught. m_timerRunning is kept in step
// here and in stopTimer.
void LMVideoTrimVC::restartTimer()
{
    auto weak = base::weakSelf(this);
    m_timer.start(kPlaybackCheckInterval, base::Timer::Repeats::Yes, [weak] {
        if (auto self = weak.lock())
            self->onPlaybackTimeChecker();
    });
    m_timerRunning = true;
}

void LMVideoTrimVC::stopTimer()
{
    m_timer.stop();
    m_timerRunning = false;
}

void LMVideoTrimVC::onPlay()
{
    if (!player)
        return;
    // A player that has an error counts as not playing even if its rate is not zero.
    bool playing = player->rate() != 0 && !player->error();
    if (playing) {
        player->pause();
        stopTimer();
    } else {
        player->play();
        restartTimer();
    }
    // The state is read back from the player rather than assumed from the branch above, so the
    // button shows what the player really does.
    isPlayingMode = player->rate() != 0 && !player->error();
    btnPlay->setSelected(isPlayingMode);
}

// Runs on each tick: moves the trimmer's position bar to the playback time and jumps back once the
// end is reached. With a selection from 2.0 to 5.0 s, a tick at 5.04 s sends both player and bar
// to 2.0 s, and playback goes on from there.
void LMVideoTrimVC::onPlaybackTimeChecker()
{
    auto start = trimmerView->startTime();
    auto end = trimmerView->endTime();
    if (!start || !end || !player)
        return;
    auto now = player->currentTime();
    trimmerView->seek(now);
    if (now.seconds() >= end->seconds()) {
        player->seek(*start);
        trimmerView->seek(*start);
    }
}

// Covers a selection that reaches the end of the clip: the item can finish between two ticks,
// before the time check sees it. The player has then stopped, so it is sent back to the start and,
// if the user had it playing, started again.
void LMVideoTrimVC::playerItemDidReachEnd()
{
    if (auto start = trimmerView->startTime())
        player->seek(*start);
    if (isPlayingMode && player->rate() == 0)
        player->play();
}

void LMVideoTrimVC::trimmerPositionBarMoving(kit::VideoTrimmerView&, av::Time time)
{
    // The timer goes first, since its ticks would move the position bar to the player's time while
    // the user is dragging it. isPlayingMode is left alone, so that trimmerDidStopMoving knows
    // whether to resume.
    stopTimer();
    if (!player)
        return;
    player->pause();
    player->seek(time);
}

void LMVideoTrimVC::trimmerDidStopMoving(kit::VideoTrimmerView&, av::Time time)
{
    if (player)
        player->seek(time);
    // Resumes only what the drag had interrupted; a preview paused by the user stays paused at the
    // new position.
    if (isPlayingMode && player) {
        player->play();
        restartTimer();
    }
}

void LMVideoTrimVC::onCancel()
{
    if (player)
        player->pause();
    // With the player gone, onPlay and the time check return early if they are still called while
    // the screen is being dismissed.
    player = nullptr;
    stopTimer();
    dismiss(true);
}

void LMVideoTrimVC::onDone()
{
    if (player)
        player->pause();
    auto start = trimmerView->startTime();
    auto end = trimmerView->endTime();
    // Either end may be absent, for instance when no video was loaded; there is then no range to
    // export and the user gets the alert.
    if (!start || !end) {
        showFailureAlert();
        return;
    }
    exportRange(*start, *end);
}

std::filesystem::path LMVideoTrimVC::makeOutputPath()
{
    return shell::AppData::newTrimmedVideoPath();
}

void LMVideoTrimVC::exportRange(av::Time start, av::Time end)
{
    if (!editVideoURL)
        return;
    // The trim handed on before is done with once a new one starts.
    if (auto& previous = previousTrim()) {
        // The error_code overload does not throw, so a file that was already moved or deleted does
        // not stop the new trim.
        std::error_code ignored;
        std::filesystem::remove(*previous, ignored);
        previous.reset();
    }
    auto output = makeOutputPath();
    std::error_code ignored;
    std::filesystem::create_directories(output.parent_path(), ignored);
    auto asset = av::Asset::open(editVideoURL->path());
    if (!asset.hasValue())
        return;
    auto session = av::ExportSession::create(asset.value(), av::ExportSession::Preset::HighestQuality);
    if (!session)
        return;
    session->setOutputUrl(output);
    session->setTimeRange(av::TimeRange::fromStartToEnd(start, end));
    // A long clip takes a while: the export says what it does and how far it is, and its Cancel stops it and
    // leaves the screen as it was. The screen's own buttons wait meanwhile (the cover takes no keys).
    setExporting(true);
    kit::ProgressHud::showProgress(0, kExportStatus);
    // Shared by the Cancel handler and the completion, both of which outlive this call. The
    // completion reads it on the main queue, so a plain bool is enough.
    auto cancelled = std::make_shared<bool>(false);
    auto weak = base::weakSelf(this);
    m_exportCancelOffer = kit::ProgressHud::offerCancel([weak, session, cancelled] {
        *cancelled = true;
        session->cancelExport();
        kit::ProgressHud::dismiss();
        if (auto self = weak.lock())
            self->setExporting(false);
    });
    m_exportProgressTimer.start(kExportProgressInterval, base::Timer::Repeats::Yes, [session] {
        // The status check keeps a tick before the start or after the end of the export from
        // putting the progress display up again.
        if (session->status() == av::ExportSession::Status::Exporting)
            kit::ProgressHud::showProgress(session->progress(), kExportStatus);
    });
    session->exportAsynchronously([weak, session, output, cancelled] {
        // Hops to the main queue before touching the screen, its controls or the progress display.
        base::DispatchQueue::main().async([weak, session, output, cancelled] {
            auto self = weak.lock();
            // Cancelled: the HUD went with the tap, and a clip finished meanwhile is not wanted.
            if (*cancelled) {
                std::error_code ignored;
                std::filesystem::remove(output, ignored);
                return;
            }
            kit::ProgressHud::dismiss();
            if (self)
                self->setExporting(false);
            switch (session->status()) {
            case av::ExportSession::Status::Completed: {
                // Recorded even if the screen is gone by now, so the next trim still removes this
                // file.
                previousTrim() = output;
                if (!self)
                    return;
                self->stopTimer();
                // The picker's copy it was cut from is done with: the clip goes on in its place.
                if (self->editVideoURL && self->editVideoURL->path() == shell::AppData::tempVideoPath()) {
                    std::error_code ignored;
                    std::filesystem::remove(shell::AppData::tempVideoPath(), ignored);
                }
                // The delegate is copied out because the callback runs after the dismissal, when
                // this screen may no longer exist. It stays weak, so a receiver that has gone away
                // is skipped.
                WeakRef<shell::LMVideoTrimVCDelegate> receiver = self->delegate;
                self->dismiss(true, [receiver, output] {
                    if (auto target = receiver.lock())
                        target->didFinishTrimmingVideo(base::Url::fileUrl(output));
                });
                return;
            }
            case av::ExportSession::Status::Failed:
                base::log("failed ", session->error() ? session->error()->toString() : std::string());
                break;
            // A cancel from the progress display has already returned above, so this is a
            // cancellation from elsewhere; it ends in the alert, like a failure.
            case av::ExportSession::Status::Cancelled:
                base::log("cancelled ", session->error() ? session->error()->toString() : std::string());
                break;
            default:
                break;
            }
            if (self)
                self->showFailureAlert();
        });
    });
}

void LMVideoTrimVC::setExporting(bool exporting)
{
    btnDone->setEnabled(!exporting);
    btnCancel->setEnabled(!exporting);
    // Only the end of an export clears the timer and the Cancel offer; exportRange sets up both
    // after it has switched the buttons off.
    if (!exporting) {
        m_exportProgressTimer.stop();
        m_exportCancelOffer.reset();
    }
}

void LMVideoTrimVC::showFailureAlert()
{
    auto alert = ui::AlertController::create(std::string(kFailureTitle), std::nullopt);
    alert->addAction(ui::AlertAction::create("OK"));
    present(alert, true);
}
