/*
 * Draws small shapes through the graphics context and reads single pixels back, to pin down its
 * state, paths, transforms, clips, masks, gradients, shadows, layers and blend modes. A drawing
 * test makes fresh bitmaps, sets the state, draws and compares, so nothing carries over between
 * tests. Shapes mostly end on whole pixels, which allows exact comparison; pixelNear takes over
 * where alpha or blending rounds. Two mask tests go further and compare with a picture built by
 * direct cairo calls.
 */
#include "platform/gfx/GraphicsContext.h"

#include <cmath>
#include <numbers>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "tests/platform/gfx/GfxTestSupport.h"

using namespace gfx;
using gfx::testing::pixelNear;
using gfx::testing::transformsNear;

namespace {

// Pixels read back are premultiplied. These constants are fully opaque or fully transparent, so
// they look the same either way; half-transparent red is expected as { 128, 0, 0, 128 }.
constexpr Pixel kTransparent { 0, 0, 0, 0 };
constexpr Pixel kRed { 255, 0, 0, 255 };
constexpr Pixel kGreen { 0, 255, 0, 255 };
constexpr Pixel kBlue { 0, 0, 255, 255 };
constexpr Pixel kWhite { 255, 255, 255, 255 };
constexpr Pixel kBlack { 0, 0, 0, 255 };

// The size is in points, whereas readPixel takes pixels: at scale 2 the bitmap is 80 x 60 pixels,
// and point (5, 5) is found at pixel (10, 10).
std::unique_ptr<BitmapContext> makeBitmap(double scale = 1)
{
    return BitmapContext::create({ 40, 30 }, scale).valueOrFixme();
}

// The pixel must already be premultiplied, as the image is built without conversion: { 0, 0, 128,
// 128 } is blue at half alpha.
Ref<Image> solidImage(IntSize size, Pixel pixel)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < size.width * size.height; ++i)
        rgba.insert(rgba.end(), { pixel.r, pixel.g, pixel.b, pixel.a });
    return Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, AlphaFormat::Premultiplied).valueOrFixme();
}

} // namespace

TEST(GraphicsContextTest, FillsPathsWithTheFillColour)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 10, 10, 10, 10 });
    // The rectangle covers pixels 10 to 19. The four reads test its first and last pixel and the
    // neighbours just outside.
    EXPECT_EQ(bitmap->readPixel(10, 10), kRed);
    EXPECT_EQ(bitmap->readPixel(19, 19), kRed);
    EXPECT_EQ(bitmap->readPixel(20, 10), kTransparent);
    EXPECT_EQ(bitmap->readPixel(9, 10), kTransparent);

    // Even-odd leaves the middle of two nested squares empty.
    Path ring = Path::rect({ 22, 2, 16, 16 });
    ring.addRect({ 26, 6, 8, 8 });
    context.setFillColor(Color(0, 0, 1));
    context.fillPath(ring, FillRule::EvenOdd);
    EXPECT_EQ(bitmap->readPixel(23, 3), kBlue);
    EXPECT_EQ(bitmap->readPixel(30, 10), kTransparent);
    // Pixel (30, 10) lies within both squares. Even-odd counts two and leaves it empty; under
    // non-zero the squares wind the same way and add up, so the same path now fills it.
    context.fillPath(ring, FillRule::NonZero);
    EXPECT_EQ(bitmap->readPixel(30, 10), kBlue);

    context.setFillColor(Color(0, 1, 0, 0.5));
    context.fillRect({ 0, 25, 40, 5 });
    // Half of 255 rounds to 128, in the green channel as well because it is multiplied by alpha.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(5, 27), { 0, 128, 0, 128 }));
}

TEST(GraphicsContextTest, StrokesUseWidthCapJoinAndDash)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.setStrokeColor(Color::black());
    // The default width is one point: a line along a pixel centre covers one row exactly.
    Path line;
    line.moveTo({ 5, 2.5 });
    line.lineTo({ 35, 2.5 });
    context.strokePath(line);
    EXPECT_EQ(bitmap->readPixel(10, 2), kBlack);
    EXPECT_EQ(bitmap->readPixel(10, 1), kTransparent);
    EXPECT_EQ(bitmap->readPixel(4, 2), kTransparent) << "butt caps stop at the end";

    context.setLineWidth(4);
    context.setLineCap(LineCap::Square);
    Path capped;
    capped.moveTo({ 10, 10 });
    capped.lineTo({ 20, 10 });
    context.strokePath(capped);
    // Width 4 adds 2 at the end, so the stroke starts at x = 8 instead of 10: pixel 8 is covered
    // and pixel 7 isn't.
    EXPECT_EQ(bitmap->readPixel(8, 10), kBlack) << "square caps extend by half the width";
    EXPECT_EQ(bitmap->readPixel(7, 10), kTransparent);

    context.setLineWidth(2);
    context.setLineCap(LineCap::Butt);
    // Dashes of 4 and gaps of 4 along x paint 0 to 4, leave 4 to 8 and paint 8 to 12, which pixels
    // 1, 5 and 9 sample.
    context.setLineDash({ 4, 4 });
    Path dashed;
    dashed.moveTo({ 0, 20 });
    dashed.lineTo({ 40, 20 });
    context.strokePath(dashed);
    EXPECT_EQ(bitmap->readPixel(1, 20), kBlack);
    EXPECT_EQ(bitmap->readPixel(5, 20), kTransparent);
    EXPECT_EQ(bitmap->readPixel(9, 20), kBlack);
    StrokeStyle style = context.strokeStyle();
    EXPECT_EQ(style.dash, (std::vector<double> { 4, 4 }));
    EXPECT_EQ(style.lineWidth, 2);

    // Invalid dashes draw solid lines instead of breaking the context.
    context.setLineDash({ 0, 0 });
    // The dash { 4, 4 } is still set when these two arrive. An invalid dash must clear it, not
    // leave it in place, which the empty list below shows.
    context.setLineDash({ -1, 2 });
    EXPECT_TRUE(context.strokeStyle().dash.empty());
    Path solid;
    solid.moveTo({ 0, 26 });
    solid.lineTo({ 40, 26 });
    context.strokePath(solid);
    EXPECT_EQ(bitmap->readPixel(5, 26), kBlack);
}

