#include "platform/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangofc-font.h>

#include "platform/text/FontRegistry.h"
#include "platform/text/detail/LongText.h"
#include "platform/text/detail/TextLayoutImpl.h"

namespace text {

using detail::fromPango;
using detail::toPango;

namespace detail {

    namespace {

        Ref<const FontFace> faceOf(PangoFont* font)
        {
            if (!PANGO_IS_FC_FONT(font))
                return nullptr;
            FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
                return nullptr;
            FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
            return FontRegistry::the().faceForFile(reinterpret_cast<char*>(file), index);
        }

    } // namespace

    RunMetrics metricsOf(PangoFont* font, double pointSize)
    {
        if (auto face = faceOf(font)) {
            auto& unit = face->unitMetrics();
            return { unit.ascender * pointSize, -unit.descender * pointSize, unit.leading * pointSize };
        }
        PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
        RunMetrics result { fromPango(pango_font_metrics_get_ascent(metrics)),
            fromPango(pango_font_metrics_get_descent(metrics)), 0 };
        pango_font_metrics_unref(metrics);
        return result;
    }

    Font fontOf(PangoFont* font, double pointSize)
    {
        if (auto face = faceOf(font))
            return Font(std::move(face), pointSize);
        return Font::systemFont(pointSize);
    }

} // namespace detail

namespace {

    bool isUnlimited(double extent)
    {
        return !(extent < TextContainer::kUnlimitedExtent / 2);
    }

    // Pango scans the rest of a paragraph for every line it breaks inside a word, so a paragraph longer than this
    // is broken a window of text at a time; a word of thousands of letters would otherwise cost the square of its
    // length.
    constexpr size_t kBreakingWindowBytes = 2048;
    // A line is kept from a window only when this much of the window follows it: near a window's end, breaks and
    // widths are found without the text after it.
    constexpr size_t kWindowMarginBytes = 256;

    bool wraps(const ParagraphStyle& style)
    {
        return style.lineBreakMode == LineBreakMode::WordWrapping || style.lineBreakMode == LineBreakMode::CharWrapping;
    }

    // The start of the character at or before `offset`.
    size_t characterStartAtOrBefore(std::string_view text, size_t offset)
    {
        if (offset >= text.size())
            return text.size();
        while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
            --offset;
        return offset;
    }

    struct Paragraph {
        size_t start { 0 };
        size_t contentEnd { 0 };
        size_t end { 0 };
    };

    // Paragraphs end at "\n", "\r", "\r\n" and U+2029, as Pango splits them.
    std::vector<Paragraph> splitParagraphs(const std::string& text)
    {
        std::vector<Paragraph> paragraphs;
        size_t start = 0;
        for (size_t i = 0; i < text.size();) {
            size_t separator = 0;
            if (text[i] == '\n')
                separator = 1;
            else if (text[i] == '\r')
                separator = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            else if (text.compare(i, 3, "\xE2\x80\xA9") == 0)
                separator = 3;
            if (separator == 0) {
                ++i;
                continue;
            }
            paragraphs.push_back({ start, i, i + separator });
            i += separator;
            start = i;
        }
        paragraphs.push_back({ start, text.size(), text.size() });
        return paragraphs;
    }

    // The same text on one line: paragraph and line separators become spaces of the same UTF-8 length, so
    // byte offsets still match the original.
    std::string joinedOnOneLine(std::string_view text)
    {
        std::string result(text);
        for (size_t i = 0; i < result.size(); ++i) {
            if (result[i] == '\n' || result[i] == '\r')
                result[i] = ' ';
            else if (result.compare(i, 3, "\xE2\x80\xA9") == 0 || result.compare(i, 3, "\xE2\x80\xA8") == 0)
                result.replace(i, 3, "\xE2\x80\x85");
        }
        return result;
    }

