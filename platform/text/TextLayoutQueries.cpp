/*
 * Answers geometric questions about a built text layout: which character or caret position lies at
 * a point, which rectangles a range or caret covers, and which glyphs stand where. The public
 * queries take the text lock before they touch Pango and then call Impl helpers that take none.
 * Pango counts bytes within one layout's text, so indices pass through the UTF-16 map and a line's
 * byteBase. The lines and placed vectors run in parallel, and one index serves both.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>

#include "platform/text/detail/GlyphRunData.h"
#include "platform/text/detail/TextLayoutImpl.h"

namespace text {

using detail::fromPango;
using detail::toPango;

namespace {

    // The line a point falls on: the first whose band reaches below it, else the last.
    size_t lineIndexAt(const std::vector<LayoutLine>& lines, double y)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (y < lines[i].rect.maxY())
                return i;
        }
        return lines.size() - 1;
    }

} // namespace

TextLayout::Impl::Hit TextLayout::Impl::hitTest(gfx::Point point) const
{
    size_t lineIndex = lineIndexAt(lines, point.y);
    Hit hit { lineIndex, placed[lineIndex] };
    pango_layout_line_x_to_index(hit.placed.line, toPango(point.x - hit.placed.x), &hit.byte, &hit.trailing);
    return hit;
}

// Leaves hit.trailing unused, so both halves of a character give that same character, whereas
// insertionIndexAt uses it to pick the nearer edge.
size_t TextLayout::characterIndexAt(gfx::Point point) const
{
    auto& impl = *m_impl;
    if (impl.lines.empty())
        return 0;
    std::lock_guard lock(detail::textLock());
    auto hit = impl.hitTest(point);
    size_t character = impl.utf16At(hit.placed, hit.byte);
    // A point right of a line ending in a line break lands on the break; keep it inside the line's text.
    auto& range = impl.lines[hit.lineIndex].range;
    if (!range.isEmpty())
        character = std::clamp(character, range.location, range.end() - 1);
    return std::min(character, impl.string.length() > 0 ? impl.string.length() - 1 : 0);
}

size_t TextLayout::insertionIndexAt(gfx::Point point) const
{
    auto& impl = *m_impl;
    if (impl.lines.empty())
        return 0;
    std::lock_guard lock(detail::textLock());
    auto hit = impl.hitTest(point);
    const char* text = pango_layout_get_text(hit.placed.layout);
    // Trailing counts characters, not bytes, so the step goes through the UTF-8 text: a two-byte
    // character at byte 0 with trailing 1 ends at byte 2.
    const char* position = g_utf8_offset_to_pointer(text + hit.byte, hit.trailing);
    size_t insertion = impl.utf16At(hit.placed, static_cast<int>(position - text));
    // The caret cannot go past a line's own break onto the next line.
    auto& line = impl.lines[hit.lineIndex];
    // With lines {0, 3} and {3, 2} and a break at index 2, an insertion of 3 would belong to the
    // second line and is moved to 2. At a soft wrap it stays 3.
    if (hit.lineIndex + 1 < impl.lines.size() && insertion >= line.range.end() && !line.range.isEmpty()) {
        auto lastCharacter = impl.string.substring({ line.range.end() - 1, 1 });
        if (lastCharacter == "\n" || lastCharacter == "\r" || lastCharacter == "\xE2\x80\xA9")
            insertion = line.range.end() - 1;
    }
    return insertion;
}

std::vector<gfx::Rect> TextLayout::Impl::bands(TextRange range) const
{
    range = range.clampedTo(string.length());
    std::vector<gfx::Rect> result;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto& line = lines[i];
        size_t start = std::max(range.location, line.range.location);
        size_t end = std::min(range.end(), line.range.end());
        if (start >= end)
            continue;
        auto& placedLine = placed[i];
        int layoutLength = static_cast<int>(std::string_view(pango_layout_get_text(placedLine.layout)).size());
        // Both offsets become int before the subtraction, so an offset of 8 against a byteBase of
        // 10 gives -2 and clamps to 0; in size_t it would wrap.
        auto toLocal = [&](size_t index) {
            return std::clamp(
                static_cast<int>(map.utf8Offset(index)) - static_cast<int>(placedLine.byteBase), 0, layoutLength);
        };
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(placedLine.line, toLocal(start), toLocal(end), &ranges, &count);
        for (int k = 0; k < count; ++k) {
            // These values include the layout's alignment offset; taking it out makes them
            // relative to the line, whose own x is added below.
            double x0 = fromPango(ranges[2 * k]) - placedLine.offsetInLayout;
            double x1 = fromPango(ranges[2 * k + 1]) - placedLine.offsetInLayout;
            // Ranges of no width yield no band, which is what sends boundingRect to its fallback.
            if (x1 > x0)
                result.push_back({ placedLine.x + x0, line.rect.minY(), x1 - x0, line.rect.height() });
        }
        g_free(ranges);
    }
    return result;
}

gfx::Rect TextLayout::boundingRect(TextRange range) const
{
    std::lock_guard lock(detail::textLock());
    gfx::Rect result = gfx::Rect::null();
    for (auto& band : m_impl->bands(range))
        result = result.isNull() ? band : result.unionWith(band);
    if (result.isNull()) {
        // Only line breaks or empty lines: a zero-width band where the first of them stands.
        range = range.clampedTo(m_impl->string.length());
        // With lines {0, 5} and {5, 5}, an empty range at 5 gives the right edge of the first,
        // whose end matches before the second is reached. Without lines the result stays null.
        for (auto& line : m_impl->lines) {
            if (line.range.contains(range.location) || (range.isEmpty() && line.range.end() == range.location))
                return { line.usedRect.maxX(), line.rect.minY(), 0, line.rect.height() };
        }
    }
    return result;
}

gfx::Rect TextLayout::caretRect(size_t index) const
{
    auto& impl = *m_impl;
    if (impl.lines.empty()) {
        Font font = impl.string.attributesAt(0).resolvedFont();
        double height = font.ascender() - font.descender();
        return { 0, 0, 0, height };
    }
    std::lock_guard lock(detail::textLock());
    index = std::min(index, impl.string.length());
    size_t lineIndex = impl.lines.size() - 1;
    for (size_t i = 0; i < impl.lines.size(); ++i) {
        // An index at a line's end belongs to the next line; one at the end of the text matches
        // none and keeps the last.
        if (index < impl.lines[i].range.end()) {
            lineIndex = i;
            break;
        }
    }
    auto& placed = impl.placed[lineIndex];
    auto& line = impl.lines[lineIndex];
    int layoutLength = static_cast<int>(std::string_view(pango_layout_get_text(placed.layout)).size());
    int local
        = std::clamp(static_cast<int>(impl.map.utf8Offset(index)) - static_cast<int>(placed.byteBase), 0, layoutLength);
    local = std::clamp(local, placed.line->start_index, placed.line->start_index + placed.line->length);
    int x = 0;
    pango_layout_line_index_to_x(placed.line, local, FALSE, &x);
    return { placed.x + fromPango(x), line.rect.minY(), 0, line.rect.height() };
}

std::vector<GlyphRun> TextLayout::glyphRuns() const
{
    auto& impl = *m_impl;
    std::lock_guard lock(detail::textLock());
    std::vector<GlyphRun> runs;
    impl.forEachRun([&](size_t lineIndex, PangoGlyphItem* item, double x) {
        auto& placed = impl.placed[lineIndex];
        auto data = std::make_shared<GlyphRun::Data>(
            detail::fontOf(item->item->analysis.font, impl.requestedPointSize(placed, item)));
        // The item's font belongs to the layout, so the run takes its own reference, which
        // LockedUnref gives back.
        data->pangoFont.reset(PANGO_FONT(g_object_ref(item->item->analysis.font)));
        double baseline = impl.lines[lineIndex].baseline;
        size_t first = impl.string.length();
        size_t last = 0;
        for (int i = 0; i < item->glyphs->num_glyphs; ++i) {
            auto& info = item->glyphs->glyphs[i];
            Glyph glyph;
            glyph.id = info.glyph;
            glyph.position = { x + fromPango(info.geometry.x_offset), baseline + fromPango(info.geometry.y_offset) };
            glyph.advance = detail::glyphWidth(item->item->analysis.font, info, impl.requestedPointSize(placed, item));
            // Clusters are byte offsets from the item's start, and the item's offset counts from
            // the start of the layout's text.
            glyph.characterIndex = impl.utf16At(placed, item->item->offset + item->glyphs->log_clusters[i]);
            first = std::min(first, glyph.characterIndex);
            last = std::max(last, glyph.characterIndex);
            x += glyph.advance;
            data->glyphs.push_back(glyph);
        }
        size_t end = impl.utf16At(placed, item->item->offset + item->item->length);
        // A three-character ligature at index 4 has one glyph, so first and last are both 4, but
        // the item ends at 7 and the range is {4, 3}. Without glyphs, first is still the string's
        // length, hence the separate case.
        data->range = data->glyphs.empty() ? TextRange {} : TextRange { first, std::max(end, last + 1) - first };
        runs.emplace_back(std::move(data));
    });
    return runs;
}

} // namespace text
