/*
 * Decides which sound inputs may be opened, from a format and a name that can come from an
 * environment variable. A setting is split into the two parts, and check() sends the name to the
 * rules of its format: a sound server source, an ALSA card or a generated test sound. Each rule
 * lists what it accepts and refuses the rest with a reason. With no setting, two default devices
 * are offered; a setting that is refused yields no device rather than the defaults.
 */
#include "platform/av/AudioCaptureDevice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "platform/av/detail/DeviceInputs.h"

namespace av {

namespace {

    base::Error refusedSound(const std::string& reason)
    {
        return base::makeError(base::ErrorCode::Unsupported, reason);
    }

    // A finite number written plainly ("440", "2.5").
    std::optional<double> soundNumber(std::string_view text)
    {
        double value = 0;
        // from_chars ignores the locale and stops at the first character it cannot use, so the end
        // is compared to refuse text such as "440Hz". It also accepts "inf" and "nan", which the
        // finite check turns away.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    // The whole text must be one integer that fits a long: "48k", "2.5" and "+5" give none.
    // Negative numbers pass, so callers check the range.
    std::optional<long> soundWholeNumber(std::string_view text)
    {
        long value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    // What a generated sound's options ask for, with the generators' own defaults.
    struct GeneratedSound {
        long sampleRate { 44100 };
        double frequency { 440 };
        double beepFactor { 0 };
        std::optional<long> samplesPerFrame;
    };

    // Checks one option under its long or short name. Values that limit each other are stored for
    // checkGeneratedSound to compare once all are read; the channel layout and duration are
    // checked here and not kept.
    base::Expected<void> readSoundOption(GeneratedSound& sound, std::string_view key, std::string_view value)
    {
        auto is = [&](std::initializer_list<std::string_view> names) {
            return std::find(names.begin(), names.end(), key) != names.end();
        };
        // Handled ahead of the numbers because its value is text. Only letters and digits pass, so
        // "stereo" is accepted and "5.1" is not.
        if (is({ "channel_layout", "cl" })) {
            if (value.empty()
                || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalnum(c); }))
                return refusedSound("the test sound's channel layout must be a name such as mono or stereo");
            return {};
        }
        if (is({ "sample_rate", "r" })) {
            auto rate = soundWholeNumber(value);
            if (!rate || *rate < AudioCaptureDevice::kMinimumGeneratedRate
                || *rate > AudioCaptureDevice::kMaximumGeneratedRate)
                return refusedSound("the test sound's sample rate must be a whole number from 8000 to 192000");
            sound.sampleRate = *rate;
            return {};
        }
        if (is({ "samples_per_frame", "nb_samples", "n" })) {
            // Just the sign is checked here. The limits depend on the sample rate, which may be
            // given after this option.
            sound.samplesPerFrame = soundWholeNumber(value);
            if (!sound.samplesPerFrame || *sound.samplesPerFrame <= 0)
                return refusedSound("the test sound's samples per frame must be a whole number");
            return {};
        }
        // Parsed once for the three options below. Text that is not a number becomes none, which
        // each of them refuses, while an unknown key falls through to the last line whatever its
        // value.
        auto number = soundNumber(value);
        if (is({ "frequency", "f" })) {
            if (!number || *number <= 0)
                return refusedSound("the test sound's frequency must be a number above 0");
            sound.frequency = *number;
            return {};
        }
        if (is({ "beep_factor", "b" })) {
            if (!number || *number < 0)
                return refusedSound("the test sound's beep factor must be a number of 0 or more");
            sound.beepFactor = *number;
            return {};
        }
        if (is({ "duration", "d" })) {
            if (!number || *number < 0)
                return refusedSound("the test sound's duration must be a number of seconds");
            return {};
        }
        return refusedSound("the test sound takes no option \"" + std::string(key) + "\"");
    }

    // One source and its key=value options separated by ":", as "sine=frequency=440:sample_rate=48000".
    base::Expected<void> checkGeneratedSound(std::string_view description)
    {
        // Without "=" the source is the whole text, so a bare "sine" is accepted with the default
        // options.
        auto equals = description.find('=');
        auto source = description.substr(0, equals);
        if (source != "sine" && source != "anullsrc")
            return refusedSound("\"" + std::string(source) + "\" is not a generated test sound");
        if (equals == std::string_view::npos)
            return {};
        // Starts from the defaults, so an option left out still counts in the comparisons below.
        // For instance, 48000 samples per frame is refused at the default rate of 44100, being
        // more than a second, but fits with sample_rate=48000. A beep factor of 100 on the default
        // 440 Hz needs a rate of 88000 and is refused at 44100.
        GeneratedSound sound;
        RETURN_IF_ERROR(detail::checkGeneratedOptions(
            description.substr(equals + 1),
            [&](std::string_view key, std::string_view value) { return readSoundOption(sound, key, value); },
            refusedSound("the test sound's options must be written key=value")));
        // Each buffer is generated whole before it is handed over, and waits for its time on the app's clock: one
        // of minutes takes the machine's memory, and buffers of a few samples each keep the main thread busy.
        if (sound.samplesPerFrame
            && (*sound.samplesPerFrame * AudioCaptureDevice::kMostGeneratedBuffersASecond < sound.sampleRate
                || *sound.samplesPerFrame > sound.sampleRate))
            return refusedSound("the test sound's samples per frame must be from a 100th of a second to a second "
                                "of sound");
        // Above half the rate a tone is heard as another.
        if (sound.frequency * 2 > double(sound.sampleRate)
            || sound.frequency * sound.beepFactor * 2 > double(sound.sampleRate))
            return refusedSound("the test sound's frequency must be at most half its sample rate");
        return {};
    }

