/*
 * Draws single glyphs into small bitmaps and reads back pixels whose colour follows from the
 * geometry of the test font. Canvas owns the bitmap and maps points to pixels, letterH builds the
 * usual text, and each test lays text out with TextLayout and draws it through the bitmap's
 * context before reading. The later tests also draw single glyphs of a run, where the given
 * position is a point on the baseline and not the top left corner of the layout.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/text/TextLayout.h"
#include "tests/platform/text/TextTestSupport.h"

namespace text {
namespace {

    using testing::kBlue;
    using testing::kRed;

    // "H" of the test font at 20 pt drawn at the origin: a box from x 2 to 12 and y 2 to 16 (baseline 16).
    struct Canvas {
        explicit Canvas(double scale = 1)
        {
            // The size is in points, so scale 3 needs 90 by 60 pixels: at(7, 18) then reads row
            // 54, which a bitmap of 20 rows would not have.
            auto created = gfx::BitmapContext::create({ 30, 20 }, scale);
            // EXPECT rather than ASSERT, because ASSERT returns from the function and gtest does
            // not allow that in a constructor.
            EXPECT_TRUE(created.hasValue());
            bitmap = std::move(created).value();
        }

        // Pixel at a point, so checks read the same at any scale.
        gfx::Pixel at(double x, double y)
        {
            // The cast truncates, so a point picks the pixel that holds it: at(1, 9) reads pixel
            // (1, 9) at scale 1 and (3, 27) at scale 3.
            return bitmap->readPixel(static_cast<int>(x * bitmap->scale()), static_cast<int>(y * bitmap->scale()));
        }

        std::unique_ptr<gfx::BitmapContext> bitmap;
    };

    // Blue is set as the stroke colour even without a stroke width; the "fill" case shows that the
    // colour alone strokes nothing.
    AttributedString letterH(gfx::Color fill, std::optional<double> strokeWidth = std::nullopt)
    {
        TextAttributes attributes;
        attributes.font = testing::testFont(20);
        attributes.foregroundColor = fill;
        attributes.strokeWidth = strokeWidth;
        attributes.strokeColor = kBlue;
        return AttributedString("H", attributes);
    }

    constexpr gfx::Pixel kClear {};
    constexpr gfx::Pixel kOpaqueRed { 255, 0, 0, 255 };
    constexpr gfx::Pixel kOpaqueBlue { 0, 0, 255, 255 };

    TEST(TextDrawingTest, FillAndStrokePassesDrawWhereExpected)
    {
        struct Case {
            const char* name;
            // A plain function pointer, so the lambdas in the table cannot capture anything.
            void (*draw)(gfx::GraphicsContext&);
            // Outside the glyph (x 1), just inside its edge (x 3), in its middle (x 7), all at y 9.
            gfx::Pixel outside;
            gfx::Pixel edge;
            gfx::Pixel middle;
        } cases[] = {
            { "fill", [](gfx::GraphicsContext& c) { TextLayout(letterH(kRed)).drawGlyphs(c, {}); }, kClear, kOpaqueRed,
                kOpaqueRed },
            { "stroke centred on the outline",
                [](gfx::GraphicsContext& c) {
                    // A 4 pt line centred on the left edge at x 2 covers x 0 to 4, so x 1 and x 3
                    // are both blue. The right edge covers x 10 to 14, which leaves the middle at
                    // x 7 clear.
                    TextLayout(letterH(kBlue)).drawGlyphs(c, {}, TextDrawingMode::Stroke, 4);
                },
                kOpaqueBlue, kOpaqueBlue, kClear },
            { "outline pass then fill pass",
                [](gfx::GraphicsContext& c) {
                    TextLayout(letterH(kBlue)).drawGlyphs(c, {}, TextDrawingMode::Stroke, 4);
                    // The fill must come second: it covers the inner half of the outline, so x 3
                    // turns red and x 1 stays blue. In the other order x 3 would be blue.
                    TextLayout(letterH(kRed)).drawGlyphs(c, {});
                },
                kOpaqueBlue, kOpaqueRed, kOpaqueRed },
            { "a zero-width stroke draws nothing",
                [](gfx::GraphicsContext& c) {
                    TextLayout(letterH(kBlue)).drawGlyphs(c, {}, TextDrawingMode::Stroke, 0);
                },
                kClear, kClear, kClear },
            { "negative stroke width strokes over the fill",
                // -20 % of 20 pt: a 4 pt outline drawn after the fill.
                [](gfx::GraphicsContext& c) { TextLayout(letterH(kRed, -20)).drawGlyphs(c, {}); }, kOpaqueBlue,
                kOpaqueBlue, kOpaqueRed },
            { "positive stroke width strokes without filling",
                [](gfx::GraphicsContext& c) { TextLayout(letterH(kRed, 20)).drawGlyphs(c, {}); }, kOpaqueBlue,
                kOpaqueBlue, kClear },
        };
        // The same points must hold at both scales. A stroke width taken in pixels would fail at
        // scale 3: 4 pixels are 1.33 pt, too thin to reach x 1 or x 3.
        for (double scale : { 1.0, 3.0 }) {
            for (auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                Canvas canvas(scale);
                c.draw(canvas.bitmap->context());
                EXPECT_EQ(canvas.at(1, 9), c.outside) << canvas.at(1, 9).toString();
                EXPECT_EQ(canvas.at(3, 9), c.edge) << canvas.at(3, 9).toString();
                EXPECT_EQ(canvas.at(7, 9), c.middle) << canvas.at(7, 9).toString();
                // A 4 pt stroke reaches 2 pt below the baseline at 16, so row 18 is the first one
                // that stays clear in all cases.
                EXPECT_EQ(canvas.at(7, 18), kClear);
            }
        }
    }

    TEST(TextDrawingTest, BackgroundsUnderlinesAndOrigin)
    {
        Canvas canvas;
        auto string = letterH(kRed);
        TextAttributes extra;
        extra.backgroundColor = gfx::Color(0, 1, 0);
        extra.underlineStyle = UnderlineStyle::Single;
        // Adds to the attributes already there: the glyph must keep its red and its font, or the
        // checks below fail.
        string.addAttributes(extra, { 0, 1 });
        // The origin moves the glyph box to x 12 to 22, so x 17 is its middle, and x 5 lies left
        // of the whole line with its background.
        TextLayout(string).draw(canvas.bitmap->context(), { 10, 0 });
        EXPECT_EQ(canvas.at(17, 9), kOpaqueRed);
        // Above the glyph but inside its line: the background.
        EXPECT_EQ(canvas.at(17, 1), (gfx::Pixel { 0, 255, 0, 255 }));
        EXPECT_EQ(canvas.at(5, 9), kClear);
        // Below the baseline: the underline in the text colour.
        bool underlined = false;
        // Neither the place nor the thickness of the underline is fixed here: one solid red pixel
        // in rows 16 to 19 is enough.
        for (double y = 16.5; y < 20; y += 0.5)
            underlined = underlined || canvas.at(17, y) == kOpaqueRed;
        EXPECT_TRUE(underlined);
    }

    TEST(TextDrawingTest, ContextAlphaAppliesToText)
    {
        Canvas canvas;
        canvas.bitmap->context().setAlpha(0.5);
        TextLayout(letterH(kRed)).drawGlyphs(canvas.bitmap->context(), {});
        auto pixel = canvas.at(7, 9);
        // Pixels are premultiplied, so half-transparent red holds about 255 * 0.5 = 127.5 in both
        // alpha and red.
        EXPECT_NEAR(pixel.a, 128, 2);
        EXPECT_NEAR(pixel.r, 128, 2);
    }

    TEST(TextDrawingTest, ColourGlyphsAreFilledButNeverStroked)
    {
        TextAttributes attributes;
        attributes.font = testing::testFont(16);
        AttributedString emoji("\xF0\x9F\x98\x80", attributes);
        TextLayout layout(emoji);
        auto runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_TRUE(runs[0].hasColorGlyphs());
        // A colour glyph has no outline, so there is no path for a stroke to follow.
        EXPECT_TRUE(runs[0].glyphPath(0, {}).isEmpty());

        auto countInk = [](Canvas& canvas) {
            int ink = 0;
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 30; ++x)
                    ink += canvas.at(x, y).a > 0;
            }
            return ink;
        };
        Canvas stroked;
        layout.drawGlyphs(stroked.bitmap->context(), {}, TextDrawingMode::Stroke, 3);
        EXPECT_EQ(countInk(stroked), 0);
        Canvas filled;
        layout.drawGlyphs(filled.bitmap->context(), {});
        // A loose bound out of 600 pixels, since the picture itself is not the subject here.
        EXPECT_GT(countInk(filled), 50);
    }

    TEST(TextDrawingTest, GlyphsDrawOneByOneAtAnyPositionAndTurn)
    {
        TextLayout layout(letterH(kRed));
        auto run = layout.glyphRuns().at(0);
        Canvas canvas;
        auto& context = canvas.bitmap->context();
        // A quarter turn clockwise about (15, 10): the box x 2..12, y -14..0 from the origin lies on its side.
        context.save();
        // Moving before turning makes (15, 10) the centre of the turn. Turning first would send
        // the same move to (-10, 15), off the canvas.
        context.translate(15, 10);
        context.rotate(std::numbers::pi / 2);
        // The position centres the glyph box on the turning point. Without the turn it would cover
        // x 10 to 20 and y 3 to 17, and each of the four checks below would fail.
        run.fillGlyph(context, 0, { -7, 7 }, kRed);
        context.restore();
        // Glyph box in the turned space: x -5..5, y -7..7, so on screen x 8..22, y 5..15.
        EXPECT_EQ(canvas.at(9, 10), kOpaqueRed);
        EXPECT_EQ(canvas.at(21, 10), kOpaqueRed);
        EXPECT_EQ(canvas.at(15, 4), kClear);
        EXPECT_EQ(canvas.at(15, 16), kClear);

        Canvas outlined;
        // The position lies on the baseline, so y 16 puts the glyph where drawGlyphs puts it with
        // an origin of zero.
        run.strokeGlyph(outlined.bitmap->context(), 0, { 0, 16 }, kBlue, 4);
        EXPECT_EQ(outlined.at(1, 9), kOpaqueBlue);
        EXPECT_EQ(outlined.at(7, 9), kClear);
    }

} // namespace
} // namespace text