TEST(GraphicsContextTest, MiterJoinsFallBackToBevelsPastTheLimit)
{
    // The edges meet at a right angle, so the miter is 1 / sin(45°) = 1.41 times the line width. A
    // limit of 10 allows that and a limit of 1 doesn't. The miter's tip reaches 2 * 1.41 = 2.83
    // above the corner, to y = 7.17, inside pixel row 7; a bevel ends near y = 8.59 and leaves
    // that row empty.
    auto sharpCorner = [](double miterLimit) {
        auto bitmap = makeBitmap();
        GraphicsContext& context = bitmap->context();
        context.setLineWidth(4);
        context.setMiterLimit(miterLimit);
        Path wedge;
        wedge.moveTo({ 5, 25 });
        wedge.lineTo({ 20, 10 });
        wedge.lineTo({ 35, 25 });
        context.strokePath(wedge);
        // Just above the corner, where only a miter reaches.
        return bitmap->readPixel(20, 7).a;
    };
    // The tip covers just part of the pixel, hence a lower bound and not full alpha.
    EXPECT_GT(sharpCorner(10), 40);
    EXPECT_EQ(sharpCorner(1), 0);
}

TEST(GraphicsContextTest, SaveAndRestoreKeepTheState)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color(1, 0, 0));
    {
        // The saver restores at the closing brace, so the checks after the block see the outer
        // state.
        GraphicsStateSaver saver(context);
        context.setFillColor(Color(0, 0, 1));
        context.setLineWidth(7);
        context.setAlpha(0.5);
        context.translate(20, 0);
        // The clip is given in the translated space, so it covers pixels 20 to 24. The large fill
        // that follows shows where it ends.
        context.clipToRect({ 0, 0, 5, 5 });
        context.fillRect({ 0, 0, 40, 30 });
        EXPECT_EQ(context.alpha(), 0.5);
    }
    EXPECT_EQ(context.fillColor(), Color(1, 0, 0));
    EXPECT_EQ(context.strokeStyle().lineWidth, 1);
    EXPECT_EQ(context.alpha(), 1);
    // The bitmap has scale 1, so the untouched transform is the identity.
    EXPECT_TRUE(context.ctm().isIdentity());
    EXPECT_TRUE(pixelNear(bitmap->readPixel(22, 2), { 0, 0, 128, 128 }));
    EXPECT_EQ(bitmap->readPixel(26, 2), kTransparent) << "clipped";
    // An unmatched restore leaves the state alone.
    context.restore();
    // A fill outside the former clip, in full red, shows that colour, alpha, clip and translation
    // survived the extra restore.
    context.fillRect({ 0, 20, 5, 5 });
    EXPECT_EQ(bitmap->readPixel(1, 21), kRed);
}

TEST(GraphicsContextTest, TransformsIncludeTheBitmapScale)
{
    auto bitmap = makeBitmap(2);
    GraphicsContext& context = bitmap->context();
    EXPECT_TRUE(transformsNear(context.ctm(), AffineTransform::makeScale(2, 2)));
    context.translate(10, 5);
    context.rotate(std::numbers::pi / 2);
    // Later calls act on the coordinates first: a point is rotated, then translated, then scaled
    // by the bitmap. In another order the translation would be turned or left unscaled.
    EXPECT_TRUE(transformsNear(
        context.ctm(), AffineTransform::makeScale(2, 2).translated(10, 5).rotated(std::numbers::pi / 2)));
    context.setFillColor(Color(1, 0, 0));
    // (0..5, 0..2) turns to x -2..0, y 0..5 around (10, 5): pixels x 16..19, y 10..19.
    context.fillRect({ 0, 0, 5, 2 });
    EXPECT_EQ(bitmap->readPixel(17, 15), kRed);
    EXPECT_EQ(bitmap->readPixel(21, 15), kTransparent);
    context.concatCTM(AffineTransform::makeScale(0.5, 0.5));
    // The concatenated matrix goes innermost as well, like a call to scale.
    EXPECT_TRUE(transformsNear(context.ctm(),
        AffineTransform::makeScale(2, 2).translated(10, 5).rotated(std::numbers::pi / 2).scaled(0.5, 0.5)));
}

TEST(GraphicsContextTest, ClipBoundingBoxIsInUserSpace)
{
    auto bitmap = makeBitmap(2);
    GraphicsContext& context = bitmap->context();
    EXPECT_TRUE(gfx::testing::rectsNear(context.clipBoundingBox(), { 0, 0, 40, 30 }));
    context.clipToRect({ 5, 5, 10, 10 });
    context.translate(5, 0);
    // The clip from x = 5 to 15 is reported from the new origin, so it becomes 0 to 10, while y
    // stays at 5. The bitmap's scale of 2 doesn't show in either number.
    EXPECT_TRUE(gfx::testing::rectsNear(context.clipBoundingBox(), { 0, 5, 10, 10 }));
    context.clipToRect({ 100, 100, 1, 1 });
    // Two clips that don't meet give a null rectangle, which callers must tell apart from an
    // ordinary one.
    EXPECT_TRUE(context.clipBoundingBox().isNull());
}