    PangoEllipsizeMode ellipsizeMode(LineBreakMode mode)
    {
        switch (mode) {
        case LineBreakMode::TruncatingHead:
            return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncatingMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncatingTail:
            return PANGO_ELLIPSIZE_END;
        default:
            return PANGO_ELLIPSIZE_NONE;
        }
    }

    // Pango widens the ellipsis glyph to fill the line to the full width; give it back its own advance, so
    // that a truncated line is as wide as what it shows and aligns like any other line.
    void restoreEllipsisWidths(PangoLayout* layout)
    {
        for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
            for (GSList* item = static_cast<PangoLayoutLine*>(line->data)->runs; item; item = item->next) {
                auto* run = static_cast<PangoGlyphItem*>(item->data);
                if (!(run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) || run->glyphs->num_glyphs == 0)
                    continue;
                hb_font_t* font = pango_font_get_hb_font(run->item->analysis.font);
                PangoGlyphInfo& last = run->glyphs->glyphs[run->glyphs->num_glyphs - 1];
                if (font && !(last.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
                    last.geometry.width = hb_font_get_glyph_h_advance(font, last.glyph);
            }
        }
    }

    // The x of each line's origin inside its Pango layout.
    std::vector<double> lineOffsetsInLayout(PangoLayout* layout)
    {
        std::vector<double> offsets;
        PangoLayoutIter* iterator = pango_layout_get_iter(layout);
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iterator, nullptr, &logical);
            PangoRectangle lineLogical;
            pango_layout_line_get_extents(pango_layout_iter_get_line_readonly(iterator), nullptr, &lineLogical);
            offsets.push_back(fromPango(logical.x - lineLogical.x));
        } while (pango_layout_iter_next_line(iterator));
        pango_layout_iter_free(iterator);
        return offsets;
    }

    void addAttribute(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end)
    {
        attribute->start_index = static_cast<guint>(start);
        attribute->end_index = static_cast<guint>(end);
        pango_attr_list_insert(list, attribute);
    }

    guint16 colorChannel(double value)
    {
        return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
    }

} // namespace

size_t TextLayout::Impl::runIndexAt(size_t utf16Index) const
{
    auto& runs = string.runs();
    auto it = std::upper_bound(runs.begin(), runs.end(), utf16Index,
        [](size_t index, const AttributedString::Run& run) { return index < run.range.location; });
    return it == runs.begin() ? 0 : static_cast<size_t>(it - runs.begin()) - 1;
}

namespace {

    // The steps of laying out a text: each paragraph broken into lines by Pango, the lines stacked until the
    // container is full, the last one standing for what is left over, and each placed across.
    struct LayoutBuilder {
        TextLayout::Impl& impl;
        const std::string& text;
        bool widthLimited;
        bool heightLimited;

        struct Candidate {
            detail::PlacedLine placed;
            LayoutLine line;
            ParagraphStyle style;
            TextAttributes emptyLineAttributes;
            // UTF-8 offset where the line's paragraph text ends (before its separator).
            size_t paragraphContentEnd { 0 };
        };

        detail::GObjectPtr<PangoLayout> makeLayout(
            std::string_view layoutText, size_t byteBase, const ParagraphStyle&, PangoEllipsizeMode);
        std::vector<Candidate> breakParagraphs();
        void breakParagraph(const Paragraph&, std::vector<Candidate>&);
        void placeVertically(Candidate&, double top) const;
        // Keeps the lines that fit; returns whether text was left over.
        bool stackLines(std::vector<Candidate>&) const;
        void truncateLastLine(Candidate&);
        void placeAcross(std::vector<Candidate>&);
    };

