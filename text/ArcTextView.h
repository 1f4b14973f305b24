#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/ui/View.h"

namespace text {
class GlyphRun;
}

// One glyph of a curved line while it is drawn: its advance and the turn of the drawing before it.
struct GlyphArcInfo {
    double width { 0 };
    double angle { 0 };
};

// One line of text drawn glyph by glyph along a circular arc, with an optional outline stroked under the
// fill (the curved look of a text object). The owner sets text, look and arc and asks for a redraw; nothing
// is cached between passes. Main thread only.
class ArcTextView : public ui::View {
public:
    static Ref<ArcTextView> create(gfx::Rect frame = {});
    explicit ArcTextView(gfx::Rect frame = {});

    // Where the glyphs go.
    struct Arc {
        // From the arc centre to the glyphs' baseline; negative puts the text below the centre.
        double radius { 150 };
        // In the drawing space: points, origin at the bottom left, y upwards.
        gfx::Point center { 160, 250 };
        // The angle the line spans, in degrees; positive bends it over the centre.
        double angle { 0 };
    };

    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    const text::Font& textFont() const { return m_textFont; }
    void setTextFont(text::Font font) { m_textFont = std::move(font); }
    void setTextColor(gfx::Color color) { textColor = color; }
    // A width above the maximum is drawn at the maximum.
    void setOutline(std::optional<gfx::Color> color, double width)
    {
        outlineColor = color;
        outlineWidth = width;
    }
    Arc arc() const { return { radius, arcCenter, _arcAngle }; }
    void setArc(Arc);

    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;
    // One pass: stroked outline (with `stroke`) or fill, in `color`.
    void drawArcText(gfx::GraphicsContext&, bool stroke, gfx::Color color);
    // Shares `arcAngle` (radians) among the glyphs in proportion to the distances between their centres.
    static std::vector<GlyphArcInfo> prepareGlyphArcInfo(const std::vector<text::GlyphRun>& line, double arcAngle);

private:
    std::optional<text::AttributedString> attributedString;
    text::Font m_textFont { text::Font::systemFont(32) };
    std::string m_text { "Vavid Style Label" };
    gfx::Color textColor { gfx::Color::black() };
    std::optional<gfx::Color> outlineColor { gfx::Color::black() };
    double outlineWidth { 0 };
    double outlineMaxWidth { 6 };
    double radius { 150 };
    gfx::Point arcCenter { 160, 250 };
    double middleAngle { -90 };
    double _arcAngleRadian { 0 };
    double _arcAngle { 0 };
    bool showsGlyphBounds { false };
    bool showsLineMetrics { false };
    bool dimsSubstitutedGlyphs { false };
    bool enableShadow { false };
    gfx::Color shadowColor { gfx::Color::white() };
    double blurShadow { 0 };
    double xOffsetShadow { 0 };
    double yOffsetShadow { 0 };
};