TEST(GraphicsContextTest, ClearRectMakesPixelsTransparent)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color::white());
    context.fillRect({ 0, 0, 40, 30 });
    // Clearing must ignore the alpha. If it were applied, part of the white would be left behind.
    context.setAlpha(0.2);
    context.clearRect({ 0, 0, 10, 10 });
    EXPECT_EQ(bitmap->readPixel(5, 5), kTransparent);
    EXPECT_EQ(bitmap->readPixel(15, 5), kWhite);
}

TEST(GraphicsContextTest, DrawsImagesStretchedAndUpright)
{
    // Red, green / blue, white.
    const uint8_t quad[] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
    Ref<Image> image = Image::fromRGBA(quad, { 2, 2 }, 8, AlphaFormat::Straight).valueOrFixme();
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    // Without smoothing each source pixel becomes a solid block of 20 x 15, so the pixels on both
    // sides of a boundary can be compared exactly.
    context.setInterpolationQuality(InterpolationQuality::None);
    context.drawImage(*image, Rect { 0, 0, 40, 30 });
    EXPECT_EQ(bitmap->readPixel(0, 0), kRed);
    EXPECT_EQ(bitmap->readPixel(19, 14), kRed);
    EXPECT_EQ(bitmap->readPixel(20, 0), kGreen);
    EXPECT_EQ(bitmap->readPixel(0, 15), kBlue);
    EXPECT_EQ(bitmap->readPixel(39, 29), kWhite);

    // Shown turned a quarter clockwise: the stored top row becomes the right column.
    Ref<Image> turned = image->withScaleAndOrientation(1, ImageOrientation::Right);
    context.clearRect({ 0, 0, 40, 30 });
    // The rectangle applies to the picture as shown, after turning. The stored top left (red) is
    // now top right, top right (green) is bottom right, and bottom left (blue) is top left.
    context.drawImage(*turned, Rect { 0, 0, 40, 30 });
    EXPECT_EQ(bitmap->readPixel(39, 0), kRed);
    EXPECT_EQ(bitmap->readPixel(39, 29), kGreen);
    EXPECT_EQ(bitmap->readPixel(0, 0), kBlue);
}

TEST(GraphicsContextTest, ScaledImageEdgesStaySolid)
{
    Ref<Image> red = solidImage({ 2, 2 }, kRed);
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    // High quality filtering blends neighbouring samples, and at the border some of those lie
    // outside the image. If they counted as transparent the corners would fade, which the exact
    // comparisons rule out.
    context.setInterpolationQuality(InterpolationQuality::High);
    context.drawImage(*red, Rect { 0, 0, 40, 30 });
    EXPECT_EQ(bitmap->readPixel(0, 0), kRed);
    EXPECT_EQ(bitmap->readPixel(39, 29), kRed);
    EXPECT_EQ(bitmap->readPixel(20, 15), kRed);
}

TEST(GraphicsContextTest, ImagesDrawAtTheirPointSize)
{
    // 20 pixels at scale 2 are 10 points, so the image spans 5 to 15 on a bitmap of scale 1, and
    // pixel 15 is the first one outside.
    Ref<Image> retina = solidImage({ 20, 20 }, kBlue)->withScaleAndOrientation(2, ImageOrientation::Up);
    auto bitmap = makeBitmap();
    bitmap->context().drawImage(*retina, Point { 5, 5 });
    EXPECT_EQ(bitmap->readPixel(5, 5), kBlue);
    EXPECT_EQ(bitmap->readPixel(14, 14), kBlue);
    EXPECT_EQ(bitmap->readPixel(15, 15), kTransparent);
}

