#pragma once

#include <optional>
#include <string_view>

// The content sources of the template chooser; the raw value is also the source's title in its picker.
enum class LM_DESIGN_SOURCE {
    _NONE,
    _TEMPLATE,
    _PIXABAY,
    _UNSPLASH,
    _TENOR_GIF,
    _GIPHY_GIF,
    _BACKGROUND,
    _BING,
    _STICKER,
};

std::string_view rawValue(LM_DESIGN_SOURCE);
// Exactly the raw values; any other text gives none.
std::optional<LM_DESIGN_SOURCE> designSourceFromRawValueForTesting(std::string_view);
