#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "tests/support/NoisyPicture.h"

using namespace gfx;

namespace {

// Draws into a bitmap of `size` points at `scale` over a grey background, one way or the other.
Ref<Image> draw(const Image& image, Rect rect, bool resampledOnce, double scale = 1,
    InterpolationQuality quality = InterpolationQuality::Default, double alpha = 1, Size size = { 60, 50 })
{
    auto bitmap = BitmapContext::create(size, scale).valueOrFixme();
    auto& context = bitmap->context();
    context.setFillColor(Color(0.4, 0.5, 0.6, 0.8));
    context.fillRect({ { 0, 0 }, size });
    context.setInterpolationQuality(quality);
    context.setAlpha(alpha);
    if (resampledOnce)
        context.drawImageResampledOnce(image, rect, ResampledCopiesAllowed::Yes);
    else
        context.drawImage(image, rect);
    return bitmap->makeImage();
}

// The largest difference of any channel of any pixel, and how many pixels differ at all.
struct Difference {
    int largest { 0 };
    int pixels { 0 };
};

Difference compare(const Image& a, const Image& b)
{
    Difference difference;
    auto first = a.toRGBA(AlphaFormat::Premultiplied);
    auto second = b.toRGBA(AlphaFormat::Premultiplied);
    if (a.pixelSize() != b.pixelSize())
        return { 255, a.pixelWidth() * a.pixelHeight() };
    for (size_t pixel = 0; pixel < first.size() / 4; ++pixel) {
        int largest = 0;
        for (size_t channel = 0; channel < 4; ++channel)
            largest = std::max(largest, std::abs(int(first[pixel * 4 + channel]) - int(second[pixel * 4 + channel])));
        difference.largest = std::max(difference.largest, largest);
        difference.pixels += largest > 0;
    }
    return difference;
}

} // namespace

TEST(ResampledImageTest, ACopyResampledOnceDrawsWhatDrawingThePictureDraws)
{
    struct Case {
        const char* name;
        IntSize imageSize;
        ImageOrientation orientation;
        Rect rect;
        double scale;
        InterpolationQuality quality;
        double alpha;
        // Whether a copy is made and kept: not for pictures landing pixel for pixel or drawn with a cheap filter.
        bool copied;
        // Whether it is made the first time: for pictures shown with a quarter of their pixels or fewer.
        bool atOnce;
    };
    const Case cases[] = {
        { "shrunk a lot", { 390, 390 }, ImageOrientation::Up, { 3, 4, 39, 39 }, 1, InterpolationQuality::Default, 1,
            true, true },
        { "shrunk between pixels", { 200, 150 }, ImageOrientation::Up, { 2.3, 5.6, 41.7, 31.2 }, 1,
            InterpolationQuality::Default, 1, true, true },
        { "stretched", { 20, 15 }, ImageOrientation::Up, { 1.5, 2, 55, 41.25 }, 1, InterpolationQuality::Default, 1,
            true, false },
        { "shrunk by a hair", { 117, 88 }, ImageOrientation::Up, { 0, 0, 58.5, 43.9 }, 2, InterpolationQuality::Default,
            1, true, false },
        { "at its size, between pixels", { 40, 30 }, ImageOrientation::Up, { 5.25, 7.5, 40, 30 }, 1,
            InterpolationQuality::Default, 1, true, false },
        { "turned a quarter", { 90, 120 }, ImageOrientation::Right, { 4, 4, 45, 33.75 }, 1,
            InterpolationQuality::Default, 1, true, true },
        { "mirrored, at a bitmap scale", { 300, 200 }, ImageOrientation::UpMirrored, { 2, 3, 30, 20 }, 3,
            InterpolationQuality::High, 1, true, true },
        { "with the context's alpha", { 160, 120 }, ImageOrientation::Up, { 6, 6, 40, 30 }, 1,
            InterpolationQuality::Default, 0.45, true, true },
        { "pixel for pixel", { 40, 30 }, ImageOrientation::Up, { 5, 7, 40, 30 }, 1, InterpolationQuality::Default, 1,
            false, false },
        { "with a cheap filter", { 390, 390 }, ImageOrientation::Up, { 3, 4, 39, 39 }, 1, InterpolationQuality::Low, 1,
            false, false },
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Image> image
            = testing_support::noisyPicture(c.imageSize, seed++)->withScaleAndOrientation(1, c.orientation);
        Ref<Image> drawn = draw(*image, c.rect, false, c.scale, c.quality, c.alpha);
        auto made = Image::resampledCount.watch();
        // Drawn at a place for the first time, the picture is resampled for that drawing alone, unless shrunk far;
        // otherwise the copy is kept the second time.
        Ref<Image> first = draw(*image, c.rect, true, c.scale, c.quality, c.alpha);
        EXPECT_EQ(made.count(), c.atOnce ? 1u : 0u);
        Ref<Image> second = draw(*image, c.rect, true, c.scale, c.quality, c.alpha);
        Ref<Image> again = draw(*image, c.rect, true, c.scale, c.quality, c.alpha);
        EXPECT_EQ(made.count(), c.copied ? 1u : 0u);
        // Kept or not, the copy draws the very same pixels.
        EXPECT_EQ(compare(*again, *second).pixels, 0);
        EXPECT_EQ(compare(*first, *second).pixels, 0);
        // Up to two levels in a row or two, where the filter's sampling lands a hair apart.
        Difference difference = compare(*second, *drawn);
        EXPECT_LE(difference.largest, 2);
        EXPECT_LE(difference.pixels, second->pixelWidth() * second->pixelHeight() / 20);
    }
}

