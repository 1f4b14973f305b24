/*
 * Runs one capture session behind a full-screen view and turns shutter presses into a still or a
 * movie for the delegate. Loading the view builds the controls, then creates the session, installs
 * its handlers and starts it; the first frame to arrive replaces the status text and makes the
 * shutter usable. The mode, the session's recording state and m_finishing together decide what the
 * shutter does, and updateControls redraws the buttons from them, so it has to run after a change
 * to any of these. Results and failures come back through callbacks that hold the screen weakly
 * and do nothing once it is gone.
 */
#include "media/screens/LMCameraVC.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "media/screens/MediaScreenViews.h"
#include "platform/av/CaptureSession.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Screen.h"

namespace {

constexpr double kBarHeight = 56;
constexpr double kShutterSize = 68;
// Holds the mode buttons and the shutter: the shutter starts 48 below the top of this strip and is
// 68 high, which leaves 24 under it.
constexpr double kControlsHeight = 140;
// In seconds. The label shows whole seconds, so four refreshes a second keep it about a quarter
// second behind at most.
constexpr double kRecordTimeInterval = 0.25;

// Drops the fraction, so 75.9 gives "01:15"; zero and negative values give "00:00". Minutes do not
// roll over into hours: 3600 gives "60:00".
std::string minutesAndSeconds(double seconds)
{
    int whole = seconds > 0 ? int(seconds) : 0;
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", whole / 60, whole % 60);
    return text;
}

} // namespace

// Opens nothing yet: m_session stays null until viewDidLoad, which is why methods that can run
// earlier check it.
LMCameraVC::LMCameraVC(av::CaptureDevice device, bool videoAllowed)
    : m_device(std::move(device))
    , m_videoAllowed(videoAllowed)
{
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

// Covers a screen that is freed without having been closed. After close or viewDidDisappear this
// is a further stop on the same session, so stop has to tolerate being repeated.
LMCameraVC::~LMCameraVC()
{
    if (m_session)
        m_session->stop();
}

std::filesystem::path LMCameraVC::makeRecordingPath()
{
    // Tells apart two paths made within the same millisecond; the time stamp tells apart those of
    // different runs, where the counter starts over.
    static std::atomic<unsigned> counter { 0 };
    auto stamp
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    return base::Paths::tmp() / ("camera_" + std::to_string(stamp) + "_" + std::to_string(++counter) + ".mp4");
}

void LMCameraVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("cameraView");
    root->setBackgroundColor(gfx::Color::black());
    setView(root);

    m_preview = ui::ImageView::create(gfx::Rect {});
    m_preview->setAccessibilityIdentifier("cameraPreview");
    m_preview->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_preview->setClipsToBounds(true);
    m_status = ui::Label::create();
    m_status->setAccessibilityIdentifier("lblCameraStatus");
    m_status->setText("Starting the camera...");
    m_status->setTextColor(ui::DynamicColor(gfx::Color::white()));
    m_status->setTextAlignment(text::TextAlignment::Center);
    m_status->setFont(text::Font::systemFont(15));
    m_recordTime = ui::Label::create();
    m_recordTime->setAccessibilityIdentifier("lblRecordTime");
    m_recordTime->setTextColor(ui::DynamicColor(gfx::Color::white()));
    m_recordTime->setTextAlignment(text::TextAlignment::Center);
    m_recordTime->setFont(text::Font::boldSystemFont(17));

    // The screen owns the buttons and they own their actions, so a strong reference here would be
    // a cycle that keeps the screen alive.
    auto weak = base::weakSelf(this);
    auto action = [weak](auto call) {
        return [weak, call](ui::Control&) {
            if (auto self = weak.lock())
                call(*self);
        };
    };
    m_cancel = media_screens::makeWhiteTextButton("btnCameraCancel", "Cancel");
    m_cancel->addAction(action([](LMCameraVC& self) { self.onCancel(); }), ui::ControlEvent::TouchUpInside);
    m_shutter = ui::Button::create(ui::ButtonType::Custom);
    m_shutter->setAccessibilityIdentifier("btnShutter");
    m_shutter->setAccessibilityLabel("Take Photo");
    m_shutter->layer().setCornerRadius(kShutterSize / 2);
    m_shutter->layer().setBorderWidth(5);
    m_shutter->layer().setBorderColor(gfx::Color::white());
    m_shutter->addAction(action([](LMCameraVC& self) { self.onShutter(); }), ui::ControlEvent::TouchUpInside);
    m_photoMode = media_screens::makeWhiteTextButton("btnCameraPhoto", "Photo");
    m_photoMode->addAction(
        action([](LMCameraVC& self) { self.setMode(Mode::Photo); }), ui::ControlEvent::TouchUpInside);
    m_videoMode = media_screens::makeWhiteTextButton("btnCameraVideo", "Video");
    m_videoMode->addAction(
        action([](LMCameraVC& self) { self.setMode(Mode::Video); }), ui::ControlEvent::TouchUpInside);
    // The casts give the list a single element type. Frames are not set here but in
    // viewDidLayoutSubviews, once the real size is known.
    for (Ref<ui::View> view :
        { Ref<ui::View>(m_preview), Ref<ui::View>(m_status), Ref<ui::View>(m_recordTime), Ref<ui::View>(m_cancel),
            Ref<ui::View>(m_shutter), Ref<ui::View>(m_photoMode), Ref<ui::View>(m_videoMode) })
        root->addSubview(view);
}

