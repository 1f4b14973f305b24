/*
 * Converts between content sources and their raw text, both ways, by searching one constant table.
 */
#include "catalogues/screens/LMTemplatesDesignSource.h"

#include <array>
#include <utility>

namespace {

// A new source needs a row here and a larger array size; without its row, rawValue would answer
// "_NONE" for it.
constexpr std::array<std::pair<LM_DESIGN_SOURCE, std::string_view>, 9> kRawValues { {
    { LM_DESIGN_SOURCE::_NONE, "_NONE" },
    { LM_DESIGN_SOURCE::_TEMPLATE, "Templates" },
    { LM_DESIGN_SOURCE::_PIXABAY, "Pixabay" },
    { LM_DESIGN_SOURCE::_UNSPLASH, "Unsplash" },
    { LM_DESIGN_SOURCE::_TENOR_GIF, "Tenor GIFs" },
    { LM_DESIGN_SOURCE::_GIPHY_GIF, "Giphy GIFs" },
    { LM_DESIGN_SOURCE::_BACKGROUND, "Backgrounds" },
    { LM_DESIGN_SOURCE::_BING, "Pro Images" },
    { LM_DESIGN_SOURCE::_STICKER, "Stickers" },
} };

} // namespace

std::string_view rawValue(LM_DESIGN_SOURCE source)
{
    for (auto& [value, raw] : kRawValues) {
        if (value == source)
            return raw;
    }
    return "_NONE";
}

// The match is case-sensitive: "Pixabay" finds a source, "pixabay" gives none.
std::optional<LM_DESIGN_SOURCE> designSourceFromRawValueForTesting(std::string_view text)
{
    for (auto& [value, raw] : kRawValues) {
        if (raw == text)
            return value;
    }
    return std::nullopt;
}