TEST(ResampledImageTest, APictureDrawsTheSamePixelsWhereverTheTargetStartsByWholePixels)
{
    // A window drawn whole and a frame's strip of it (a bitmap starting further in) place a picture at the same
    // device pixels: the filter must sample it alike in both, whether a copy is kept, made for the drawing alone, or
    // not allowed at all (a fresh drawing of the window).
    struct Case {
        const char* name;
        IntSize imageSize;
        // Where the picture lands in the window, and where the strip starts in it, in pixels (scale 1).
        Rect rect;
        IntPoint strip;
        bool copiesAllowed;
    };
    const Case cases[] = {
        { "shrunk, far across and down", { 240, 240 }, { 1047.37, 1262.6, 47.7, 47.7 }, { 1030, 1250 }, true },
        { "shrunk by a third, far down", { 300, 200 }, { 15.25, 2171.33, 200.1, 133.4 }, { 0, 2160 }, true },
        { "stretched, far across", { 40, 30 }, { 901.5, 40.75, 96.2, 72.15 }, { 880, 30 }, true },
        { "shrunk, with no copies allowed", { 240, 240 }, { 1047.37, 1262.6, 47.7, 47.7 }, { 1030, 1250 }, false },
        { "shrunk by a third, no copies", { 300, 200 }, { 15.25, 2171.33, 200.1, 133.4 }, { 0, 2160 }, false },
        // The strip reaches only some of the picture's pixels, across and down from its first.
        { "stretched, the strip starting inside it", { 60, 45 }, { 20.6, 30.3, 420.4, 315.3 }, { 230, 170 }, true },
        { "stretched, the strip inside it, no copies", { 60, 45 }, { 20.6, 30.3, 420.4, 315.3 }, { 301, 299 }, false },
    };
    uint32_t seed = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Image> image = testing_support::noisyPicture(c.imageSize, seed++);
        IntSize window { int(std::ceil(c.rect.maxX())) + 3, int(std::ceil(c.rect.maxY())) + 3 };
        IntSize strip { window.width - c.strip.x, window.height - c.strip.y };
        auto drawInto = [&](IntSize size, IntPoint origin) {
            auto bitmap = BitmapContext::createWithPixels(size).valueOrFixme();
            auto& context = bitmap->context();
            context.setFillColor(Color(0.4, 0.5, 0.6));
            context.fillRect({ 0, 0, double(size.width), double(size.height) });
            context.translate(-origin.x, -origin.y);
            context.drawImageResampledOnce(
                *image, c.rect, c.copiesAllowed ? ResampledCopiesAllowed::Yes : ResampledCopiesAllowed::No);
            return bitmap->makeImage();
        };
        // Twice each, so a kept copy serves the second drawings.
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time == 0 ? "first drawing" : "second drawing");
            Ref<Image> whole = drawInto(window, {});
            Ref<Image> part = drawInto(strip, c.strip);
            Ref<Image> wholePart = whole->cropped({ c.strip.x, c.strip.y, strip.width, strip.height });
            EXPECT_EQ(compare(*part, *wholePart).pixels, 0);
        }
    }
}

