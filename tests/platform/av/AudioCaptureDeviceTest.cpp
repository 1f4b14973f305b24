#include "platform/av/AudioCaptureDevice.h"

#include <gtest/gtest.h>

namespace {

using av::AudioCaptureDevice;

// A sound input is the sound server's or a card's, or a generated test sound drawn from numbers alone: nothing that
// reads or writes a file, chains filters or reaches the network.
TEST(AudioCaptureDeviceTest, OnlySoundInputsAndGeneratedSoundsMayBeOpened)
{
    struct Case {
        AudioCaptureDevice device;
        bool allowed;
    };
    const Case cases[] = {
        { { "pulse", "default" }, true },
        { { "pulse", "alsa_input.pci-0000_00_1f.3.analog-stereo" }, true },
        { { "alsa", "default" }, true },
        { { "alsa", "hw:1,0" }, true },
        { { "lavfi", "sine" }, true },
        { { "lavfi", "sine=frequency=440:sample_rate=48000:duration=2.5" }, true },
        { { "lavfi", "anullsrc=channel_layout=stereo:r=44100" }, true },
        // Files, plug-ins that write them, filter chains.
        { { "alsa", "file:/tmp/sound.raw" }, false },
        { { "alsa", "file:sound" }, false },
        { { "alsa", "tee:default" }, false },
        { { "pulse", "" }, false },
        { { "pulse", "source name" }, false },
        { { "lavfi", "amovie=/etc/passwd" }, false },
        { { "lavfi", "sine,volume=2" }, false },
        { { "lavfi", "sine=frequency=440:filename=x" }, false },
        { { "lavfi", "anullsrc=channel_layout='stereo:r=1'" }, false },
        // Out of bounds or not as written here.
        { { "lavfi", "sine=sample_rate=1000000" }, false },
        { { "lavfi", "sine=frequency=high" }, false },
        { { "lavfi", "sine=frequency" }, false },
        { { "lavfi", "" }, false },
        { { "v4l2", "/dev/video0" }, false },
        { { "oss", "/dev/dsp" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.format + ":" + c.device.name);
        EXPECT_EQ(c.device.check().hasValue(), c.allowed);
        EXPECT_EQ(AudioCaptureDevice::fromSetting(c.device.format + ":" + c.device.name).has_value(), c.allowed);
    }
}

TEST(AudioCaptureDeviceTest, TheSettingNamesOneInputOrNone)
{
    struct Case {
        const char* setting;
        std::optional<AudioCaptureDevice> device;
    };
    const Case cases[] = {
        { "pulse:default", AudioCaptureDevice { "pulse", "default" } },
        { "alsa:hw:1,0", AudioCaptureDevice { "alsa", "hw:1,0" } },
        { "lavfi:sine=frequency=220", AudioCaptureDevice { "lavfi", "sine=frequency=220" } },
        { "none", std::nullopt },
        { "", std::nullopt },
        { "default", std::nullopt },
        { ":default", std::nullopt },
        { "pulse:", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioCaptureDevice::fromSetting(c.setting), c.device) << c.setting;
}

} // namespace