void LMCameraVC::viewDidLoad()
{
    // There is no session yet, so this first pass leaves the shutter dimmed and disabled.
    updateControls();
    m_session = av::CaptureSession::create(m_device);
    auto weak = base::weakSelf(this);
    // The observer and the interruption handler are installed before start, so that no early frame
    // or failure is missed.
    m_session->setFrameObserver([weak](const Ref<gfx::Image>& image) {
        if (auto self = weak.lock()) {
            // A status label still showing marks the first frame. The controls are refreshed just
            // that once, because the shutter depends on the session having a current image; later
            // frames merely replace the picture.
            if (!self->m_status->isHidden()) {
                self->m_status->setHidden(true);
                self->updateControls();
            }
            self->m_preview->setImage(image);
        }
    });
    m_session->setInterruptionHandler([weak](const base::Error& error) {
        if (auto self = weak.lock())
            self->cameraDidStop(error);
    });
    m_session->start([weak](base::Expected<void> opened) {
        if (auto self = weak.lock())
            self->cameraDidOpen(opened);
    });
}

void LMCameraVC::viewDidLayoutSubviews()
{
    auto size = view().bounds().size;
    // On a 390 by 844 view this is 704: the preview runs from 56 to 704, the status line is
    // centred in it at 360, and the shutter sits at x 161, y 752. The mode buttons end and begin
    // 10 to either side of the middle.
    double controlsTop = size.height - kControlsHeight;
    m_cancel->setFrame({ 8, 0, 88, kBarHeight });
    m_recordTime->setFrame({ (size.width - 120) / 2, 0, 120, kBarHeight });
    m_preview->setFrame({ 0, kBarHeight, size.width, controlsTop - kBarHeight });
    m_status->setFrame({ 16, kBarHeight + (controlsTop - kBarHeight) / 2 - 20, size.width - 32, 40 });
    m_photoMode->setFrame({ size.width / 2 - 100, controlsTop + 4, 90, 32 });
    m_videoMode->setFrame({ size.width / 2 + 10, controlsTop + 4, 90, 32 });
    m_shutter->setFrame({ (size.width - kShutterSize) / 2, controlsTop + 48, kShutterSize, kShutterSize });
}

void LMCameraVC::viewDidDisappear(bool)
{
    // Gone for good once dismissed: the device is let go at once, not when the screen is freed.
    if (!presentingViewController() && m_session)
        m_session->stop();
}

bool LMCameraVC::isRecording() const
{
    return m_session && m_session->isRecording();
}

void LMCameraVC::setMode(Mode mode)
{
    if (mode == Mode::Video && !m_videoAllowed)
        return;
    // onShutter reads m_mode at each press, so a switch to Photo during a recording would make the
    // next press take a still instead of stopping the movie.
    if (isRecording() || m_finishing)
        return;
    m_mode = mode;
    updateControls();
}

void LMCameraVC::updateControls()
{
    // setMode can be called before the view exists, when the buttons are still null. The mode is
    // kept and shown by the call in viewDidLoad.
    if (!isViewLoaded())
        return;
    bool recording = isRecording();
    m_photoMode->setHidden(!m_videoAllowed || recording);
    m_videoMode->setHidden(!m_videoAllowed || recording);
    auto selected = ui::DynamicColor(gfx::Color(1.0, 0.8, 0.0));
    auto plain = ui::DynamicColor(gfx::Color::white());
    m_photoMode->setTitleColor(m_mode == Mode::Photo ? selected : plain);
    m_videoMode->setTitleColor(m_mode == Mode::Video ? selected : plain);
    // White for a still, red for a movie; a recording shows as a darker red until it stops.
    gfx::Color fill = m_mode == Mode::Photo ? gfx::Color::white()
        : recording                         ? gfx::Color(0.59, 0.08, 0.08)
                                            : gfx::Color(0.9, 0.16, 0.16);
    m_shutter->setBackgroundColor(fill);
    m_shutter->setAccessibilityLabel(
        m_mode == Mode::Photo ? "Take Photo" : (recording ? "Stop Recording" : "Record Video"));
    // A running recording does not clear this, since the same button has to stop it; finishing one
    // does.
    bool ready = m_session && m_session->currentImage() && !m_finishing;
    m_shutter->setEnabled(ready);
    m_shutter->setAlpha(ready ? 1.0 : 0.4);
    m_recordTime->setHidden(!recording);
}

void LMCameraVC::updateRecordingTime()
{
    // The time is read from the session rather than counted in ticks, so a late or skipped tick
    // adds no error.
    if (m_session)
        m_recordTime->setText(minutesAndSeconds(m_session->recordedSeconds()));
}