    // One Pango layout per byte range, attributes taken from the runs over it.
    detail::GObjectPtr<PangoLayout> LayoutBuilder::makeLayout(
        std::string_view layoutText, size_t byteBase, const ParagraphStyle& style, PangoEllipsizeMode ellipsize)
    {
        const auto& map = impl.map;
        detail::GObjectPtr<PangoLayout> layout(pango_layout_new(impl.context.get()));
        auto bounded = detail::withMarkRunsBounded(layoutText);
        std::string_view shaped = bounded.text ? std::string_view(*bounded.text) : layoutText;
        pango_layout_set_text(layout.get(), shaped.data(), static_cast<int>(shaped.size()));
        ++impl.work.pieces;
        impl.work.bytes += layoutText.size();
        impl.work.longestMarkRun = std::max(impl.work.longestMarkRun, bounded.longestShapedRun);
        detail::AttrListPtr attributes(pango_attr_list_new());
        addAttribute(attributes.get(), pango_attr_insert_hyphens_new(FALSE), 0, layoutText.size());
        size_t byteEnd = byteBase + layoutText.size();
        for (auto& run : impl.string.runs()) {
            size_t runStart = std::max(map.utf8Offset(run.range.location), byteBase);
            size_t runEnd = std::min(map.utf8Offset(run.range.end()), byteEnd);
            if (runStart >= runEnd)
                continue;
            size_t start = runStart - byteBase;
            size_t end = runEnd - byteBase;
            auto& attributesOfRun = run.attributes;
            addAttribute(attributes.get(),
                pango_attr_font_desc_new(detail::fontDescription(attributesOfRun.resolvedFont()).get()), start, end);
            if (attributesOfRun.kern && *attributesOfRun.kern != 0)
                addAttribute(
                    attributes.get(), pango_attr_letter_spacing_new(toPango(*attributesOfRun.kern)), start, end);
            if (attributesOfRun.underlineStyle == UnderlineStyle::Single)
                addAttribute(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
            // Colours are drawn from the runs directly; setting them keeps Pango's items within runs.
            auto color = attributesOfRun.resolvedForegroundColor();
            addAttribute(attributes.get(),
                pango_attr_foreground_new(colorChannel(color.red), colorChannel(color.green), colorChannel(color.blue)),
                start, end);
        }
        pango_layout_set_attributes(layout.get(), attributes.get());
        auto defaultFont = impl.string.attributesAt(map.utf16Offset(byteBase)).resolvedFont();
        pango_layout_set_font_description(layout.get(), detail::fontDescription(defaultFont).get());
        bool justified = widthLimited && style.alignment == TextAlignment::Justified;
        if (widthLimited && (wraps(style) || ellipsize != PANGO_ELLIPSIZE_NONE)) {
            // Pango breaks lines by its own advances, each rounded to a Pango unit, while widths here are
            // exact: allow for that rounding, or text measured to fit its width exactly would wrap. Justified
            // lines are stretched to the width Pango is given, so they get the width itself.
            int slack = justified ? 0 : static_cast<int>(layoutText.size() / 2) + 1;
            pango_layout_set_width(layout.get(), toPango(impl.container.size.width) + slack);
        }
        if (wraps(style) && ellipsize == PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_wrap(layout.get(),
                style.lineBreakMode == LineBreakMode::CharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            pango_layout_set_justify(layout.get(), justified);
        }
        if (widthLimited)
            pango_layout_set_ellipsize(layout.get(), ellipsize);
        return layout;
    }

    std::vector<LayoutBuilder::Candidate> LayoutBuilder::breakParagraphs()
    {
        std::vector<Candidate> candidates;
        for (auto& paragraph : splitParagraphs(text))
            breakParagraph(paragraph, candidates);
        return candidates;
    }

    // A long paragraph that lays out left to right is broken a window at a time: the lines of a window are the
    // paragraph's own up to the last one or two, which depend on text past the window, and the next window starts
    // where the kept lines end.
    void LayoutBuilder::breakParagraph(const Paragraph& paragraph, std::vector<Candidate>& candidates)
    {
        const auto& map = impl.map;
        size_t first16 = map.utf16Offset(paragraph.start);
        size_t styleIndex = first16 < impl.string.length() ? first16 : impl.string.length() - 1;
        auto styleAttributes = impl.string.attributesAt(styleIndex);
        auto style = styleAttributes.resolvedParagraphStyle();
        auto content = std::string_view(text).substr(paragraph.start, paragraph.contentEnd - paragraph.start);
        auto ellipsize = widthLimited ? ellipsizeMode(style.lineBreakMode) : PANGO_ELLIPSIZE_NONE;
        bool windowed = widthLimited && wraps(style) && ellipsize == PANGO_ELLIPSIZE_NONE
            && content.size() > kBreakingWindowBytes && detail::isLeftToRightOnly(content);
        size_t offset = 0;
        size_t window = kBreakingWindowBytes;
        while (true) {
            size_t end = windowed ? characterStartAtOrBefore(content, offset + window) : content.size();
            bool last = end == content.size();
            size_t windowLength = end - offset;
            auto layout = makeLayout(content.substr(offset, windowLength), paragraph.start + offset, style, ellipsize);
            int count = pango_layout_get_line_count(layout.get());
            auto lineEndIn = [&](int i) {
                PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), i);
                return static_cast<size_t>(line->start_index + line->length);
            };
            for (int i = 0; i < count; ++i)
                impl.work.scannedBytes += windowLength - (i == 0 ? 0 : lineEndIn(i - 1));
            int kept = count;
            if (!last) {
                kept = 0;
                while (kept + 1 < count && lineEndIn(kept) + kWindowMarginBytes <= windowLength)
                    ++kept;
                if (kept == 0) {
                    // Not one line is known from this window: a wider one is laid out in its place.
                    window *= 2;
                    continue;
                }
            }
            bool ellipsized = pango_layout_is_ellipsized(layout.get());
            if (ellipsized)
                restoreEllipsisWidths(layout.get());
            auto offsets = lineOffsetsInLayout(layout.get());
            size_t byteBase = paragraph.start + offset;
            for (int i = 0; i < kept; ++i) {
                PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), i);
                size_t lineStart = byteBase + static_cast<size_t>(line->start_index);
                size_t lineEnd = last && i + 1 == count ? paragraph.end : byteBase + lineEndIn(i);
                Candidate candidate;
                candidate.placed = { layout.get(), line, byteBase, 0, offsets[static_cast<size_t>(i)] };
                candidate.line.range
                    = { map.utf16Offset(lineStart), map.utf16Offset(lineEnd) - map.utf16Offset(lineStart) };
                candidate.line.truncated = ellipsized;
                candidate.style = style;
                candidate.emptyLineAttributes = styleAttributes;
                candidate.paragraphContentEnd = paragraph.contentEnd;
                candidates.push_back(std::move(candidate));
            }
            size_t keptEnd = lineEndIn(kept - 1);
            impl.layouts.push_back(std::move(layout));
            if (last)
                return;
            offset += keptEnd;
            window = kBreakingWindowBytes;
        }
    }

    // A line's height and baseline by the platform's rules, from the fonts its runs were shaped with.
    void LayoutBuilder::placeVertically(Candidate& candidate, double top) const
    {
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        if (!candidate.placed.line->runs) {
            Font font = candidate.emptyLineAttributes.resolvedFont();
            ascent = font.ascender();
            descent = -font.descender();
            leading = font.leading();
        }
        for (GSList* item = candidate.placed.line->runs; item; item = item->next) {
            auto* run = static_cast<PangoGlyphItem*>(item->data);
            auto metrics = detail::metricsOf(run->item->analysis.font, impl.requestedPointSize(candidate.placed, run));
            ascent = std::max(ascent, metrics.ascent);
            descent = std::max(descent, metrics.descent);
            leading = std::max(leading, metrics.leading);
        }
        double natural = ascent + descent + (impl.container.usesFontLeading ? leading : 0);
        double height = candidate.style.lineHeightMultiple > 0 ? natural * candidate.style.lineHeightMultiple : natural;
        height = std::max(height, candidate.style.minimumLineHeight);
        candidate.line.ascent = ascent;
        candidate.line.descent = descent;
        // Extra height goes above the glyphs, as on the platform.
        candidate.line.baseline = top + (height - natural) + ascent;
        candidate.line.rect = { 0, top, 0, height };
    }

    // Stacks the lines until the line limit or the container's height is reached.
    bool LayoutBuilder::stackLines(std::vector<Candidate>& candidates) const
    {
        const auto& container = impl.container;
        size_t limit = container.maximumNumberOfLines > 0 ? container.maximumNumberOfLines : candidates.size();
        double top = 0;
        size_t visible = 0;
        for (auto& candidate : candidates) {
            if (visible == limit)
                break;
            placeVertically(candidate, top);
            if (visible > 0 && heightLimited && candidate.line.rect.maxY() > container.size.height + 1e-9)
                break;
            top = candidate.line.rect.maxY() + candidate.style.lineSpacing;
            ++visible;
        }
        bool textLeftOver = visible < candidates.size();
        candidates.resize(visible);
        return textLeftOver;
    }

    // The last line stands for all the text left over, shortened with an ellipsis by the container's mode.
    void LayoutBuilder::truncateLastLine(Candidate& last)
    {
        const auto& map = impl.map;
        auto lastLineEllipsis = ellipsizeMode(impl.container.lineBreakMode);
        impl.truncated = true;
        last.line.range = { last.line.range.location, impl.string.length() - last.line.range.location };
        if (!widthLimited || lastLineEllipsis == PANGO_ELLIPSIZE_NONE)
            return;
        size_t startByte = map.utf8Offset(last.line.range.location);
        std::string rest;
        if (lastLineEllipsis == PANGO_ELLIPSIZE_END) {
            // The line keeps its own text; when what follows is in later paragraphs, an ellipsis says so.
            rest = text.substr(startByte, last.paragraphContentEnd - startByte);
            if (last.paragraphContentEnd < text.size())
                rest += "\xE2\x80\xA6";
        } else {
            // The end of the text shows, so it is brought onto the line.
            rest = joinedOnOneLine(std::string_view(text).substr(startByte));
        }
        ParagraphStyle oneLine = last.style;
        oneLine.lineBreakMode = impl.container.lineBreakMode;
        auto layout = makeLayout(rest, startByte, oneLine, lastLineEllipsis);
        impl.work.scannedBytes += rest.size();
        restoreEllipsisWidths(layout.get());
        last.placed = { layout.get(), pango_layout_get_line_readonly(layout.get(), 0), startByte, 0,
            lineOffsetsInLayout(layout.get()).front() };
        last.line.truncated = true;
        impl.layouts.push_back(std::move(layout));
        placeVertically(last, last.line.rect.minY());
    }

    // Horizontal placement: alignment within the container width, or within the widest line when unlimited.
    void LayoutBuilder::placeAcross(std::vector<Candidate>& candidates)
    {
        double widest = 0;
        for (auto& candidate : candidates) {
            // Summed from the runs rather than asked from Pango, which caches widths from before the ellipsis
            // was narrowed.
            double width = 0;
            for (GSList* item = candidate.placed.line->runs; item; item = item->next) {
                auto* run = static_cast<PangoGlyphItem*>(item->data);
                width += detail::glyphStringWidth(
                    run->item->analysis.font, run->glyphs, impl.requestedPointSize(candidate.placed, run));
            }
            candidate.line.usedRect = { 0, candidate.line.rect.minY(), width, candidate.line.rect.height() };
            widest = std::max(widest, candidate.line.usedRect.width());
        }
        double bandWidth = widthLimited ? impl.container.size.width : widest;
        for (auto& candidate : candidates) {
            bool rightToLeft = candidate.placed.line->resolved_dir == PANGO_DIRECTION_RTL;
            double width = candidate.line.usedRect.width();
            double x = 0;
            switch (candidate.style.alignment) {
            case TextAlignment::Left:
                break;
            case TextAlignment::Right:
                x = bandWidth - width;
                break;
            case TextAlignment::Center:
                x = (bandWidth - width) / 2;
                break;
            case TextAlignment::Natural:
            case TextAlignment::Justified:
                x = rightToLeft ? bandWidth - width : 0;
                break;
            }
            candidate.placed.x = x;
            candidate.line.usedRect.origin.x = x;
            candidate.line.rect.size.width = bandWidth;
            impl.placed.push_back(candidate.placed);
            impl.lines.push_back(candidate.line);
        }
    }

} // namespace

