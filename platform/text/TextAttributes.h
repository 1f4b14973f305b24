#pragma once

#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"

namespace text {

enum class UnderlineStyle {
    None = 0,
    Single = 1,
};

// Names an attribute, for removing it.
enum class AttributeKey {
    Font,
    ForegroundColor,
    BackgroundColor,
    Kern,
    StrokeColor,
    StrokeWidth,
    UnderlineStyle,
    ParagraphStyle,
};

// The attributes of a run of text; an unset attribute takes the default when drawn: the default font
// (system 17), black, no background, no letter spacing, no stroke, no underline, the default paragraph
// style.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<gfx::Color> foregroundColor;
    // Filled behind the glyphs of the run, over the height of their lines.
    std::optional<gfx::Color> backgroundColor;
    // Letter spacing in points, added between characters.
    std::optional<double> kern;
    // The outline colour; the foreground colour when unset.
    std::optional<gfx::Color> strokeColor;
    // Outline width in percent of the font's point size: negative strokes over the fill, positive strokes
    // without filling, 0 fills only.
    std::optional<double> strokeWidth;
    std::optional<UnderlineStyle> underlineStyle;
    std::optional<ParagraphStyle> paragraphStyle;

    bool operator==(const TextAttributes&) const = default;

    // The attributes set in `other` replace these; the others stay.
    void merge(const TextAttributes& other);
    void remove(AttributeKey);
    bool isEmpty() const { return *this == TextAttributes {}; }

    Font resolvedFont() const { return font ? *font : Font::defaultFont(); }
    gfx::Color resolvedForegroundColor() const { return foregroundColor.value_or(gfx::Color::black()); }
    ParagraphStyle resolvedParagraphStyle() const { return paragraphStyle.value_or(ParagraphStyle {}); }

    std::string toString() const;
};

} // namespace text
