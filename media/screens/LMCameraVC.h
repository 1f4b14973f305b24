#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "media/screens/LMCameraVCDelegate.h"
#include "platform/av/CaptureDevice.h"
#include "platform/base/Expected.h"
#include "platform/base/Timer.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/screens/ViewController.h"

namespace av {
class CaptureSession;
}
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The camera: a live preview, a shutter that takes the picture on screen, and, where movies are allowed, a
// Photo / Video switch whose shutter starts and stops a recording. It hands what it took to its owner, who
// dismisses it; Cancel closes it without a result. A camera that cannot be opened, or that stops working,
// is said in an alert; a recording cut short by the camera is kept and handed on after the alert. Main
// thread only.
class LMCameraVC final : public ui::ViewController {
public:
    enum class Mode {
        Photo,
        Video,
    };

    LMCameraVC(av::CaptureDevice, bool videoAllowed);
    ~LMCameraVC() override;

    // Who receives the still or the recording; none: what was taken goes nowhere. Not owned: the delegate
    // outlives the screen (the shared picker lives for the run).
    void setDelegate(LMCameraVCDelegate* delegate) { m_delegate = delegate; }

    bool videoAllowed() const { return m_videoAllowed; }
    Mode mode() const { return m_mode; }
    void setMode(Mode);
    const Ref<av::CaptureSession>& session() const { return m_session; }
    bool isRecording() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

    // An alert whose OK closes the camera without a result.
    void showFailure(const std::string& title, const std::string& message);

    void onShutter();
    void onCancel();

    // Where the next recording is written: a new name each time.
    static std::filesystem::path makeRecordingPath();

private:
    void cameraDidOpen(const base::Expected<void>&);
    void cameraDidStop(const base::Error&);
    void recordingDidFinish(const base::Expected<std::filesystem::path>&, bool interrupted);
    void showAlert(const std::string& title, const std::string& message, std::function<void()> then);
    void updateControls();
    void updateRecordingTime();
    void close();

    LMCameraVCDelegate* m_delegate { nullptr };
    av::CaptureDevice m_device;
    bool m_videoAllowed;
    Mode m_mode { Mode::Photo };
    Ref<av::CaptureSession> m_session;
    Ref<ui::ImageView> m_preview;
    Ref<ui::Label> m_status;
    Ref<ui::Label> m_recordTime;
    Ref<ui::Button> m_cancel;
    Ref<ui::Button> m_shutter;
    Ref<ui::Button> m_photoMode;
    Ref<ui::Button> m_videoMode;
    // Set while a recording is being finished, so the shutter waits for it.
    bool m_finishing { false };
    base::Timer m_recordTimer;
};