    // A name of an ALSA input that captures from a card, a sound server, or the card's default ("default",
    // "hw:1,0", "plughw:CARD=PCH,DEV=0"): what is not of that form could be a plug-in that reads or writes files
    // ("file", "tee", "plug:file"), or one that delivers samples as fast as they are read ("null").
    base::Expected<void> checkCardName(std::string_view name)
    {
        constexpr std::array kInputs
            = { "default", "sysdefault", "hw", "plughw", "front", "dsnoop", "pulse", "pipewire" };
        // The inputs that may be followed by ":" and a card. The names missing here, pulse and
        // pipewire, are accepted bare.
        constexpr std::array kCardInputs = { "default", "sysdefault", "hw", "plughw", "front", "dsnoop" };
        auto colon = name.find(':');
        auto input = name.substr(0, colon);
        if (std::find(kInputs.begin(), kInputs.end(), input) == kInputs.end())
            return refusedSound("a sound card's input is default, sysdefault, hw, plughw, front, dsnoop, pulse or "
                                "pipewire");
        if (colon == std::string_view::npos)
            return {};
        if (std::find(kCardInputs.begin(), kCardInputs.end(), input) == kCardInputs.end())
            return refusedSound("the input \"" + std::string(input) + "\" takes no card");
        // The card, then the device and subdevice numbers, in order or by name.
        auto arguments = name.substr(colon + 1);
        constexpr std::array kKeys = { "CARD", "DEV", "SUBDEV" };
        // Counts the arguments, so that one without a key takes its meaning from its place. In
        // "hw:1,0" the 1 is read as CARD and the 0 as DEV; a fourth unnamed argument gets an empty
        // key and is refused.
        size_t position = 0;
        while (true) {
            auto comma = arguments.find(',');
            auto argument = arguments.substr(0, comma);
            auto sign = argument.find('=');
            std::string_view key = sign == std::string_view::npos
                ? std::string_view(position < kKeys.size() ? kKeys[position] : "")
                : argument.substr(0, sign);
            auto value = sign == std::string_view::npos ? argument : argument.substr(sign + 1);
            // Letters, digits and underscores cover both a card number and a card name. With no
            // other character allowed, a value cannot bring in further syntax.
            bool card = key == "CARD" && !value.empty() && value.size() <= 32
                && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
            bool number = (key == "DEV" || key == "SUBDEV") && !value.empty() && value.size() <= 3
                && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
            if (!card && !number)
                return refusedSound("a sound card is named by its number or name, then its device's numbers");
            // Named arguments advance the place too, so in "CARD=PCH,0" the 0 is still the DEV.
            ++position;
            if (comma == std::string_view::npos)
                return {};
            // After a trailing comma the rest is empty, and the next round refuses it as an empty
            // value; "hw:" is refused the same way in the first round.
            arguments = arguments.substr(comma + 1);
        }
    }

    // A source of the sound server: its names never reach a file.
    base::Expected<void> checkServerSourceName(std::string_view name)
    {
        // An empty name is refused, since all_of alone would accept it. Characters are taken as
        // unsigned because isalnum is undefined for negative values.
        bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '.' || c == ':' || c == ',' || c == '_' || c == '-';
        });
        if (!plain)
            return refusedSound("a sound input is named by letters, digits and \".:,_-\"");
        return {};
    }

} // namespace

// The format must match exactly, and one that is not listed is refused, so a new kind of input
// needs a rule of its own here.
base::Expected<void> AudioCaptureDevice::check() const
{
    if (format == "pulse")
        return checkServerSourceName(name);
    if (format == "alsa")
        return checkCardName(name);
    if (format == "lavfi")
        return checkGeneratedSound(name);
    return refusedSound("\"" + format + "\" is not a sound input");
}

std::vector<AudioCaptureDevice> AudioCaptureDevice::defaultDevices()
{
    // An empty variable counts as unset. Any other value replaces the defaults entirely: "none" or
    // a setting that fails its check gives an empty list.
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
    // Splits at the first colon, because names may contain more: "alsa:hw:1,0" becomes the format
    // "alsa" and the name "hw:1,0". Both parts must be non-empty.
    auto colon = setting.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == setting.size())
        return std::nullopt;
    AudioCaptureDevice device { std::string(setting.substr(0, colon)), std::string(setting.substr(colon + 1)) };
    // The reason for a refusal is dropped here; a caller that wants to show it has to call check()
    // on a device itself.
    if (!device.check().hasValue())
        return std::nullopt;
    return device;
}

} // namespace av
