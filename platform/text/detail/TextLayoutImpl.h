#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/text/TextLayout.h"
#include "platform/text/detail/PangoSupport.h"
#include "platform/text/detail/Utf16.h"

namespace text {

namespace detail {

    // A line as Pango made it, with where it was placed.
    struct PlacedLine {
        PangoLayout* layout { nullptr };
        PangoLayoutLine* line { nullptr };
        // UTF-8 offset in the whole text of the start of `layout`'s text.
        size_t byteBase { 0 };
        // Where the line's origin (left end of its baseline) lies, in layout coordinates.
        double x { 0 };
        // Where Pango itself put the line's origin inside its layout (its alignment offset), which Pango's
        // layout-relative answers include.
        double offsetInLayout { 0 };
    };

    // Font size and vertical metrics of a shaped run, from the face it was actually drawn with.
    struct RunMetrics {
        double ascent { 0 };
        double descent { 0 };
        double leading { 0 };
    };
    // `pointSize` is the size the run asked for: bitmap colour fonts report the size of their strike instead.
    RunMetrics metricsOf(PangoFont*, double pointSize);
    Font fontOf(PangoFont*, double pointSize);

} // namespace detail

struct TextLayout::Impl {
    AttributedString string;
    TextContainer container;
    detail::Utf16Map map { std::string_view() };
    detail::GObjectPtr<PangoContext> context;
    std::vector<detail::GObjectPtr<PangoLayout>> layouts;
    std::vector<detail::PlacedLine> placed;
    std::vector<LayoutLine> lines;
    gfx::Rect usedRect;
    bool truncated { false };
    BreakingWork work;

    void build();
    // Index in string.runs() of the run holding the UTF-16 index (the last run past the end).
    size_t runIndexAt(size_t utf16Index) const;
    // The UTF-16 index of a byte offset in a placed line's layout text.
    size_t utf16At(const detail::PlacedLine& line, int localByte) const
    {
        return map.utf16Offset(line.byteBase + static_cast<size_t>(std::max(localByte, 0)));
    }
    // The size of the font the text of a shaped run asked for.
    double requestedPointSize(const detail::PlacedLine& line, PangoGlyphItem* run) const
    {
        return string.attributesAt(utf16At(line, run->item->offset)).resolvedFont().pointSize();
    }
    // Where a point falls: the line it is on (the lines must not be empty) and the byte Pango finds at its x
    // in that line's layout text, with the characters past it that the nearer edge is (`trailing`).
    struct Hit {
        size_t lineIndex;
        const detail::PlacedLine& placed;
        int byte { 0 };
        int trailing { 0 };
    };
    Hit hitTest(gfx::Point) const;
    // The bands (line tall, one per x range) the characters of the range cover, line by line.
    std::vector<gfx::Rect> bands(TextRange) const;
    // Calls `visit` for every shaped run of the visible lines with the x of its origin.
    void forEachRun(const std::function<void(size_t lineIndex, PangoGlyphItem*, double x)>& visit) const;
};

} // namespace text