TEST(GraphicsContextTest, BlendModes)
{
    struct Case {
        const char* name;
        Color background;
        BlendMode mode;
        Color source;
        Pixel inside;
    };
    // `inside` is premultiplied. Multiply gives (0, 1, 1) * (1, 1, 0) = (0, 1, 0), green;
    // difference gives |1 - 1|, |1 - 0|, 0, green too. Copy drops the red and stores the
    // half-transparent blue as { 0, 0, 128, 128 }, where normal would have mixed the two.
    const Case cases[] = {
        { "normal", Color(1, 0, 0), BlendMode::Normal, Color(0, 0, 1, 0.5), { 128, 0, 127, 255 } },
        { "multiply", Color(0, 1, 1), BlendMode::Multiply, Color(1, 1, 0), { 0, 255, 0, 255 } },
        { "screen", Color(1, 0, 0), BlendMode::Screen, Color(0, 0, 1), { 255, 0, 255, 255 } },
        { "plus lighter", Color(1, 0, 0), BlendMode::PlusLighter, Color(0, 1, 0), { 255, 255, 0, 255 } },
        { "copy replaces alpha too", Color(1, 0, 0), BlendMode::Copy, Color(0, 0, 1, 0.5), { 0, 0, 128, 128 } },
        { "clear", Color(1, 0, 0), BlendMode::Clear, Color(0, 0, 1), { 0, 0, 0, 0 } },
        { "destination in keeps the background where drawn", Color(1, 0, 0), BlendMode::DestinationIn,
            Color(0, 0, 1, 0.5), { 128, 0, 0, 128 } },
        { "destination out", Color(1, 0, 0), BlendMode::DestinationOut, Color(0, 0, 1, 0.5), { 128, 0, 0, 128 } },
        { "destination over stays under", Color(1, 0, 0), BlendMode::DestinationOver, Color(0, 0, 1),
            { 255, 0, 0, 255 } },
        { "source in", Color(1, 0, 0, 0.5), BlendMode::SourceIn, Color(0, 0, 1), { 0, 0, 128, 128 } },
        { "difference", Color(1, 1, 0), BlendMode::Difference, Color(1, 0, 0), { 0, 255, 0, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = makeBitmap();
        GraphicsContext& context = bitmap->context();
        context.setFillColor(c.background);
        context.fillRect({ 0, 0, 40, 30 });
        // Sampled before the blend mode is set, because the backgrounds vary and one of them is
        // half transparent.
        Pixel before = bitmap->readPixel(30, 20);
        context.setBlendMode(c.mode);
        context.setFillColor(c.source);
        // The shape covers a quarter of the bitmap. Cairo's own IN and DEST_IN operators also
        // clear what lies outside a shape, up to the clip, so the mode must be confined to the
        // shape for pixel (30, 20) to survive.
        context.fillRect({ 0, 0, 20, 15 });
        EXPECT_TRUE(pixelNear(bitmap->readPixel(5, 5), c.inside));
        // Every mode leaves pixels outside the drawn shape alone.
        EXPECT_EQ(bitmap->readPixel(30, 20), before);
    }
}

TEST(GraphicsContextTest, BlendModesApplyToImagesWithinTheirRectangle)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 0, 0, 40, 30 });
    // A silhouette: keep the red only where the half-transparent image is.
    context.drawImage(*solidImage({ 4, 4 }, { 0, 0, 128, 128 }), Rect { 0, 0, 20, 30 }, BlendMode::DestinationIn, 1);
    // The image's half alpha scales the red to 255 * 0.5, and the image's own blue leaves no
    // trace. Pixel (30, 10) is outside the rectangle and keeps its full red.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(10, 10), { 128, 0, 0, 128 }));
    EXPECT_EQ(bitmap->readPixel(30, 10), kRed);
    EXPECT_EQ(context.blendMode(), BlendMode::Normal) << "the per-call mode does not stick";

    context.drawImage(*solidImage({ 4, 4 }, kBlue), Rect { 20, 0, 20, 30 }, BlendMode::Normal, 0.5);
    // The last argument fades the image: opaque blue at 0.5 over red leaves half of each and stays
    // opaque.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(30, 10), { 128, 0, 127, 255 }));
}

TEST(GraphicsContextTest, LinearGradientsAndTheirExtension)
{
    Gradient gradient({ Color(1, 0, 0), Color(0, 0, 1) });
    struct Case {
        const char* name;
        GradientExtend extend;
        Pixel before;
        Pixel after;
    };
    // The two colours are what to expect before the start at x = 10 and past the end at x = 30,
    // read at pixels 5 and 35. Each side extends on its own.
    const Case cases[] = {
        { "none", GradientExtend::None, kTransparent, kTransparent },
        { "both", GradientExtend::Both, kRed, kBlue },
        { "before only", GradientExtend::BeforeStart, kRed, kTransparent },
        { "after only", GradientExtend::AfterEnd, kTransparent, kBlue },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = makeBitmap();
        bitmap->context().drawLinearGradient(gradient, { 10, 0 }, { 30, 0 }, c.extend);
        EXPECT_EQ(bitmap->readPixel(5, 15), c.before);
        EXPECT_EQ(bitmap->readPixel(35, 15), c.after);
        // Pixel centres lie half a pixel in: 10.5 is 2.5 % along the gradient, already some 6
        // levels off pure red. At pixel 20 the position is 52.5 %, giving about 121 red and 134
        // blue, within 10 of the even mix.
        EXPECT_TRUE(pixelNear(bitmap->readPixel(10, 15), kRed, 16));
        EXPECT_TRUE(pixelNear(bitmap->readPixel(29, 15), kBlue, 16));
        EXPECT_TRUE(pixelNear(bitmap->readPixel(20, 15), { 128, 0, 128, 255 }, 10));
    }
}

TEST(GraphicsContextTest, GradientStopsAndRadialGradients)
{
    // Stops given out of order are sorted.
    Gradient reversed({ Color(0, 0, 1), Color(1, 0, 0) }, { 1, 0 });
    auto bitmap = makeBitmap();
    bitmap->context().drawLinearGradient(reversed, { 0, 0 }, { 40, 0 });
    EXPECT_TRUE(pixelNear(bitmap->readPixel(0, 5), kRed, 16));
    EXPECT_TRUE(pixelNear(bitmap->readPixel(39, 5), kBlue, 16));
    // Two stops at one location make a hard edge.
    Gradient hard({ Color(1, 0, 0), Color(1, 0, 0), Color(0, 0, 1), Color(0, 0, 1) }, { 0, 0.5, 0.5, 1 });
    auto edge = makeBitmap();
    edge->context().drawLinearGradient(hard, { 0, 0 }, { 40, 0 });
    // The edge falls at 0.5 * 40 = 20. The pixels on either side must be pure, with no blend
    // between the two stops.
    EXPECT_EQ(edge->readPixel(19, 5), kRed);
    EXPECT_EQ(edge->readPixel(20, 5), kBlue);

    Gradient fade({ Color::white(), Color::black() });
    auto radial = makeBitmap();
    radial->context().drawRadialGradient(fade, { 20, 15 }, 0, { 20, 15 }, 10);
    // The centre of pixel (20, 15) is 0.7 away from the circle's centre, 7 % of the radius, so
    // white has already dropped by about 18 levels. That is why the tolerance is 24.
    EXPECT_TRUE(pixelNear(radial->readPixel(20, 15), kWhite, 24));
    EXPECT_TRUE(pixelNear(radial->readPixel(20, 24), kBlack, 32));
    // This call names no extension, so nothing is painted beyond the end circle.
    EXPECT_EQ(radial->readPixel(1, 1), kTransparent);
    auto padded = makeBitmap();
    padded->context().drawRadialGradient(fade, { 20, 15 }, 0, { 20, 15 }, 10, GradientExtend::AfterEnd);
    EXPECT_EQ(padded->readPixel(1, 1), kBlack);
    auto inner = makeBitmap();
    // With a start radius of 5 the middle lies before the gradient's start. AfterEnd fills the
    // outside alone and leaves the hole.
    inner->context().drawRadialGradient(fade, { 20, 15 }, 5, { 20, 15 }, 10, GradientExtend::AfterEnd);
    EXPECT_EQ(inner->readPixel(20, 15), kTransparent) << "inside the start circle comes before the start";
    EXPECT_EQ(inner->readPixel(1, 1), kBlack);
}

