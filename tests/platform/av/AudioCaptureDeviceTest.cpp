#include "platform/av/AudioCaptureDevice.h"

#include <gtest/gtest.h>

namespace {

using av::AudioCaptureDevice;

// A sound input is the sound server's or a card's, or a generated test sound drawn from numbers within bounds:
// nothing that reads or writes a file, chains filters, reaches the network, delivers samples as fast as they are
// read or makes buffers that take the machine's memory.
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
        // A card's inputs that capture, by number or name.
        { { "alsa", "plughw:CARD=PCH,DEV=0" }, true },
        { { "alsa", "sysdefault:CARD=Generic" }, true },
        { { "alsa", "front:1,0" }, true },
        { { "alsa", "hw:1,0,0" }, true },
        { { "alsa", "pulse" }, true },
        // Plug-ins that read or write files, or deliver endless samples at once, whatever the route to them.
        { { "alsa", "null" }, false },
        { { "alsa", "plug:file" }, false },
        { { "alsa", "plug:tee" }, false },
        { { "alsa", "plug:null" }, false },
        { { "alsa", "shm" }, false },
        { { "alsa", "asym:default" }, false },
        { { "alsa", "hw:1,0,0,0" }, false },
        { { "alsa", "hw:" }, false },
        { { "alsa", "hw:CARD=..,DEV=0" }, false },
        { { "alsa", "hw:CARD=PCH,FILE=x" }, false },
        { { "alsa", "plughw:1,file" }, false },
        { { "alsa", "pulse:x" }, false },
        { { "alsa", "vantor-no-such-card" }, false },
        // Buffers of a 100th of a second to a second, at the rate given or the generator's own (44100).
        { { "lavfi", "sine=samples_per_frame=4410" }, true },
        { { "lavfi", "sine=sample_rate=8000:samples_per_frame=80" }, true },
        { { "lavfi", "sine=samples_per_frame=8000:sample_rate=8000" }, true },
        { { "lavfi", "anullsrc=r=48000:n=48000" }, true },
        { { "lavfi", "sine=samples_per_frame=1e9" }, false },
        { { "lavfi", "sine=samples_per_frame=1000000000" }, false },
        { { "lavfi", "sine=samples_per_frame=44101" }, false },
        { { "lavfi", "sine=sample_rate=8000:samples_per_frame=79" }, false },
        { { "lavfi", "sine=samples_per_frame=8001:sample_rate=8000" }, false },
        { { "lavfi", "anullsrc=nb_samples=1" }, false },
        { { "lavfi", "sine=samples_per_frame=1024.5" }, false },
        // Tones a sound of that rate can carry; numbers that are numbers.
        { { "lavfi", "sine=frequency=22050" }, true },
        { { "lavfi", "sine=frequency=440:beep_factor=4" }, true },
        { { "lavfi", "sine=frequency=22051" }, false },
        { { "lavfi", "sine=frequency=440:beep_factor=1e9" }, false },
        { { "lavfi", "sine=frequency=1e300" }, false },
        { { "lavfi", "sine=frequency=inf" }, false },
        { { "lavfi", "sine=frequency=nan" }, false },
        { { "lavfi", "sine=duration=inf" }, false },
        { { "lavfi", "sine=sample_rate=4000" }, false },
        { { "lavfi", "sine=sample_rate=48000.5" }, false },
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