void TextLayout::Impl::build()
{
    std::lock_guard lock(detail::textLock());
    context = detail::createContext();
    map = detail::Utf16Map(string.string());
    const std::string& text = string.string();
    if (text.empty())
        return;

    LayoutBuilder builder { *this, text, !isUnlimited(container.size.width), !isUnlimited(container.size.height) };
    auto candidates = builder.breakParagraphs();
    if (builder.stackLines(candidates) && !candidates.empty())
        builder.truncateLastLine(candidates.back());
    builder.placeAcross(candidates);

    if (!lines.empty()) {
        double minX = lines.front().usedRect.minX();
        double maxX = lines.front().usedRect.maxX();
        for (auto& line : lines) {
            minX = std::min(minX, line.usedRect.minX());
            maxX = std::max(maxX, line.usedRect.maxX());
            truncated = truncated || line.truncated;
        }
        usedRect = { minX, 0, maxX - minX, lines.back().rect.maxY() };
    }
}

void TextLayout::Impl::forEachRun(const std::function<void(size_t, PangoGlyphItem*, double)>& visit) const
{
    for (size_t i = 0; i < placed.size(); ++i) {
        double x = placed[i].x;
        for (GSList* item = placed[i].line->runs; item; item = item->next) {
            auto* run = static_cast<PangoGlyphItem*>(item->data);
            visit(i, run, x);
            x += detail::glyphStringWidth(run->item->analysis.font, run->glyphs, requestedPointSize(placed[i], run));
        }
    }
}