TEST(GraphicsContextTest, ShadowsFallUnderWhatIsDrawn)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.setShadow({ { 5, 5 }, 0, Color::black() });
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 5, 5, 10, 10 });
    // The square covers pixels 5 to 14 and its unblurred shadow 10 to 19. (12, 12) belongs to both
    // and tells which lies on top, (17, 17) to the shadow alone, and 20 is the first pixel past
    // it.
    EXPECT_EQ(bitmap->readPixel(7, 7), kRed);
    EXPECT_EQ(bitmap->readPixel(12, 12), kRed) << "the shadow lies under the drawing";
    EXPECT_EQ(bitmap->readPixel(17, 17), kBlack);
    EXPECT_EQ(bitmap->readPixel(12, 17), kBlack);
    EXPECT_EQ(bitmap->readPixel(20, 20), kTransparent);
    EXPECT_EQ(bitmap->readPixel(3, 3), kTransparent);
}

TEST(GraphicsContextTest, BlurredShadowsAreSoftAndSymmetric)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    // An offset of 15 moves the shadow to rows 15 to 24, clear of the white rectangle in rows 0 to
    // 9, so the blur can be read without the drawing over it.
    context.setShadow({ { 0, 15 }, 6, Color::black() });
    context.setFillColor(Color::white());
    context.fillRect({ 10, 0, 20, 10 });
    // The shadow is centred on (20, 20): the rectangle moved down by 15. Sigma is 3 pixels.
    Pixel centre = bitmap->readPixel(20, 20);
    EXPECT_GT(centre.a, 200);
    Pixel leftEdge = bitmap->readPixel(10, 20);
    Pixel rightEdge = bitmap->readPixel(29, 20);
    // A symmetric blur leaves about half the alpha at the edge of the shape, hence a range around
    // the middle of the scale.
    EXPECT_GT(leftEdge.a, 60);
    EXPECT_LT(leftEdge.a, 180);
    // Pixels 10 and 29 mirror each other about x = 20. A blur that is shifted by a pixel would
    // make them differ.
    EXPECT_NEAR(leftEdge.a, rightEdge.a, 2);
    EXPECT_LT(bitmap->readPixel(4, 20).a, leftEdge.a / 4);
    // This pixel is more than 9 pixels outside, over three sigmas, where the blur must have ended
    // completely.
    EXPECT_EQ(bitmap->readPixel(0, 20).a, 0);
    EXPECT_EQ(bitmap->readPixel(20, 5), kWhite);
}

TEST(GraphicsContextTest, ShadowOffsetsAreInBaseSpace)
{
    // At scale 2, a 3-point offset is 6 pixels, however the drawing is transformed.
    auto bitmap = makeBitmap(2);
    GraphicsContext& context = bitmap->context();
    // User space is now 8 pixels to the unit: 4 from this call times 2 from the bitmap. Had the
    // shadow's offset followed it, 3 would be 24 pixels and the reads below would miss the shadow.
    context.scale(4, 4);
    context.setShadow({ { 3, 0 }, 0, Color(0, 0, 1) });
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 0, 0, 1, 1 });
    // The red square covers pixels 0..7; its shadow 6..13.
    EXPECT_EQ(bitmap->readPixel(7, 2), kRed);
    EXPECT_EQ(bitmap->readPixel(12, 2), kBlue);
    EXPECT_EQ(bitmap->readPixel(14, 2), kTransparent);
    EXPECT_EQ(bitmap->readPixel(12, 8), kTransparent);
}

TEST(GraphicsContextTest, ShadowsTakeAlphaAndClip)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.clipToRect({ 0, 0, 20, 30 });
    context.setAlpha(0.5);
    context.setShadow({ { 10, 0 }, 0, Color::black() });
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 0, 0, 15, 10 });
    // The drawing covers x 0 to 15 and its shadow 10 to 25, so pixel 17 shows the shadow alone,
    // faded by the same alpha. Pixel 22 would be shadow as well but lies past the clip at 20.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(5, 5), { 128, 0, 0, 128 }));
    EXPECT_TRUE(pixelNear(bitmap->readPixel(17, 5), { 0, 0, 0, 128 }));
    EXPECT_EQ(bitmap->readPixel(22, 5), kTransparent) << "clipped";
    // A clear shadow colour turns shadows off.
    context.setShadow({ { 10, 0 }, 0, Color::clear() });
    context.setAlpha(1);
    context.fillRect({ 0, 20, 5, 5 });
    // With an offset of 10 the shadow of this square would cover x 10 to 15, right where the pixel
    // is read.
    EXPECT_EQ(bitmap->readPixel(12, 22), kTransparent);
}

