#include "platform/av/AudioCaptureDevice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/av/detail/DeviceInputs.h"

namespace av {

namespace {

    base::Error refusedSound(const std::string& reason)
    {
        return base::makeError(base::ErrorCode::Unsupported, reason);
    }

    bool isSoundNumber(std::string_view text)
    {
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() && value >= 0;
    }

    // Options of the generated sounds, each taking a number but the channel layout, which takes a name.
    constexpr std::array kSoundNumericOptions = { "frequency", "f", "beep_factor", "b", "sample_rate", "r", "duration",
        "d", "samples_per_frame", "nb_samples", "n" };

    base::Expected<void> checkSoundOption(std::string_view key, std::string_view value)
    {
        if (key == "channel_layout" || key == "cl") {
            if (value.empty()
                || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalnum(c); }))
                return refusedSound("the test sound's channel layout must be a name such as mono or stereo");
            return {};
        }
        if (std::find(kSoundNumericOptions.begin(), kSoundNumericOptions.end(), key) == kSoundNumericOptions.end())
            return refusedSound("the test sound takes no option \"" + std::string(key) + "\"");
        if (!isSoundNumber(value))
            return refusedSound("the test sound's " + std::string(key) + " must be a number");
        if (key == "sample_rate" || key == "r") {
            long rate = 0;
            std::from_chars(value.data(), value.data() + value.size(), rate);
            if (rate <= 0 || rate > AudioCaptureDevice::kMaximumGeneratedRate)
                return refusedSound("the test sound's sample rate must be a whole number up to 192000");
        }
        return {};
    }

    // One source and its key=value options separated by ":", as "sine=frequency=440:sample_rate=48000".
    base::Expected<void> checkGeneratedSound(std::string_view description)
    {
        auto equals = description.find('=');
        auto source = description.substr(0, equals);
        if (source != "sine" && source != "anullsrc")
            return refusedSound("\"" + std::string(source) + "\" is not a generated test sound");
        if (equals == std::string_view::npos)
            return {};
        return detail::checkGeneratedOptions(description.substr(equals + 1), checkSoundOption,
            refusedSound("the test sound's options must be written key=value"));
    }

    // A source of the sound server or a card, not an ALSA plug-in that reads or writes files.
    base::Expected<void> checkSoundDeviceName(std::string_view name)
    {
        bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '.' || c == ':' || c == ',' || c == '_' || c == '-';
        });
        if (!plain)
            return refusedSound("a sound input is named by letters, digits and \".:,_-\"");
        auto plugin = name.substr(0, name.find(':'));
        if (plugin == "file" || plugin == "tee")
            return refusedSound("a sound input cannot be a file");
        return {};
    }

} // namespace

base::Expected<void> AudioCaptureDevice::check() const
{
    if (format == "pulse" || format == "alsa")
        return checkSoundDeviceName(name);
    if (format == "lavfi")
        return checkGeneratedSound(name);
    return refusedSound("\"" + format + "\" is not a sound input");
}

std::vector<AudioCaptureDevice> AudioCaptureDevice::defaultDevices()
{
    if (const char* setting = std::getenv(kSettingName); setting && *setting) {
        auto named = fromSetting(setting);
        return named ? std::vector { *named } : std::vector<AudioCaptureDevice> {};
    }
    return { { "pulse", "default" }, { "alsa", "default" } };
}

std::optional<AudioCaptureDevice> AudioCaptureDevice::fromSetting(std::string_view setting)
{
    if (setting.empty() || setting == "none")
        return std::nullopt;
    auto colon = setting.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == setting.size())
        return std::nullopt;
    AudioCaptureDevice device { std::string(setting.substr(0, colon)), std::string(setting.substr(colon + 1)) };
    if (!device.check().hasValue())
        return std::nullopt;
    return device;
}

} // namespace av
