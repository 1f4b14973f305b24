#pragma once

namespace text {

// Raw values are the platform's, which documents store.
enum class TextAlignment {
    Left = 0,
    Center = 1,
    Right = 2,
    Justified = 3,
    // Left for left-to-right text, right for right-to-left.
    Natural = 4,
};

enum class LineBreakMode {
    WordWrapping = 0,
    CharWrapping = 1,
    Clipping = 2,
    TruncatingHead = 3,
    TruncatingTail = 4,
    TruncatingMiddle = 5,
};

// How the lines of a paragraph are broken and placed. The style of a paragraph is the one of its first
// character.
struct ParagraphStyle {
    TextAlignment alignment { TextAlignment::Natural };
    // Wrapping modes wrap (an over-long word breaks between characters); clipping and truncating modes keep
    // each paragraph on one line, cut or shortened with an ellipsis.
    LineBreakMode lineBreakMode { LineBreakMode::WordWrapping };
    // Points added between lines.
    double lineSpacing { 0 };
    // Multiplies the natural line height; 0 means the natural height.
    double lineHeightMultiple { 0 };
    // Lines are at least this tall; 0 means no minimum.
    double minimumLineHeight { 0 };

    bool operator==(const ParagraphStyle&) const = default;
};

} // namespace text