TEST(GraphicsContextTest, TransparencyLayersCompositeAsOnePicture)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    // Alpha and shadow are set before the layer begins, so they belong to the layer as a whole and
    // are applied once, when it ends.
    context.setAlpha(0.5);
    context.setShadow({ { 0, 15 }, 0, Color::black() });
    AffineTransform before = context.ctm();
    context.beginTransparencyLayer();
    EXPECT_EQ(context.alpha(), 1) << "effects start reset inside";
    EXPECT_EQ(context.ctm(), before);
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 0, 0, 20, 10 });
    // The rectangles share x 10 to 20. Faded one by one they would reach 1 - 0.5 * 0.5 = 0.75
    // there, about 191; as one picture the overlap stays at 128 like the rest.
    context.fillRect({ 10, 0, 20, 10 });
    // Neither restore has a save inside the layer. They must not undo the state from before the
    // layer or end it early, and the still empty pixel confirms this.
    context.restore();
    context.restore();
    EXPECT_EQ(bitmap->readPixel(15, 5), kTransparent) << "nothing shows before the layer ends";
    context.endTransparencyLayer();
    // Where the two rectangles overlap, neither the drawing nor its shadow is darker.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(5, 5), { 128, 0, 0, 128 }));
    EXPECT_TRUE(pixelNear(bitmap->readPixel(15, 5), { 128, 0, 0, 128 }));
    EXPECT_TRUE(pixelNear(bitmap->readPixel(15, 20), { 0, 0, 0, 128 }));
    EXPECT_TRUE(pixelNear(bitmap->readPixel(5, 20), { 0, 0, 0, 128 }));
    // The alpha set outside is back once the layer has ended.
    EXPECT_EQ(context.alpha(), 0.5);
    // No layer is open any more. The call must simply be harmless, so nothing is checked after it.
    context.endTransparencyLayer();
}

TEST(GraphicsContextTest, CustomDrawingGetsTheEffects)
{
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.setAlpha(0.5);
    context.setShadow({ { 10, 0 }, 0, Color(0, 0, 1) });
    // The callback draws plain opaque red and knows nothing of the state. Fading and shadow are
    // added around it by the context, as for its own shapes.
    context.drawCustom([](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 10, 10);
        cairo_fill(cr);
    });
    EXPECT_TRUE(pixelNear(bitmap->readPixel(5, 5), { 128, 0, 0, 128 }));
    EXPECT_TRUE(pixelNear(bitmap->readPixel(15, 5), { 0, 0, 128, 128 }));
    // With no shadow and full alpha the callback's colour must arrive exactly, so the comparison
    // is exact too.
    context.clearShadow();
    context.setAlpha(1);
    context.drawCustom([](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_rectangle(cr, 0, 20, 10, 10);
        cairo_fill(cr);
    });
    EXPECT_EQ(bitmap->readPixel(5, 25), kGreen);
}

TEST(GraphicsContextTest, MasksClipByAlphaOrLuminance)
{
    // Opaque left column, transparent right column.
    const uint8_t alphaPixels[] = { 0, 0, 0, 255, 0, 0, 0, 0 };
    Ref<Image> alphaMask = Image::fromRGBA(alphaPixels, { 2, 1 }, 8, AlphaFormat::Straight).valueOrFixme();
    // The same as an opaque image: white left, black right.
    auto opaque = BitmapContext::create({ 2, 1 }, 1, Opaque::Yes).valueOrFixme();
    opaque->context().setFillColor(Color::white());
    opaque->context().fillRect({ 0, 0, 1, 1 });
    Ref<Image> luminanceMask = opaque->makeImage();
    // Stops the test if the second mask has alpha: it would then be taken by its alpha, which is
    // full everywhere, and clip nothing.
    ASSERT_FALSE(luminanceMask->hasAlpha());

    // Both masks must give the same picture, whichever way the coverage is found.
    for (const Ref<Image>& mask : { alphaMask, luminanceMask }) {
        SCOPED_TRACE(mask->hasAlpha() ? "alpha" : "luminance");
        auto bitmap = makeBitmap();
        GraphicsContext& context = bitmap->context();
        // Without smoothing, the boundary between the mask's two pixels is a sharp line at x = 20
        // after stretching.
        context.setInterpolationQuality(InterpolationQuality::None);
        {
            GraphicsStateSaver saver(context);
            // The mask covers rows 0 to 19 of 30. The fill is larger, so it shows that the area
            // beyond the mask's rectangle is clipped away and not left open.
            context.clipToMask({ 0, 0, 40, 20 }, *mask);
            context.setFillColor(Color(1, 0, 0));
            context.fillRect({ 0, 0, 40, 30 });
        }
        EXPECT_EQ(bitmap->readPixel(5, 5), kRed);
        EXPECT_EQ(bitmap->readPixel(35, 5), kTransparent);
        EXPECT_EQ(bitmap->readPixel(5, 25), kTransparent) << "outside the mask's rectangle";
        context.setFillColor(Color(0, 0, 1));
        context.fillRect({ 0, 0, 40, 30 });
        EXPECT_EQ(bitmap->readPixel(35, 5), kBlue) << "restore removes the mask";
    }
}