TEST(ResampledImageTest, TheOpaqueRowsOfACopyDrawThePixelsACopyWithAlphaDraws)
{
    // An opaque picture (a photo), its last row half transparent when drawn to a size between pixels; its twin has
    // one pixel at the middle of its right edge a level short of opaque, so its copy is drawn with alpha throughout.
    // Away from that pixel, both draw the same pixels.
    auto picture = [](IntSize size, bool softEdge, bool marked) {
        auto rgba = testing_support::noisyPicture(size, 7)->toRGBA(AlphaFormat::Straight);
        for (size_t alpha = 3; alpha < rgba.size(); alpha += 4)
            rgba[alpha] = 255;
        auto alphaAt = [&](int x, int y) -> uint8_t& { return rgba[(size_t(y) * size.width + x) * 4 + 3]; };
        for (int x = 0; softEdge && x < size.width; ++x)
            alphaAt(x, size.height - 1) = 128;
        if (marked)
            alphaAt(size.width - 1, size.height / 2) = 254;
        return Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, AlphaFormat::Straight).valueOrFixme();
    };
    struct Case {
        const char* name;
        IntSize imageSize;
        bool softEdge;
        Rect rect;
        double scale;
        double alpha;
    };
    const Case cases[] = {
        { "shrunk between pixels", { 200, 150 }, false, { 2.3, 5.6, 41.7, 31.2 }, 1, 1 },
        { "at its size a fraction of a row down", { 117, 88 }, true, { 0, 0.25, 39, 29.33 }, 3, 1 },
        { "stretched, with a soft last row", { 20, 15 }, true, { 1.5, 2, 55, 41.25 }, 2, 1 },
        { "with the context's alpha", { 160, 120 }, false, { 6, 6.5, 40, 30 }, 1, 0.45 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opaque = picture(c.imageSize, c.softEdge, false);
        auto marked = picture(c.imageSize, c.softEdge, true);
        Ref<Image> drawn[2];
        for (int index = 0; index < 2; ++index) {
            const Image& image = index == 0 ? *opaque : *marked;
            // The copy is made the second time.
            draw(image, c.rect, true, c.scale, InterpolationQuality::Default, c.alpha);
            drawn[index] = draw(image, c.rect, true, c.scale, InterpolationQuality::Default, c.alpha);
        }
        auto first = drawn[0]->toRGBA(AlphaFormat::Premultiplied);
        auto second = drawn[1]->toRGBA(AlphaFormat::Premultiplied);
        int width = drawn[0]->pixelWidth();
        int differing = 0;
        for (size_t pixel = 0; pixel < first.size() / 4; ++pixel) {
            if (int(pixel % size_t(width)) >= width / 2)
                continue;
            for (size_t channel = 0; channel < 4; ++channel)
                differing += first[pixel * 4 + channel] != second[pixel * 4 + channel];
        }
        EXPECT_EQ(differing, 0);
        // As the picture drawn straight, up to the levels a copy's sampling may differ by.
        Ref<Image> straight = draw(*opaque, c.rect, false, c.scale, InterpolationQuality::Default, c.alpha);
        EXPECT_LE(compare(*drawn[0], *straight).largest, 2);
    }
}

TEST(ResampledImageTest, ACopyServesOnlyItsPictureAndWhereItLands)
{
    Ref<Image> photo = testing_support::noisyPicture({ 240, 180 }, 7);
    Ref<Image> other = testing_support::noisyPicture({ 240, 180 }, 8);
    // Between pixels, so small moves and size changes keep the number of pixels the picture touches.
    const Rect place { 4.25, 5.25, 47.5, 35.5 };
    struct Step {
        const char* name;
        const Image* image;
        Rect rect;
        double scale;
    };
    const Step steps[] = {
        { "first drawn", photo.get(), place, 1 },
        { "another picture of the same size in the same place", other.get(), place, 1 },
        { "the first again", photo.get(), place, 1 },
        { "moved by a quarter of a pixel", photo.get(), place.offsetBy(0.25, 0.25), 1 },
        { "moved by whole pixels", photo.get(), place.offsetBy(3, 2), 1 },
        { "a hair larger", photo.get(), { 4.25, 5.25, 47.7, 35.7 }, 1 },
        { "much smaller", photo.get(), { 4, 5, 36, 27 }, 1 },
        { "on a denser bitmap", photo.get(), place, 2 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Ref<Image> expected = draw(*step.image, step.rect, false, step.scale);
        draw(*step.image, step.rect, true, step.scale);
        Ref<Image> actual = draw(*step.image, step.rect, true, step.scale);
        Difference difference = compare(*actual, *expected);
        EXPECT_LE(difference.largest, 2);
        EXPECT_LE(difference.pixels, actual->pixelWidth() * actual->pixelHeight() / 20);
    }
}

// One picture shown at a few places in every frame (an icon in each row), each a different fraction of a pixel in,
// gets a copy for each place; a place a hair off another by floating point takes its copy.
TEST(ResampledImageTest, APictureShownAtAFewPlacesKeepsACopyForEach)
{
    Ref<Image> icon = testing_support::noisyPicture({ 30, 30 }, 9);
    const Rect places[] = { { 2.25, 3.5, 20, 20 }, { 30.75, 3.5, 20, 20 }, { 40, 30, 15.5, 15.5 } };
    auto drawAll = [&](Point hair) {
        auto bitmap = BitmapContext::create({ 60, 50 }, 1).valueOrFixme();
        for (Rect place : places)
            bitmap->context().drawImageResampledOnce(
                *icon, place.offsetBy(hair.x, hair.y), ResampledCopiesAllowed::Yes);
        return bitmap->makeImage();
    };
    auto expected = BitmapContext::create({ 60, 50 }, 1).valueOrFixme();
    for (Rect place : places)
        expected->context().drawImage(*icon, place);
    struct Frame {
        const char* name;
        Point hair;
        std::uint64_t made;
    };
    const Frame frames[] = {
        { "first shown", {}, 0 },
        { "shown again", {}, 3 },
        { "from the copies", {}, 0 },
        { "a hair to the left and below", { -1e-9, 1e-9 }, 0 },
        { "there again", { -1e-9, 1e-9 }, 0 },
        { "a hair to the right and above", { 1e-9, -1e-9 }, 0 },
        { "there again", { 1e-9, -1e-9 }, 0 },
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.name);
        auto made = Image::resampledCount.watch();
        Ref<Image> drawn = drawAll(frame.hair);
        EXPECT_EQ(made.count(), frame.made);
        EXPECT_LE(compare(*drawn, *expected->makeImage()).largest, 2);
    }
}

