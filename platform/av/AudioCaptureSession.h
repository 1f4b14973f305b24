#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/av/AudioBuffer.h"
#include "platform/av/AudioCaptureDevice.h"
#include "platform/av/detail/DeviceReading.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"

namespace av {

// A sound input being read: the device is opened when the session is made (so a machine without sound says so
// at once) and read on a thread of its own while the session runs, each run of samples handed over there as
// interleaved float PCM at the device's rate, in at most two channels. A buffer's time is where its first
// sample lies on the app's clock. A generated sound keeps that clock, the main loop's, as a generated picture
// does: each buffer waits for its time, so a headless script's two seconds of waiting give two seconds of
// sound on any machine, and from the moment a buffer is due until it has been handed over the session counts
// as outside work. A device keeps the world's clock. Lives on the main thread, which needs a RunLoop installed.
class AudioCaptureSession {
public:
    using Handler = std::function<void(const AudioBuffer&)>;
    struct Input;

    // The first of the inputs that opens, or why none did (NotFound for an empty list).
    static base::Expected<Ref<AudioCaptureSession>> open(const std::vector<AudioCaptureDevice>&);

    AudioCaptureSession(base::PassKey<AudioCaptureSession>, AudioCaptureDevice, std::unique_ptr<Input>);
    // Stops reading and closes the device.
    ~AudioCaptureSession();
    AudioCaptureSession(const AudioCaptureSession&) = delete;
    AudioCaptureSession& operator=(const AudioCaptureSession&) = delete;

    const AudioCaptureDevice& device() const { return m_device; }
    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }

    // Reads the input, handing every buffer to `handler` on the reading thread; the device is opened again
    // when an earlier run closed it. A device that stops delivering ends the run with a message.
    void start(Handler handler);
    // Closes the device; no buffer read after this is handed over (one being handed over as it is called may
    // still arrive). Never waits for the reading thread, which may be inside a slow read.
    void stop();
    bool isRunning() const { return m_reading.isRunning(); }

private:
    AudioCaptureDevice m_device;
    std::unique_ptr<Input> m_input;
    int m_sampleRate { 0 };
    int m_channelCount { 0 };
    detail::DeviceReading m_reading;
};

} // namespace av
