#pragma once

#include <optional>
#include <string_view>

// The picture sources of the search screens; the raw value is also the source's title in their pickers.
enum class LM_PHOTO_SOURCE {
    NONE,
    PIXABAY,
    UNSPLASH,
    LUMETTO,
    BING,
    TENOR_GIF,
    GIPHY_GIF,
};

std::string_view rawValue(LM_PHOTO_SOURCE);
// Exactly the raw values; any other text gives none.
std::optional<LM_PHOTO_SOURCE> photoSourceFromRawValue(std::string_view);
