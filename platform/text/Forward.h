#pragma once

// Forward declarations for platform/text, so public headers elsewhere need not pull in the text stack.

namespace text {

struct TextRange;
struct TextAttributes;
struct ParagraphStyle;
struct TextContainer;
struct LayoutLine;
struct Glyph;

class AttributedString;
class Font;
class FontFace;
class FontRegistry;
class GlyphRun;
class TextLayout;

enum class AttributeKey;
enum class FontWeight;
enum class LineBreakMode;
enum class TextAlignment;
enum class TextDrawingMode;
enum class UnderlineStyle;

} // namespace text