void LMCameraVC::onShutter()
{
    if (!m_session || m_finishing)
        return;
    if (m_mode == Mode::Photo) {
        // The still is the session's current frame, not a separate capture. The screen stays open,
        // as dismissing it is up to the delegate.
        auto image = m_session->currentImage();
        if (image && m_delegate)
            m_delegate->cameraDidTakePhoto(*this, image);
        return;
    }
    auto weak = base::weakSelf(this);
    if (!m_session->isRecording()) {
        auto started = m_session->startRecording(makeRecordingPath());
        // Nothing has changed at this point, so the alert has no follow-up and the user may try
        // again.
        if (!started.hasValue()) {
            base::log("LMCameraVC: ", started.error().toString());
            showAlert("Cannot record video now.", started.error().message, {});
            return;
        }
        // Sets the label before updateControls reveals it; otherwise it would show the previous
        // recording's time, or nothing, until the first tick.
        updateRecordingTime();
        m_recordTimer.start(kRecordTimeInterval, base::Timer::Repeats::Yes, [weak] {
            if (auto self = weak.lock())
                self->updateRecordingTime();
        });
        updateControls();
        return;
    }
    // Set before updateControls so that the shutter is disabled at once. Until recordingDidFinish
    // clears it, further presses and mode changes are ignored.
    m_finishing = true;
    m_recordTimer.stop();
    updateControls();
    m_session->stopRecording([weak](base::Expected<std::filesystem::path> movie) {
        if (auto self = weak.lock())
            self->recordingDidFinish(movie, false);
    });
}

void LMCameraVC::recordingDidFinish(const base::Expected<std::filesystem::path>& movie, bool interrupted)
{
    m_finishing = false;
    updateControls();
    auto weak = base::weakSelf(this);
    // Keeps its own copy of the result, because after an interruption it runs when OK is pressed,
    // long after the reference passed in has ended.
    auto deliver = [weak, movie] {
        auto self = weak.lock();
        if (self && movie.hasValue() && self->m_delegate)
            self->m_delegate->cameraDidRecordMovie(*self, movie.value());
    };
    if (interrupted) {
        if (movie.hasValue())
            showAlert("The camera stopped working.", "The video recorded until then is kept.", deliver);
        else
            showAlert("The camera stopped working.", movie.error().message, [weak] {
                if (auto self = weak.lock())
                    self->close();
            });
        return;
    }
    // The camera itself still works here, so the screen stays open for another attempt.
    if (!movie.hasValue()) {
        base::log("LMCameraVC: the recording cannot be kept: ", movie.error().toString());
        showAlert("Cannot record video now.", movie.error().message, {});
        return;
    }
    deliver();
}

void LMCameraVC::cameraDidOpen(const base::Expected<void>& opened)
{
    // Success needs no work here: the first frame hides the status text and enables the shutter.
    if (opened.hasValue())
        return;
    base::log("LMCameraVC: ", opened.error().toString());
    m_status->setText("The camera cannot be opened.");
    auto weak = base::weakSelf(this);
    showAlert("The camera cannot be opened.", opened.error().message, [weak] {
        if (auto self = weak.lock())
            self->close();
    });
}

void LMCameraVC::cameraDidStop(const base::Error& error)
{
    base::log("LMCameraVC: ", error.toString());
    m_recordTimer.stop();
    m_shutter->setEnabled(false);
    m_shutter->setAlpha(0.4);
    auto weak = base::weakSelf(this);
    // A recording in progress was finished by the session; it is handed on after the alert.
    m_finishing = true;
    // Asked whether or not a recording was running; a result without a movie leads to the plain
    // alert below. The error is captured by value because the callback may run after this method
    // has returned.
    m_session->stopRecording([weak, error](base::Expected<std::filesystem::path> movie) {
        auto self = weak.lock();
        if (!self)
            return;
        if (movie.hasValue()) {
            self->recordingDidFinish(movie, true);
            return;
        }
        // This path does not go through recordingDidFinish, which otherwise clears the flag.
        self->m_finishing = false;
        // Nothing was being recorded: only the camera is gone.
        self->showAlert("The camera stopped working.", error.message, [weak] {
            if (auto self = weak.lock())
                self->close();
        });
    });
}

// `then` runs when OK is pressed; an empty one leaves the camera screen open.
void LMCameraVC::showAlert(const std::string& title, const std::string& message, std::function<void()> then)
{
    auto alert = ui::AlertController::create(title, message);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default, [then](ui::AlertAction&) {
        if (then)
            then();
    }));
    present(alert, true);
}

void LMCameraVC::showFailure(const std::string& title, const std::string& message)
{
    auto weak = base::weakSelf(this);
    showAlert(title, message, [weak] {
        if (auto self = weak.lock())
            self->close();
    });
}

void LMCameraVC::onCancel()
{
    // Neither stopRecording nor the delegate is called on this path, so a recording in progress is
    // not handed on.
    m_recordTimer.stop();
    close();
}

void LMCameraVC::close()
{
    // Stopping before the dismissal releases the camera without waiting for the animation to end.
    if (m_session)
        m_session->stop();
    dismiss(true);
}