TEST(ResampledImageTest, CopiesGoWithTheirPictureAndStayWithinABudget)
{
    std::size_t before = Image::resampledBytesForTesting();
    {
        Ref<Image> photo = testing_support::noisyPicture({ 400, 300 }, 3);
        // Moving frame after frame by fractions of a pixel that come back only after many frames, it makes no copy
        // but the one where it starts, shrunk far.
        auto made = Image::resampledCount.watch();
        for (double x = 0; x < 3; x += 0.3)
            draw(*photo, { x, 0, 40, 30 }, true);
        EXPECT_EQ(made.count(), 1u);
        Ref<Image> sticker = testing_support::noisyPicture({ 60, 45 }, 4);
        made = Image::resampledCount.watch();
        for (double x = 0; x < 3; x += 0.3)
            draw(*sticker, { x, 0, 40, 30 }, true);
        EXPECT_EQ(made.count(), 0u);
        for (Rect rect : { Rect { 0, 0, 60, 45 }, Rect { 0, 0, 30, 22.5 } }) {
            draw(*photo, rect, true);
            draw(*photo, rect, true);
        }
        EXPECT_GT(Image::resampledBytesForTesting(), before);
    }
    EXPECT_EQ(Image::resampledBytesForTesting(), before);

    // Many big pictures, each stretched over a big bitmap: the oldest copies go.
    std::vector<Ref<Image>> pictures;
    std::size_t made = 0;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        pictures.push_back(testing_support::noisyPicture({ 100, 100 }, seed));
        for (int time = 0; time < 2; ++time)
            draw(*pictures.back(), { 0.5, 0.5, 500, 500 }, true, 1, InterpolationQuality::Default, 1, { 501, 501 });
        made += std::size_t(501) * 501 * 4;
    }
    EXPECT_LT(Image::resampledBytesForTesting(), made / 2);
    EXPECT_LE(Image::resampledBytesForTesting(), std::size_t(16) << 20);
    pictures.clear();
    EXPECT_EQ(Image::resampledBytesForTesting(), before);
}

