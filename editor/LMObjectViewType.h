#pragma once

#include <optional>
#include <string_view>

// The kind of a canvas object; the raw value is the kind's name in the project document.
enum class LMObjectViewType {
    object,
    text,
    image,
    gif,
    hotspot,
    mask,
};

// "Object", "Text", "Sprite", "GIF", "Hotspot", "Mask".
std::string_view rawValue(LMObjectViewType);
// Exact, case-sensitive match of a raw value; anything else is no kind.
std::optional<LMObjectViewType> objectViewTypeFromRawValue(std::string_view);