TEST(GraphicsContextTest, MasksIntersectAndLimitShadows)
{
    // A single pixel of half alpha, stretched over whatever rectangle it is given.
    Ref<Image> half = solidImage({ 1, 1 }, { 0, 0, 0, 128 });
    auto bitmap = makeBitmap();
    GraphicsContext& context = bitmap->context();
    context.clipToMask({ 0, 0, 30, 30 }, *half);
    context.clipToMask({ 10, 0, 30, 30 }, *half);
    context.setShadow({ { 0, 10 }, 0, Color(0, 0, 1) });
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 0, 0, 40, 10 });
    EXPECT_EQ(bitmap->readPixel(5, 5), kTransparent);
    // The masks overlap in x 10 to 30, where their coverage multiplies: 0.5 * 0.5 of 255 is 64.
    // Pixels 5 and 35 lie in one mask each and stay empty. The tolerance is 2 because rounding
    // happens once for each mask.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(20, 5), { 64, 0, 0, 64 }, 2));
    // The shadow falls in rows 10 to 19 and goes through both masks just like the drawing.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(20, 15), { 0, 0, 64, 64 }, 2));
    EXPECT_EQ(bitmap->readPixel(35, 5), kTransparent);
}

TEST(GraphicsContextTest, GradientsInterpolateStraightColours)
{
    // Halfway from opaque red to fully transparent blue is half-transparent purple, not faded red.
    Gradient gradient({ Color(1, 0, 0, 1), Color(0, 0, 1, 0) });
    auto bitmap = makeBitmap();
    bitmap->context().drawLinearGradient(gradient, { 0, 0 }, { 40, 0 });
    // Blending premultiplied colours would give { 128, 0, 0, 128 } here, as the clear blue would
    // add nothing. Straight colours meet at half red and half blue with alpha 0.5, and
    // premultiplying halves them again to 64.
    EXPECT_TRUE(pixelNear(bitmap->readPixel(20, 15), { 64, 0, 64, 128 }, 4));
}

TEST(GraphicsContextTest, ABorrowedCairoContextIsReturnedAsItCame)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
    cairo_t* cr = cairo_create(surface);
    // Values unlike the defaults, so that a context which forgot to put them back would be
    // noticed.
    cairo_set_line_width(cr, 5);
    cairo_translate(cr, 3, 4);
    {
        GraphicsContext context(cr);
        EXPECT_EQ(context.strokeStyle().lineWidth, 1) << "drawing starts from the default state";
        // The caller's transform is kept as the starting point, while the line width and other
        // drawing state begin at their defaults.
        EXPECT_EQ(context.ctm(), AffineTransform::makeTranslation(3, 4));
        context.save();
        context.scale(2, 2);
        context.setLineWidth(9);
        // Two saves and a layer are still open when the context goes out of scope; its destructor
        // has to close them in reverse order.
        context.beginTransparencyLayer();
        context.save();
        // Left unbalanced on purpose: the context unwinds it.
    }
    EXPECT_EQ(cairo_get_line_width(cr), 5);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    EXPECT_EQ(matrix.xx, 1);
    EXPECT_EQ(matrix.x0, 3);
    EXPECT_EQ(matrix.y0, 4);
    // One restore too many would have put the cairo context into an error state, which sticks and
    // disables later drawing.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    // The test made the cairo context and releases it here, so the graphics context must not have
    // done so.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(GraphicsContextTest, DrawingUnderAMaskLandsAsItsOwnPicturePutThroughTheMask)
{
    struct Case {
        const char* name;
        Color color;
        BlendMode blendMode;
        double alpha;
    };
    const Case cases[] = {
        { "opaque", Color(0.9, 0.2, 0.1), BlendMode::Normal, 1 },
        { "half-transparent colour", Color(0.1, 0.4, 0.9, 0.45), BlendMode::Normal, 1 },
        { "another blend mode", Color(0.3, 0.8, 0.2, 0.8), BlendMode::Multiply, 1 },
        { "faded", Color(0.9, 0.2, 0.1), BlendMode::Normal, 0.6 },
    };
    // Coverage that changes across the mask, and a target that already holds something.
    std::vector<uint8_t> coverage(24 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x)
            coverage[size_t(y * 24 + x) * 4 + 3] = uint8_t((x * 11 + y * 7) % 256);
    }
    Ref<Image> mask = Image::fromRGBA(coverage.data(), { 24, 16 }, 24 * 4, AlphaFormat::Straight).valueOrFixme();
    // Covers columns 0 to 13 of 24 at partial alpha, so the shape lands partly on colour and
    // partly on nothing.
    auto background = [](GraphicsContext& context) {
        context.setFillColor(Color(0.2, 0.6, 0.5, 0.7));
        context.fillRect({ 0, 0, 14, 16 });
    };
    auto shape = [](GraphicsContext& context, const Case& c) {
        context.setFillColor(c.color);
        // The fractional bounds give the ellipse soft edges, whose coverage has to combine with
        // the mask's.
        context.fillEllipseIn({ 2.3, 1.6, 19.4, 12.9 });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto actual = BitmapContext::create({ 24, 16 }, 1).valueOrFixme();
        background(actual->context());
        {
            GraphicsStateSaver saver(actual->context());
            actual->context().clipToMask({ 0, 0, 24, 16 }, *mask);
            actual->context().setBlendMode(c.blendMode);
            actual->context().setAlpha(c.alpha);
            shape(actual->context(), c);
        }
        // The shape alone, faded, then put through the mask onto the target.
        auto own = BitmapContext::create({ 24, 16 }, 1).valueOrFixme();
        // Drawn with neither blend mode nor alpha, since both are applied by hand in the steps
        // that follow.
        shape(own->context(), c);
        auto faded = BitmapContext::create({ 24, 16 }, 1).valueOrFixme();
        cairo_surface_flush(own->surface());
        cairo_set_source_surface(faded->context().cairo(), own->surface(), 0, 0);
        // Fading comes before the mask, in a bitmap of its own. The final comparison is exact, so
        // the order of the rounding steps counts, not just the mathematical result.
        cairo_paint_with_alpha(faded->context().cairo(), c.alpha);
        cairo_surface_flush(faded->surface());
        auto expected = BitmapContext::create({ 24, 16 }, 1).valueOrFixme();
        background(expected->context());
        cairo_t* cr = expected->context().cairo();
        cairo_save(cr);
        // The blend mode takes effect once, as the picture meets the target. Modes other than
        // Multiply map to plain OVER here, so a case with a new mode needs its operator added.
        cairo_set_operator(cr, c.blendMode == BlendMode::Multiply ? CAIRO_OPERATOR_MULTIPLY : CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, faded->surface(), 0, 0);
        // Cairo uses the mask surface's alpha as coverage, which matches clipToMask for an image
        // that has alpha.
        cairo_mask_surface(cr, mask->cairoSurface(), 0, 0);
        cairo_restore(cr);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(actual->readPixel(x, y), expected->readPixel(x, y)) << "pixel " << x << "," << y;
        }
    }
}

