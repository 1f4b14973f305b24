#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// A number a person sets outside the app (an environment variable, an X resource) for something that only
// works within bounds: a worker count, a window's scale.
struct NumberSetting {
    // As the person wrote it, for the note: "VANTOR_THREADS".
    std::string_view name;
    double lowest { 0 };
    double highest { 0 };
    bool wholeOnly { false };
};

struct SettingReading {
    // The value to use, within the bounds; none when the text is ignored (the caller's default then holds).
    std::optional<double> value;
    // Empty when the text was taken as written; else one line saying what was done instead.
    std::string note;
};

// Reads `text` for the setting: text that is not a finite number (or not a whole one where one is needed), and
// numbers of zero or below, are ignored; a positive number outside the bounds is held to the nearer one. No text
// (the setting is not set) is no value and no note. Pure.
SettingReading readNumberSetting(const NumberSetting&, std::optional<std::string_view> text);

// The same, saying the note on the console the first time it comes up in this process.
std::optional<double> numberSetting(const NumberSetting&, std::optional<std::string_view> text);

} // namespace base
