#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "platform/gfx/Rect.h"
#include "platform/text/AttributedString.h"
#include "platform/text/GlyphRun.h"

namespace text {

// Where text is laid out: a text container with no padding. A width or height of
// kUnlimitedExtent (or anything larger than kUnlimitedExtent / 2) means no limit.
struct TextContainer {
    static constexpr double kUnlimitedExtent = std::numeric_limits<double>::max();

    gfx::Size size { kUnlimitedExtent, kUnlimitedExtent };
    // 0 means no limit.
    size_t maximumNumberOfLines { 0 };
    // How the last line ends when text is left over (more lines than allowed or than fit): the truncating
    // modes shorten it with an ellipsis, the others cut it.
    LineBreakMode lineBreakMode { LineBreakMode::WordWrapping };
    // Adds the fonts' leading to every line, as measuring "with font leading" does.
    bool usesFontLeading { false };
};

// One laid-out line, in the layout's coordinates (origin at the top left of the container).
struct LayoutLine {
    // The characters of the line, its trailing white space and line break included; a truncated line
    // covers all the text it stands for.
    TextRange range;
    // The line's band: full container width (or used width when unlimited), from its top to its bottom.
    gfx::Rect rect;
    // The glyphs' extent: aligned x, typographic width, same top and height as the band.
    gfx::Rect usedRect;
    double baseline { 0 };
    // Positive distances above and below the baseline of the tallest run.
    double ascent { 0 };
    double descent { 0 };
    bool truncated { false };
};

// How glyphs are drawn. Fill draws as the attributes say (fill, stroke attributes included); Stroke strokes
// every glyph outline in its run's foreground colour with a given width and round joins, which is the
// outline pass of outlined text. Colour glyphs (emoji) are never stroked.
enum class TextDrawingMode {
    Fill,
    Stroke,
};

// Attributed text laid out in a container: lines broken by Pango (bidi, fallback fonts, complex scripts),
// then stacked by the platform's rules (line heights from the fonts' metrics, line-height multiple, minimum
// line height, line spacing, extra height above the glyphs). Immutable after construction; all positions
// are in points, independent of the scale text is later drawn at. Use on one thread at a time.
class TextLayout {
public:
    explicit TextLayout(const AttributedString&, const TextContainer& = {});
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    // The size text needs: the used rectangle for a container of `size` (use kUnlimitedExtent for no limit).
    static gfx::Rect boundingRect(const AttributedString&, gfx::Size, bool usesFontLeading = false);

    const AttributedString& attributedString() const;
    const TextContainer& container() const;
    const std::vector<LayoutLine>& lines() const;
    // The union of the lines' used rectangles; zero for empty text.
    gfx::Rect usedRect() const;
    // The characters that were laid out (truncated lines count whole).
    TextRange visibleRange() const;
    bool isTruncated() const;

    // What breaking the text into lines handed to Pango.
    struct BreakingWork {
        // Pango layouts made, and the bytes of text they were given.
        size_t pieces { 0 };
        size_t bytes { 0 };
        // For each line, the rest of its piece from the line's start: what Pango scans to break a line inside a
        // word.
        size_t scannedBytes { 0 };
        // The longest run of combining marks shaped; shaping a run costs the square of its length.
        size_t longestMarkRun { 0 };
    };
    BreakingWork breakingWork() const;

    // The character whose glyph is under the point, or the nearest one (the last of the line when right
    // of it, the first or last line when above or below all lines). 0 for empty text.
    size_t characterIndexAt(gfx::Point) const;
    // The caret position nearest to the point: before or after the grapheme under it.
    size_t insertionIndexAt(gfx::Point) const;
    // The union of the bands covered by the characters of the range (line height tall); null when none of
    // them is laid out.
    gfx::Rect boundingRect(TextRange) const;
    // A zero-width rectangle, line tall, where the caret before the character at `index` stands.
    gfx::Rect caretRect(size_t index) const;

    // The shaped glyphs of the visible lines, line by line in visual order, positioned in layout
    // coordinates (baseline origins).
    std::vector<GlyphRun> glyphRuns() const;

    // Background colours of the runs that have one, over the bands of their lines.
    void drawBackgrounds(gfx::GraphicsContext&, gfx::Point origin) const;
    // `strokeWidth` is the line width of the Stroke mode, in points.
    void drawGlyphs(gfx::GraphicsContext&, gfx::Point origin, TextDrawingMode = TextDrawingMode::Fill,
        double strokeWidth = 0) const;
    // Backgrounds, then glyphs filled.
    void draw(gfx::GraphicsContext&, gfx::Point origin) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace text
