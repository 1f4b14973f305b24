#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"

namespace av {

// A sound input as FFmpeg's device input opens it: the input format ("pulse" for the desktop's sound server,
// "alsa" for a sound card, "lavfi" for a generated test sound) and the device's name in that format. Any thread.
struct AudioCaptureDevice {
    // The environment variable that names the sound input instead of the desktop's default: "pulse:default",
    // "alsa:hw:1,0", "lavfi:sine=frequency=440:sample_rate=48000", or "none" for a machine without one.
    static constexpr const char* kSettingName = "VANTOR_MICROPHONE";
    static constexpr long kMinimumGeneratedRate = 8000;
    static constexpr long kMaximumGeneratedRate = 192000;
    // A generated sound's buffers are at most a second long and come at most this many times a second.
    static constexpr long kMostGeneratedBuffersASecond = 100;

    std::string format;
    std::string name;

    // The inputs to try in order: the named one when the setting is given (none for "none" or an unreadable
    // setting), else the sound server's default source, then the default sound card.
    static std::vector<AudioCaptureDevice> defaultDevices();
    static std::optional<AudioCaptureDevice> fromSetting(std::string_view);

    // Whether this may be opened as a sound input, else why not. A sound server's source is named by letters,
    // digits and ".:,_-"; a card's input is one of the inputs that capture ("default", "hw", "plughw", ...) with
    // at most a card and device numbers ("hw:1,0", "plughw:CARD=PCH,DEV=0"), never a plug-in that reads or writes
    // files. A generated sound is "sine" or "anullsrc" with key=value options of an allowed list, each within
    // bounds: a sample rate from kMinimumGeneratedRate to kMaximumGeneratedRate, a frequency (and beep) up to half
    // of it, buffers (samples per frame) of a 100th of a second to a second, a duration, a channel layout.
    base::Expected<void> check() const;
    // A generated sound keeps the app's clock; a device keeps the world's.
    bool isGenerated() const { return format == "lavfi"; }

    bool operator==(const AudioCaptureDevice&) const = default;
};

} // namespace av
