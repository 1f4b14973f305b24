/*
 * Holds an attributed string and draws it vertically centred, shrinking the font when asked to.
 * The stored text may lack fonts and colours; displayedText fills these in from the label just
 * before measuring or drawing. Setters that change the look end in textDidChange, which drops the
 * cached layout and asks for new sizing and drawing. Drawing goes from draw through drawText to
 * prepareText, which reuses the cached layout or fits and builds a new one. Size queries build
 * their own layouts at full font size.
 */
#include "platform/ui/controls/Label.h"

#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/window/TraitCollection.h"

namespace ui {

namespace {

    constexpr double kUnlimited = text::TextContainer::kUnlimitedExtent;
    // Steps of the search for a shrinking font size that fits.
    constexpr int kFitSearchSteps = 8;
    // Text of a disabled label is drawn this faint.
    constexpr double kDisabledAlpha = 0.35;

    // The tiny allowance stops rounding noise from adding a point: 20.0000000001 gives 20, not 21.
    // The bottom edge is used instead of the height, so space above the text counts as well.
    gfx::Size ceilSize(gfx::Rect rect)
    {
        return { std::ceil(rect.width() - 1e-9), std::ceil(rect.maxY() - 1e-9) };
    }

} // namespace

// The layout together with the inputs it is checked against. Other inputs, such as the font or
// line limit, are not recorded here, so their setters must clear the cache through textDidChange.
struct Label::CachedLayout {
    gfx::Size size;
    double fontScale { 1 };
    InterfaceStyle style { InterfaceStyle::Light };
    bool highlighted { false };
    std::shared_ptr<const text::TextLayout> layout;
};

Ref<Label> Label::create(gfx::Rect frame)
{
    return base::makeRef<Label>(frame);
}

Label::Label(gfx::Rect frame)
    : View(frame)
    , m_font(text::Font::defaultFont())
{
    setUserInteractionEnabled(false);
}

// Defined here because destroying the cache needs the complete CachedLayout type.
Label::~Label() = default;

// Leaves the text colour out on purpose: a run without a colour takes the label's colour at the
// time it is displayed, which lets dynamic colours follow the appearance.
text::TextAttributes Label::baseAttributes() const
{
    text::TextAttributes attributes;
    attributes.font = m_font;
    text::ParagraphStyle style;
    style.alignment = m_alignment;
    attributes.paragraphStyle = style;
    return attributes;
}

void Label::textDidChange()
{
    m_cache = nullptr;
    invalidateIntrinsicContentSize();
    // A setter called while the label is drawing must not ask for another draw, or each draw would
    // cause the next.
    if (!m_drawing)
        setNeedsDisplay();
}

void Label::applyToWholeText(const text::TextAttributes& attributes)
{
    if (!m_text.isEmpty())
        m_text.addAttributes(attributes, { 0, m_text.length() });
}

void Label::setText(std::string text)
{
    // Replaces the whole string, so attributes that came with an earlier attributed text are gone.
    m_text = text::AttributedString(text, baseAttributes());
    textDidChange();
}

// Returns the text with the label's font and colour filled in where a run has none. The colour is
// resolved now, so the copy no longer follows changes of appearance. The stored text stays
// untouched.
text::AttributedString Label::attributedText() const
{
    text::AttributedString result = m_text;
    for (auto& run : m_text.runs()) {
        text::TextAttributes filled;
        if (!run.attributes.font)
            filled.font = m_font;
        if (!run.attributes.foregroundColor)
            filled.foregroundColor = m_textColor.resolved();
        if (!filled.isEmpty())
            result.addAttributes(filled, run.range);
    }
    return result;
}

void Label::setAttributedText(text::AttributedString text)
{
    m_text = std::move(text);
    textDidChange();
}

void Label::setFont(std::optional<text::Font> font)
{
    // No font means the default one. The choice then overwrites the fonts of individual runs as
    // well.
    m_font = font.value_or(text::Font::defaultFont());
    text::TextAttributes attributes;
    attributes.font = m_font;
    applyToWholeText(attributes);
    textDidChange();
}

void Label::setTextColor(DynamicColor color)
{
    m_textColor = color;
    // The label's colour replaces every run's, so dynamic colours keep resolving when drawn.
    if (!m_text.isEmpty())
        m_text.removeAttribute(text::AttributeKey::ForegroundColor, { 0, m_text.length() });
    textDidChange();
}

void Label::setTextAlignment(text::TextAlignment alignment)
{
    m_alignment = alignment;
    // Loops over a copy of the runs, because addAttributes changes the string whose runs are being
    // visited.
    for (auto& run : std::vector(m_text.runs())) {
        text::TextAttributes attributes;
        // Starts from the run's own paragraph style, so that settings other than the alignment
        // survive.
        text::ParagraphStyle style = run.attributes.resolvedParagraphStyle();
        style.alignment = alignment;
        attributes.paragraphStyle = style;
        m_text.addAttributes(attributes, run.range);
    }
    textDidChange();
}

void Label::setNumberOfLines(size_t lines)
{
    m_numberOfLines = lines;
    textDidChange();
}

void Label::setLineBreakMode(text::LineBreakMode mode)
{
    m_lineBreakMode = mode;
    textDidChange();
}

void Label::setHighlightedTextColor(std::optional<DynamicColor> color)
{
    m_highlightedTextColor = color;
    // The cached layout was built with resolved colours, so even a change of colour alone has to
    // drop it.
    textDidChange();
}

void Label::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    textDidChange();
}

