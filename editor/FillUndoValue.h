#pragma once

#include <any>
#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"

// The fill of an object (image object or text) as its undo records hold it: a dictionary of "color",
// "fillImage" and "fillImageUrl", each empty when the fill has none.
struct FillUndoValue {
    std::optional<gfx::Color> color;
    Ref<gfx::Image> image;
    std::optional<std::string> url;

    std::any toAny() const;
    // None unless the value is such a dictionary; a key missing or of another type reads as none.
    static std::optional<FillUndoValue> fromAny(const std::any&);
};

// An undo record's value of a colour that may be none: the colour, or an empty value.
std::any optionalColor(const std::optional<gfx::Color>&);
