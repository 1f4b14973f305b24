/*
 * Turns the text of a setting into a number to use, plus a note when the text was ignored or the
 * number changed. Reading has no side effects and builds the note. The second function wraps it,
 * logs a note once per process and passes on only the value.
 */
#include "platform/base/NumberSetting.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/base/Log.h"

namespace base {

namespace {

    std::string shown(double value)
    {
        char text[32];
        // %g drops needless zeros, so a bound of 4 reads "4" and not "4.000000".
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }

} // namespace

SettingReading readNumberSetting(const NumberSetting& setting, std::optional<std::string_view> text)
{
    if (!text)
        return {};
    std::string written = std::string(setting.name) + "=" + std::string(*text);
    double value = 0;
    auto begin = text->data();
    auto end = begin + text->size();
    // from_chars takes no leading '+' or spaces: neither does the note's reader expect them taken.
    auto [stop, error] = std::from_chars(begin, end, value);
    // Parsing "4x" succeeds but stops at the x, so the end is compared too; from_chars also
    // accepts "inf" and "nan", which isfinite turns away.
    bool number = error == std::errc() && stop == end && std::isfinite(value);
    if (!number || (setting.wholeOnly && value != std::floor(value)) || value <= 0) {
        const char* wanted = setting.wholeOnly ? "a whole number above 0" : "a number above 0";
        return { std::nullopt, written + " is not " + wanted + "; it is ignored." };
    }
    // With bounds of 1 to 64, "0.5" gives 1 and "100" gives 64, but "-3" was already ignored above
    // and gives no value.
    if (value < setting.lowest)
        return { setting.lowest,
            written + " is less than " + shown(setting.lowest) + "; using " + shown(setting.lowest) + "." };
    if (value > setting.highest)
        return { setting.highest,
            written + " is more than " + shown(setting.highest) + "; using " + shown(setting.highest) + "." };
    return { value, {} };
}

std::optional<double> numberSetting(const NumberSetting& setting, std::optional<std::string_view> text)
{
    auto reading = readNumberSetting(setting, text);
    if (!reading.note.empty()) {
        // Settings are read again (each window, each model load); the person is told once.
        static std::mutex* mutex = new std::mutex;
        // Keyed by the whole note, so the same setting with a different unusable text is reported
        // again.
        static auto* said = new std::set<std::string>;
        std::lock_guard lock(*mutex);
        if (said->insert(reading.note).second)
            logLine(reading.note);
    }
    return reading.value;
}

} // namespace base
