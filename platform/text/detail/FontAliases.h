#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace text::detail {

// What a font name the app uses but Linux lacks stands for: installed faces to try in order, or the system
// font at a weight.
struct FontAlias {
    std::vector<std::string_view> postScriptNames;
    // Set for the platform's system font names (".SFUI-Semibold"): the system font at this weight.
    std::optional<int> systemWeight;
    bool italic { false };
};

// `lowerName` is the requested name in lower case.
std::optional<FontAlias> fontAlias(std::string_view lowerName);

} // namespace text::detail