TextLayout::TextLayout(const AttributedString& string, const TextContainer& container)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->string = string;
    m_impl->container = container;
    m_impl->build();
}

TextLayout::~TextLayout()
{
    if (m_impl) {
        // Pango objects are released under the lock, like every other use of them.
        std::lock_guard lock(detail::textLock());
        m_impl.reset();
    }
}

TextLayout::TextLayout(TextLayout&&) noexcept = default;

TextLayout& TextLayout::operator=(TextLayout&& other) noexcept
{
    std::swap(m_impl, other.m_impl);
    std::lock_guard lock(detail::textLock());
    other.m_impl.reset();
    return *this;
}

gfx::Rect TextLayout::boundingRect(const AttributedString& string, gfx::Size size, bool usesFontLeading)
{
    TextContainer container;
    container.size = size;
    container.usesFontLeading = usesFontLeading;
    return TextLayout(string, container).usedRect();
}

const AttributedString& TextLayout::attributedString() const
{
    return m_impl->string;
}
const TextContainer& TextLayout::container() const
{
    return m_impl->container;
}
const std::vector<LayoutLine>& TextLayout::lines() const
{
    return m_impl->lines;
}
gfx::Rect TextLayout::usedRect() const
{
    return m_impl->usedRect;
}
bool TextLayout::isTruncated() const
{
    return m_impl->truncated;
}
TextLayout::BreakingWork TextLayout::breakingWork() const
{
    return m_impl->work;
}

TextRange TextLayout::visibleRange() const
{
    if (m_impl->lines.empty())
        return {};
    return { 0, m_impl->lines.back().range.end() };
}

} // namespace text
