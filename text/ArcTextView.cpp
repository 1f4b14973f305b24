#include "text/ArcTextView.h"

#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/text/GlyphRun.h"
#include "platform/text/TextLayout.h"

Ref<ArcTextView> ArcTextView::create(gfx::Rect frame)
{
    return std::make_shared<ArcTextView>(frame);
}

ArcTextView::ArcTextView(gfx::Rect frame)
    : ui::View(frame)
{
}

void ArcTextView::setArc(Arc arc)
{
    radius = arc.radius;
    arcCenter = arc.center;
    _arcAngle = arc.angle;
    _arcAngleRadian = arc.angle * M_PI / 180;
}

std::vector<GlyphArcInfo> ArcTextView::prepareGlyphArcInfo(const std::vector<text::GlyphRun>& line, double arcAngle)
{
    std::vector<GlyphArcInfo> infos;
    double lineWidth = 0;
    for (auto& run : line) {
        for (auto& glyph : run.glyphs()) {
            infos.push_back({ glyph.advance, 0 });
            lineWidth += glyph.advance;
        }
    }
    if (infos.empty() || lineWidth == 0)
        return infos;
    infos[0].angle = (infos[0].width / 2) / lineWidth * arcAngle;
    for (size_t i = 1; i < infos.size(); ++i)
        infos[i].angle = (infos[i - 1].width / 2 + infos[i].width / 2) / lineWidth * arcAngle;
    return infos;
}

void ArcTextView::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    if (outlineColor && outlineWidth != 0) {
        outlineWidth = std::min(outlineWidth, outlineMaxWidth);
        drawArcText(context, true, *outlineColor);
    }
    drawArcText(context, false, textColor);
}

void ArcTextView::drawArcText(gfx::GraphicsContext& context, bool stroke, gfx::Color color)
{
    text::TextAttributes attributes;
    attributes.font = m_textFont;
    attributes.foregroundColor = color;
    attributedString = text::AttributedString(m_text, attributes);
    text::TextLayout layout(*attributedString);
    auto runs = layout.glyphRuns();
    auto infos = prepareGlyphArcInfo(runs, _arcAngleRadian);
    if (infos.empty())
        return;

    gfx::GraphicsStateSaver saver(context);
    // The arc is laid out with y upwards from the bottom left; the flip is added to whatever transform the
    // context has, so snapshots and exports at any scale or offset land in the same place.
    context.translate(0, bounds().height());
    context.scale(1, -1);
    context.translate(arcCenter.x, arcCenter.y);
    context.rotate(_arcAngleRadian / 2);
    size_t g = 0;
    for (auto& run : runs) {
        auto& glyphs = run.glyphs();
        for (size_t i = 0; i < glyphs.size(); ++i, ++g) {
            context.rotate(-infos[g].angle);
            gfx::GraphicsStateSaver glyphSaver(context);
            // Centre the glyph on the vertical axis through the arc centre, baseline at the radius, upright.
            context.translate(-infos[g].width / 2, radius);
            context.scale(1, -1);
            if (stroke)
                run.strokeGlyph(context, i, { 0, 0 }, color, outlineWidth);
            else
                run.fillGlyph(context, i, { 0, 0 }, color);
        }
    }
}