void Label::setEnabled(bool enabled)
{
    m_enabled = enabled;
    textDidChange();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSize = adjusts;
    textDidChange();
}

void Label::setMinimumScaleFactor(double factor)
{
    // Both ends of the range switch the shrinking off: fontScaleToFit returns 1 for a factor of 0
    // or of 1.
    m_minimumScaleFactor = std::clamp(factor, 0.0, 1.0);
    textDidChange();
}

void Label::setShadowColor(std::optional<DynamicColor> color)
{
    m_shadowColor = color;
    textDidChange();
}

void Label::setShadowOffset(gfx::Size offset)
{
    m_shadowOffset = offset;
    textDidChange();
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    m_preferredMaxLayoutWidth = width;
    textDidChange();
}

// Builds the string that is measured and drawn, with gaps filled and fonts scaled run by run.
// Since each run is scaled from its own size, mixed sizes keep their proportions: at 0.5, runs of
// 20 and 12 become 10 and 6. It reads the runs of m_text while writing to the copy, so the loop is
// not disturbed.
text::AttributedString Label::displayedText(double fontScale) const
{
    text::AttributedString result = m_text;
    std::optional<gfx::Color> highlight;
    if (m_highlighted && m_highlightedTextColor)
        highlight = m_highlightedTextColor->resolved();
    gfx::Color color = m_textColor.resolved();
    for (auto& run : m_text.runs()) {
        text::TextAttributes attributes;
        text::Font font = run.attributes.font.value_or(m_font);
        if (fontScale != 1)
            font = font.withSize(font.pointSize() * fontScale);
        attributes.font = font;
        // The highlight colour overrides even a run's own colour, while the label's ordinary
        // colour only fills gaps.
        if (highlight)
            attributes.foregroundColor = *highlight;
        else if (!run.attributes.foregroundColor)
            attributes.foregroundColor = color;
        if (!m_enabled)
            attributes.foregroundColor
                = attributes.foregroundColor.value_or(*run.attributes.foregroundColor).withAlpha(kDisabledAlpha);
        // Lines wrap by words; the label's mode decides how the last line ends.
        text::ParagraphStyle style = run.attributes.resolvedParagraphStyle();
        // A run that brings its own paragraph style keeps its alignment; the others take the
        // label's.
        if (!run.attributes.paragraphStyle)
            style.alignment = m_alignment;
        if (style.lineBreakMode != text::LineBreakMode::CharWrapping)
            style.lineBreakMode = text::LineBreakMode::WordWrapping;
        attributes.paragraphStyle = style;
        result.addAttributes(attributes, run.range);
    }
    return result;
}

text::TextContainer Label::containerFor(gfx::Size size) const
{
    text::TextContainer container;
    container.size = size;
    container.maximumNumberOfLines = m_numberOfLines;
    container.lineBreakMode = m_lineBreakMode;
    return container;
}

// Finds the font scale, from the minimum factor up to 1, at which the text fits the size. One line
// is judged by width alone; several lines by line count, truncation and height. If nothing fits,
// the minimum is returned and the text is left to be cut off.
double Label::fontScaleToFit(gfx::Size size) const
{
    if (!m_adjustsFontSize || m_minimumScaleFactor <= 0 || m_minimumScaleFactor >= 1 || m_text.isEmpty())
        return 1;
    auto fits = [&](double scale) {
        auto string = displayedText(scale);
        // Measured without a width limit, since a layout held to the label's width would not show
        // how far the text overruns.
        if (m_numberOfLines == 1)
            return text::TextLayout::boundingRect(string, { kUnlimited, kUnlimited }).width() <= size.width + 1e-6;
        text::TextLayout layout(string, containerFor({ size.width, kUnlimited }));
        bool linesFit = m_numberOfLines == 0 || layout.lines().size() <= m_numberOfLines;
        return linesFit && !layout.isTruncated() && layout.usedRect().maxY() <= size.height + 1e-6;
    };
    if (fits(1))
        return 1;
    if (m_numberOfLines == 1) {
        // Font metrics scale linearly, so one division finds the size; the check catches rounding.
        double natural = text::TextLayout::boundingRect(displayedText(1), { kUnlimited, kUnlimited }).width();
        // Text 200 wide in a label 150 wide gives 0.75. With a minimum factor of 0.8 the result is
        // 0.8, and the text stays too wide.
        double scale = std::max(m_minimumScaleFactor, natural > 0 ? size.width / natural : 1);
        return fits(scale) ? scale : m_minimumScaleFactor;
    }
    double low = m_minimumScaleFactor;
    double high = 1;
    // The search below needs a lower end that fits, so this case has to leave first.
    if (!fits(low))
        return low;
    // Throughout the loop low fits and high does not. From 0.5 and 1 the first try is 0.75, and
    // eight halvings narrow the gap to about 0.002.
    for (int step = 0; step < kFitSearchSteps; ++step) {
        double middle = (low + high) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle;
    }
    // Returns the end known to fit, not the last value tried.
    return low;
}

