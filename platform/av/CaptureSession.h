#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/av/AudioCaptureDevice.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/detail/DeviceReading.h"
#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/base/OutsideWork.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"

namespace av {

class AudioCaptureSession;

// A running camera: the device is opened and read on a thread of its own, its newest picture is shown on the
// main thread (older ones are dropped when the main thread is busy), and while recording every picture goes
// into an MPEG-4 movie, with the sound of the first sound input that opens as its AAC track (without one the
// movie has no sound). The sound is laid from the recording's first picture on. When the device stops delivering
// (unplugged, failing, a source that ends) a recording in progress is finished with what it holds, so nothing recorded
// is lost. A source that is not live (the test picture) keeps the app's clock, the main loop's: each picture waits for
// its time on that clock, so a recording made while a headless script waits two seconds holds two seconds of pictures,
// whatever the speed of the machine. Until the first picture is shown (or the device fails), from the start of a
// recording until its first picture is recorded, and from the moment a generated picture is due until it has been
// handed over, the session counts as outside work, so settling the app waits for the picture a person would wait for.
// Only a device that passes CaptureDevice::check is opened. Lives on the main thread, which needs a RunLoop installed.
class CaptureSession {
public:
    using OpeningObservers = base::Installed<std::function<void()>, std::mutex>;
    using SoundInputLookup = std::function<std::vector<AudioCaptureDevice>()>;

    static Ref<CaptureSession> create(CaptureDevice);
    // For tests: runs on the device's thread just before the device is opened, while the registration lives.
    [[nodiscard]] static OpeningObservers::Registration installOpeningObserverForTesting(std::function<void()>);

    CaptureSession(base::PassKey<CaptureSession>, CaptureDevice);
    // Closes the device; a recording in progress is abandoned and its file removed.
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    const CaptureDevice& device() const { return m_device; }

    // Opens the device; `opened` runs on the main thread once, with why the camera cannot be used when it
    // cannot. Frames follow.
    void start(std::function<void(base::Expected<void>)> opened);
    // Closes the device; a recording in progress is abandoned. Never waits for the device's thread, which may
    // be inside a slow open: it ends on its own, joined off the main thread, and nothing of it reaches this
    // session any more.
    void stop();

    // The newest picture, upright and opaque; null before the first.
    const Ref<gfx::Image>& currentImage() const { return m_currentImage; }
    // The device's picture size, once opened.
    gfx::IntSize frameSize() const;
    // Called on the main thread for every picture shown.
    void setFrameObserver(std::function<void(const Ref<gfx::Image>&)> observer)
    {
        m_frameObserver = std::move(observer);
    }
    // Called on the main thread when an opened device stops delivering; a recording in progress has been
    // finished by then and stopRecording hands it over.
    void setInterruptionHandler(std::function<void(const base::Error&)> handler)
    {
        m_interruptionHandler = std::move(handler);
    }

    // The sound inputs a recording tries, in order: AudioCaptureDevice::defaultDevices unless set.
    void setSoundInputsForTesting(SoundInputLookup inputs) { m_soundInputs = std::move(inputs); }

    // Records the pictures from the next one on into a new movie at `path` (it must not exist yet), with sound
    // when a sound input opens.
    base::Expected<void> startRecording(const std::filesystem::path&);
    bool isRecording() const;
    // Seconds of movie recorded so far.
    double recordedSeconds() const;
    // Finishes the recording; `completion` runs on the main thread with the movie, or why there is none (no
    // picture was recorded, or writing failed; nothing is left at the path then).
    void stopRecording(std::function<void(base::Expected<std::filesystem::path>)> completion);

private:
    struct Shared;
    void didOpen(base::Expected<void>);
    void showNewestFrame();
    void didInterrupt(const base::Error&);
    void stopSound();

    CaptureDevice m_device;
    std::shared_ptr<Shared> m_shared;
    detail::DeviceReading m_reading;
    std::function<void(base::Expected<void>)> m_opened;
    Ref<gfx::Image> m_currentImage;
    std::function<void(const Ref<gfx::Image>&)> m_frameObserver;
    std::function<void(const base::Error&)> m_interruptionHandler;
    SoundInputLookup m_soundInputs { &AudioCaptureDevice::defaultDevices };
    // The sound of the recording in progress.
    Ref<AudioCaptureSession> m_sound;
    std::optional<base::OutsideWork::Token> m_awaitingFirstPicture;
};

} // namespace av