// Outside window frames (an export, a thumbnail, the same sticker drawn many times into one picture) a picture
// drawn again and again at one place draws exactly the pixels resampling it afresh gives, so an export never
// depends on what was drawn before it: from a copy only where that was resampled with the very same transforms,
// never from one a frame made a hair away.
TEST(ResampledImageTest, OutsideFramesAPictureTakesOnlyACopyResampledExactlyAsItWouldBe)
{
    Ref<Image> photo = testing_support::noisyPicture({ 400, 300 }, 5);
    Ref<Image> other = testing_support::noisyPicture({ 400, 300 }, 6);
    Rect rect { 0.25, 0.5, 45, 33.75 };
    Rect hairOff = rect.offsetBy(1e-9, -1e-9);
    auto drawInto = [&](const Image& image, Rect place, ResampledCopiesAllowed copies) {
        auto bitmap = BitmapContext::create({ 60, 50 }, 2).valueOrFixme();
        auto& context = bitmap->context();
        context.setFillColor(Color(0.4, 0.5, 0.6, 0.8));
        context.fillRect({ { 0, 0 }, { 60, 50 } });
        context.drawImageResampledOnce(image, place, copies);
        return bitmap->makeImage();
    };
    Ref<Image> expectedPhoto = draw(*photo, rect, false, 2);
    Ref<Image> expectedOther = draw(*other, rect, false, 2);
    struct Step {
        const char* name;
        const Image* image;
        Rect place;
        ResampledCopiesAllowed copies;
        std::uint64_t made;
    };
    const Step steps[] = {
        { "first drawn", photo.get(), rect, ResampledCopiesAllowed::No, 0 },
        { "drawn again: the copy is made", photo.get(), rect, ResampledCopiesAllowed::No, 1 },
        { "from the copy", photo.get(), rect, ResampledCopiesAllowed::No, 0 },
        { "a frame a hair off takes it too", photo.get(), hairOff, ResampledCopiesAllowed::Yes, 0 },
        { "another picture's frame a hair off, shrunk far: a copy at once", other.get(), hairOff,
            ResampledCopiesAllowed::Yes, 1 },
        { "that picture, not from the frame's copy", other.get(), rect, ResampledCopiesAllowed::No, 0 },
        { "again: a copy made exactly", other.get(), rect, ResampledCopiesAllowed::No, 1 },
        { "from that copy", other.get(), rect, ResampledCopiesAllowed::No, 0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        auto made = Image::resampledCount.watch();
        Ref<Image> drawn = drawInto(*step.image, step.place, step.copies);
        EXPECT_EQ(made.count(), step.made);
        const Image& expected = step.image == photo.get() ? *expectedPhoto : *expectedOther;
        EXPECT_EQ(drawn->toRGBA(AlphaFormat::Premultiplied), expected.toRGBA(AlphaFormat::Premultiplied));
    }
}

// A picture shrunk to a sliver of a pixel (a view growing from nothing, early in its animation) is past what cairo can
// sample: drawn straight or resampled, kept or not, it draws nothing, and the context goes on drawing.
TEST(ResampledImageTest, APictureShrunkToASliverLeavesTheContextDrawing)
{
    auto picture = BitmapContext::create({ 96, 96 }, 1).valueOrFixme();
    picture->context().setFillColor(Color(1, 0, 0, 1));
    picture->context().fillRect({ 0, 0, 96, 96 });
    auto image = picture->makeImage();
    struct Case {
        const char* name;
        // The layers' scale around the picture, and where it lands in them.
        double scale;
        Rect rect;
    };
    const Case cases[] = {
        { "a thousandth of a point", 1, { 2e-4, 3.6, 1.1e-3, 1.1e-3 } },
        { "far less", 1, { 3.3, 3.6, 1e-5, 7e-6 } },
        { "in a layer shrunk to almost nothing", 1e-3, { 0.2, 0.4, 1.1, 1.1 } },
    };
    enum class Way { Straight, KeptCopies, ExactCopies };
    // The sliver, then a square drawn after it.
    auto paint = [&](const Case& c, std::optional<Way> way) {
        auto bitmap = BitmapContext::create({ 20, 40 }, 2).valueOrFixme();
        auto& context = bitmap->context();
        {
            GraphicsStateSaver saver(context);
            context.translate(0, 30);
            context.scale(c.scale, c.scale);
            if (way == Way::Straight)
                context.drawImage(*image, c.rect);
            else if (way)
                context.drawImageResampledOnce(
                    *image, c.rect, way == Way::KeptCopies ? ResampledCopiesAllowed::Yes : ResampledCopiesAllowed::No);
        }
        EXPECT_EQ(cairo_status(context.cairo()), CAIRO_STATUS_SUCCESS);
        context.setFillColor(Color(0, 0, 1, 1));
        context.fillRect({ 10, 10, 5, 5 });
        return bitmap->makeImage();
    };
    for (const auto& c : cases) {
        auto nothing = paint(c, std::nullopt);
        for (auto way : { Way::Straight, Way::KeptCopies, Way::ExactCopies }) {
            SCOPED_TRACE(testing::Message() << c.name << ", way " << int(way));
            // Again and again, as frames ask: a kept copy is made the second time.
            for (int drawing = 0; drawing < 3; ++drawing)
                EXPECT_EQ(compare(*paint(c, way), *nothing).pixels, 0) << "drawing " << drawing;
        }
    }
}