TEST(GraphicsContextTest, AMaskMovedByWholePixelsClipsByItsOwnAlpha)
{
    // `move` is applied as a translation before the clip and the mask, so both rectangles are
    // given in the moved space.
    struct Case {
        const char* name;
        Point move;
        Rect clip;
        Rect maskRect;
        // Levels apart allowed: a mask painted lands in two steps where cairo's own lands in one (and its edges,
        // clipped twice, are not compared).
        int tolerance { 0 };
    };
    // Placed pixel for pixel (its alpha is copied) or not (painted); cut by a clip or reaching past the target.
    const Case cases[] = {
        { "in place", { 0, 0 }, { 0, 0, 40, 30 }, { 0, 0, 24, 16 } },
        { "moved by whole pixels", { 7, 5 }, { 0, 0, 40, 30 }, { 3, 2, 24, 16 } },
        { "cut by a clip", { 2, 3 }, { 6, 4, 11, 9 }, { 1, 1, 24, 16 } },
        { "reaching past the target", { -5, 20 }, { -10, -10, 60, 50 }, { 0, 0, 24, 16 } },
        { "between pixels", { 0.5, 0 }, { 0, 0, 40, 30 }, { 3, 2, 24, 16 }, 1 },
        { "its edge between pixels", { 0, 0 }, { 0, 0, 40, 30 }, { 3, 2, 24.5, 16 }, 1 },
    };
    std::vector<uint8_t> coverage(24 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x)
            coverage[size_t(y * 24 + x) * 4 + 3] = uint8_t((x * 11 + y * 7) % 256);
    }
    Ref<Image> mask = Image::fromRGBA(coverage.data(), { 24, 16 }, 24 * 4, AlphaFormat::Straight).valueOrFixme();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto actual = makeBitmap();
        {
            GraphicsContext& context = actual->context();
            GraphicsStateSaver saver(context);
            // The order matters: the translation has to come first to move clip and mask along,
            // and both must be set before the fill they limit.
            context.translate(c.move.x, c.move.y);
            context.clipToRect(c.clip);
            context.clipToMask(c.maskRect, *mask);
            context.setFillColor(Color(1, 0, 0));
            // Large enough to cover the whole bitmap after any of the moves in the table, so what
            // shows is decided by clip and mask alone.
            context.fillRect({ -20, -20, 80, 70 });
        }
        // The same through cairo's own mask.
        auto expected = makeBitmap();
        cairo_t* cr = expected->context().cairo();
        cairo_save(cr);
        cairo_translate(cr, c.move.x, c.move.y);
        cairo_rectangle(cr, c.clip.origin.x, c.clip.origin.y, c.clip.size.width, c.clip.size.height);
        cairo_clip(cr);
        cairo_rectangle(cr, c.maskRect.origin.x, c.maskRect.origin.y, c.maskRect.size.width, c.maskRect.size.height);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        // Maps the 24 x 16 mask pixels onto the mask's rectangle. The scale is 1 except for the
        // case of width 24.5, where it is 24.5 / 24.
        cairo_translate(cr, c.maskRect.origin.x, c.maskRect.origin.y);
        cairo_scale(cr, c.maskRect.size.width / 24, c.maskRect.size.height / 16);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask->cairoSurface());
        // Repeats the border pixels outwards, so that sampling between pixels at the edge doesn't
        // mix in transparency.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_mask(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
        cairo_surface_flush(expected->surface());
        // The visible area in pixels. For the case cut by a clip, x runs from max(1, 6) to min(25,
        // 17), and moving by 2 gives 8 to 19; y goes from 4..13 to 7..16.
        Rect shown = c.maskRect.intersection(c.clip).offsetBy(c.move.x, c.move.y);
        // Accepts pixels lying wholly within the visible area. An area from 3.5 to 27.5 has whole
        // pixels 4 to 26; those at 3 and 27 are cut by the edge.
        auto inside = [&](int x, int y) {
            return x >= std::ceil(shown.minX()) && x + 1 <= std::floor(shown.maxX()) && y >= std::ceil(shown.minY())
                && y + 1 <= std::floor(shown.maxY());
        };
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Cases placed on whole pixels are compared over the full bitmap, so anything
                // painted outside the mask fails too. Those between pixels are compared away from
                // their soft edges.
                if (c.tolerance == 0 || inside(x, y)) {
                    ASSERT_TRUE(pixelNear(actual->readPixel(x, y), expected->readPixel(x, y), c.tolerance))
                        << "pixel " << x << "," << y;
                }
            }
        }
    }
}
