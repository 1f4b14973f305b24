/*
 * Converts between object kinds and their document names through one table searched in both
 * directions, so a new kind needs an entry there and a larger array size.
 */
#include "editor/LMObjectViewType.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<LMObjectViewType, std::string_view>, 6> kRawValues { {
    { LMObjectViewType::object, "Object" },
    { LMObjectViewType::text, "Text" },
    { LMObjectViewType::image, "Sprite" },
    { LMObjectViewType::gif, "GIF" },
    { LMObjectViewType::hotspot, "Hotspot" },
    { LMObjectViewType::mask, "Mask" },
} };

}

std::string_view rawValue(LMObjectViewType type)
{
    for (auto& [kind, raw] : kRawValues) {
        if (kind == type)
            return raw;
    }
    // A value without an entry is written as the plain object kind.
    return "Object";
}

std::optional<LMObjectViewType> objectViewTypeFromRawValue(std::string_view text)
{
    for (auto& [kind, raw] : kRawValues) {
        if (raw == text)
            return kind;
    }
    return std::nullopt;
}