Label::PreparedText Label::prepareText(gfx::Rect rect) const
{
    // The style belongs to the cache check because the layout contains colours resolved for one
    // appearance.
    InterfaceStyle style = TraitCollection::currentStyle();
    // Fitting the font costs several layouts, so it is redone only when what it depends on changed.
    if (!m_cache || m_cache->size != rect.size || m_cache->style != style || m_cache->highlighted != m_highlighted) {
        double scale = fontScaleToFit(rect.size);
        m_cache = std::make_unique<CachedLayout>();
        m_cache->size = rect.size;
        m_cache->fontScale = scale;
        m_cache->style = style;
        m_cache->highlighted = m_highlighted;
        m_cache->layout = std::make_shared<text::TextLayout>(displayedText(scale), containerFor(rect.size));
    }
    double height = m_cache->layout->usedRect().maxY();
    // Centres the text vertically: text 16 high in a rectangle 40 high starts 12 down. Text taller
    // than the rectangle starts above it and overflows equally at both ends.
    gfx::Point origin { rect.minX(), rect.minY() + (rect.height() - height) / 2 };
    return { m_cache->layout, origin, m_cache->fontScale };
}

// Lays the text out at full font size in the given width with no height limit, then trims the
// result to the bounds and centres it vertically. The caller's line limit replaces the label's
// own.
gfx::Rect Label::textRect(gfx::Rect bounds, size_t numberOfLines) const
{
    text::TextContainer container = containerFor({ bounds.width(), kUnlimited });
    container.maximumNumberOfLines = numberOfLines;
    gfx::Size size = ceilSize(text::TextLayout(displayedText(1), container).usedRect());
    size.width = std::min(size.width, bounds.width());
    size.height = std::min(size.height, bounds.height());
    return { bounds.minX(), bounds.minY() + (bounds.height() - size.height) / 2, size.width, size.height };
}

void Label::drawText(gfx::GraphicsContext& context, gfx::Rect rect)
{
    PreparedText prepared = prepareText(rect);
    // Restores the context afterwards, so the shadow does not spread to later drawing.
    gfx::GraphicsStateSaver saver(context);
    if (m_shadowColor)
        context.setShadow({ m_shadowOffset, 0, m_shadowColor->resolved() });
    prepared.layout->draw(context, prepared.origin);
}

void Label::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    if (m_text.isEmpty())
        return;
    // Set around drawText so that textDidChange can tell when a change comes from within drawing.
    m_drawing = true;
    drawText(context, bounds());
    m_drawing = false;
}

gfx::Size Label::intrinsicContentSize() const
{
    if (m_text.isEmpty())
        return { 0, 0 };
    double width = kUnlimited;
    // Text of more than one line needs a width to wrap in: the preferred width if set, else the
    // current bounds, else no limit. The reported height can therefore change once the label has
    // been given a width.
    if (m_numberOfLines != 1)
        width = m_preferredMaxLayoutWidth > 0 ? m_preferredMaxLayoutWidth
                                              : (bounds().width() > 0 ? bounds().width() : kUnlimited);
    return ceilSize(text::TextLayout(displayedText(1), containerFor({ width, kUnlimited })).usedRect());
}

gfx::Size Label::sizeThatFits(gfx::Size size) const
{
    if (m_text.isEmpty())
        return { 0, 0 };
    // A single line ignores the offered width and reports its full length, which may exceed the
    // offer. Several lines wrap within the offer, and a width of zero or less counts as no limit.
    double width = m_numberOfLines != 1 && size.width > 0 ? size.width : kUnlimited;
    return ceilSize(text::TextLayout(displayedText(1), containerFor({ width, kUnlimited })).usedRect());
}

} // namespace ui
