/*
 * Draws a label as an outline pass under a fill pass, and finds a font size for the label's
 * height. fittingFont searches between the two adjust limits, asking textHeight to measure each
 * candidate at the label's present width. drawText takes one prepared layout for both passes and
 * keeps a recoloured copy of it for the outline between draws.
 */
#include "text/ZZYLabel.h"

#include <limits>

#include "platform/gfx/GraphicsContext.h"
#include "platform/text/TextLayout.h"

Ref<ZZYLabel> ZZYLabel::create(gfx::Rect frame)
{
    return std::make_shared<ZZYLabel>(frame);
}

ZZYLabel::ZZYLabel(gfx::Rect frame)
    : ui::Label(frame)
{
    setBackgroundColor(gfx::Color::clear());
}

double ZZYLabel::textHeight(double fontSize) const
{
    double width = bounds().width();
    text::Font font = this->font().withSize(fontSize);
    text::AttributedString measured;
    auto attributed = attributedText();
    if (attributed.length() > 0) {
        // Every run takes the probe font; paragraph styles and colours stay.
        measured = attributed;
        text::TextAttributes fontOnly;
        fontOnly.font = font;
        measured.addAttributes(fontOnly, { 0, measured.length() });
    } else {
        text::TextAttributes attributes;
        attributes.font = font;
        text::ParagraphStyle style;
        style.lineBreakMode = lineBreakMode();
        attributes.paragraphStyle = style;
        // An empty text is measured as one space, so it has the height of a line rather than none.
        measured = text::AttributedString(text().empty() ? std::string(" ") : text(), attributes);
    }
    return text::TextLayout::boundingRect(measured, { width, std::numeric_limits<double>::max() }).height();
}

// Bisects the size, moving a limit one past each probe that misses by over half a point. Take
// limits 10 and 20, height 20 and text 1.2 times its font size high: 15 measures 18, so lo becomes
// 16; 18 measures 21.6, so hi becomes 17; 16.5 measures 19.8, which is close enough, and the
// result is one less, 15.5.
text::Font ZZYLabel::fittingFont() const
{
    if (text().empty())
        return font();
    double height = bounds().height();
    double lo = adjustMinimumFontSize;
    double hi = adjustMaximumFontSize;
    // Inverted bounds (never set by an owner) keep the current font rather than a size of 0 or below.
    if (lo > hi)
        return font();
    double probe = 0;
    double size = 0;
    while (true) {
        probe = lo + (hi - lo) * 0.5;
        double spare = height - textHeight(probe);
        if (probe == lo || probe == hi) {
            size = spare >= 0 ? probe : probe - 1;
            break;
        }
        if (spare < -0.5) {
            hi = probe - 1;
        } else if (spare > 0.5) {
            lo = probe + 1;
        } else {
            size = probe - 1;
            break;
        }
        if (lo > hi) {
            size = probe - 1;
            break;
        }
    }
    return font().withSize(size);
}

void ZZYLabel::drawText(gfx::GraphicsContext& context, gfx::Rect rect)
{
    PreparedText prepared = prepareText(rect);
    // The stroke pass carries the label's shadow; the fill pass covers the inner half of the stroke.
    {
        // This saver's scope ends before the fill, so the shadow, line join and width set here do
        // not reach it.
        gfx::GraphicsStateSaver saver(context);
        if (shadowColor())
            context.setShadow({ shadowOffset(), 0, shadowColor()->resolved() });
        context.setLineJoin(gfx::LineJoin::Round);
        context.setLineWidth(outlineWidth);
        // The stroke takes the very text the fill pass draws (shrunk to fit, if it was).
        gfx::Color strokeColor = outlineColor.value_or(textColor().resolved());
        // The recoloured copy is laid out again only when the prepared layout or the stroke colour
        // changes. It takes the same container, so its lines break within the same space as the
        // fill's.
        if (!m_strokeLayout || m_strokeSource != prepared.layout || m_strokeColor != strokeColor) {
            auto strokeText = prepared.layout->attributedString();
            text::TextAttributes color;
            color.foregroundColor = strokeColor;
            strokeText.addAttributes(color, { 0, strokeText.length() });
            m_strokeLayout = std::make_unique<text::TextLayout>(strokeText, prepared.layout->container());
            m_strokeSource = prepared.layout;
            m_strokeColor = strokeColor;
        }
        m_strokeLayout->drawGlyphs(context, prepared.origin, text::TextDrawingMode::Stroke, outlineWidth);
    }
    gfx::GraphicsStateSaver saver(context);
    prepared.layout->draw(context, prepared.origin);
}
