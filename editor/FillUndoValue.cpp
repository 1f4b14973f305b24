/*
 * Packs a fill into the untyped dictionary undo records carry and unpacks it again; the keys and
 * stored types in toAny and fromAny must match exactly.
 */
#include "editor/FillUndoValue.h"

#include "editor/LMAnyDictionary.h"
#include "platform/gfx/Image.h"

std::any FillUndoValue::toAny() const
{
    // A null image is stored as an empty value, not as a null Ref, so the key counts as holding
    // none.
    return LMAnyDictionary {
        { "color", optionalColor(color) },
        { "fillImage", image ? std::any(image) : std::any() },
        { "fillImageUrl", url ? std::any(*url) : std::any() },
    };
}

std::optional<FillUndoValue> FillUndoValue::fromAny(const std::any& value)
{
    auto* dictionary = std::any_cast<LMAnyDictionary>(&value);
    if (!dictionary)
        return std::nullopt;
    return FillUndoValue {
        anyValue<gfx::Color>(*dictionary, "color"),
        anyValue<Ref<gfx::Image>>(*dictionary, "fillImage").value_or(nullptr),
        anyValue<std::string>(*dictionary, "fillImageUrl"),
    };
}

std::any optionalColor(const std::optional<gfx::Color>& color)
{
    return color ? std::any(*color) : std::any();
}
