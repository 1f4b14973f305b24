/*
 * Checks how images convert between straight and premultiplied alpha, refuse bad sizes, report
 * their size and take crops, and how redrawing applies an orientation. Pixels go in through
 * Image::fromRGBA with an explicit row stride and come back through pixelAt, toRGBA or copyRGBA,
 * to be compared with values worked out by hand. The orientation and crop tests share markedImage,
 * whose single opaque pixel shows where a stored position ended up.
 */
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

#include "tests/platform/gfx/GfxTestSupport.h"

using namespace gfx;

namespace {

// A 3x2 image, transparent except for one red pixel at stored (1, 0).
Ref<Image> markedImage(ImageOrientation orientation, double scale = 1)
{
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    // Four bytes a pixel and 12 a row leave no padding, so stored (1, 0) begins at byte 4.
    uint8_t* marked = rgba.data() + 4 * 1;
    marked[0] = 255;
    marked[3] = 255;
    return Image::fromRGBA(rgba.data(), { 3, 2 }, 12, AlphaFormat::Straight, scale, orientation).valueOrFixme();
}

} // namespace

TEST(ImageTest, RGBAConversionsPremultiplyAndBack)
{
    // Premultiplying the first pixel gives 255 * 128 / 255 = 128 and 128 * 128 / 255 = 64.25, kept
    // as 64. Going back, 64 * 255 / 128 = 127.5 has to round up to return the original 128.
    const uint8_t straight[] = { 255, 128, 0, 128, 10, 20, 30, 255, 200, 200, 200, 0, 0, 0, 0, 0 };
    auto image = Image::fromRGBA(straight, { 2, 2 }, 8, AlphaFormat::Straight);
    ASSERT_TRUE(image.hasValue()) << image.error().toString();
    EXPECT_EQ(image.value()->pixelAt(0, 0), (Pixel { 128, 64, 0, 128 }));
    EXPECT_EQ(image.value()->pixelAt(1, 0), (Pixel { 10, 20, 30, 255 }));
    // Colour under zero alpha cannot survive premultiplication.
    EXPECT_EQ(image.value()->pixelAt(0, 1), (Pixel { 0, 0, 0, 0 }));
    // Reading outside the 2x2 image yields a default pixel instead of failing.
    EXPECT_EQ(image.value()->pixelAt(5, 5), Pixel {});

    // Only the first row, 8 bytes, is compared, because the second row's (200, 200, 200, 0) has
    // lost its colour for good.
    std::vector<uint8_t> back = image.value()->toRGBA(AlphaFormat::Straight);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 8),
        (std::vector<uint8_t> { 255, 128, 0, 128, 10, 20, 30, 255 }));
    std::vector<uint8_t> premultiplied = image.value()->toRGBA(AlphaFormat::Premultiplied);
    EXPECT_EQ(std::vector<uint8_t>(premultiplied.begin(), premultiplied.begin() + 4),
        (std::vector<uint8_t> { 128, 64, 0, 128 }));

    // Premultiplied input with colour above alpha is clamped to a valid pixel.
    const uint8_t invalid[] = { 255, 10, 10, 100 };
    auto clamped = Image::fromRGBA(invalid, { 1, 1 }, 4, AlphaFormat::Premultiplied);
    EXPECT_EQ(clamped.value()->pixelAt(0, 0), (Pixel { 100, 10, 10, 100 }));
}

TEST(ImageTest, RowStrideIsHonoured)
{
    // Each row holds 8 bytes of pixels and 8 of filler. The filler is 7, a value no pixel uses, so
    // a reader that took the rows as tightly packed would find 7 at byte 12 instead of the 30
    // stored at byte 20.
    std::vector<uint8_t> padded(2 * 16, 7);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = padded.data() + y * 16 + x * 4;
            p[0] = uint8_t(10 * (y * 2 + x));
            p[1] = p[2] = 0;
            p[3] = 255;
        }
    }
    auto image = Image::fromRGBA(padded.data(), { 2, 2 }, 16, AlphaFormat::Premultiplied).valueOrFixme();
    EXPECT_EQ(image->pixelAt(1, 1).r, 30);
    // The output stride of 12 differs from the input's 16, so the copy must follow the caller's
    // stride. Row 1 starts at byte 12 and its second pixel at 16; bytes 8 to 11 are the padding of
    // row 0.
    std::vector<uint8_t> out(2 * 12, 0xEE);
    image->copyRGBA(out.data(), 12, AlphaFormat::Premultiplied);
    EXPECT_EQ(out[12 + 4], 30);
    EXPECT_EQ(out[8], 0xEE) << "padding must stay untouched";
}

TEST(ImageTest, SizesAreRefusedBeforeAllocating)
{
    struct Case {
        const char* name;
        IntSize size;
        base::ErrorCode code;
    };
    // The last case multiplies out to 225 million pixels, so it is the product of the sides that
    // counts there, not one side alone as in the case before it.
    const Case cases[] = {
        { "zero width", { 0, 10 }, base::ErrorCode::InvalidArgument },
        { "negative", { -5, 10 }, base::ErrorCode::InvalidArgument },
        { "too wide", { kMaxImageDimension + 1, 1 }, base::ErrorCode::TooLarge },
        { "too many pixels", { 15000, 15000 }, base::ErrorCode::TooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::createTransparent(c.size);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, c.code);
    }
    // Two pixels need 8 bytes a row but the stride says 4. The buffer has just those 4 bytes, so
    // the refusal must come before any pixel is read.
    uint8_t pixel[4] = {};
    EXPECT_FALSE(Image::fromRGBA(pixel, { 2, 1 }, 4, AlphaFormat::Straight).hasValue())
        << "rows shorter than the width";
    EXPECT_FALSE(Image::fromRGBA(nullptr, { 1, 1 }, 4, AlphaFormat::Straight).hasValue());
}

TEST(ImageTest, SizeIsInPointsAsShown)
{
    auto image = Image::createTransparent({ 300, 200 }, 2).valueOrFixme();
    EXPECT_EQ(image->size(), Size(150, 100));
    EXPECT_EQ(image->pixelSize(), (IntSize { 300, 200 }));
    // The new scale replaces the old one, so the 300x200 pixels count as points one to one, and
    // the quarter turn then swaps the sides to 200x300.
    Ref<Image> turned = image->withScaleAndOrientation(1, ImageOrientation::Right);
    EXPECT_EQ(turned->size(), Size(200, 300));
    EXPECT_EQ(turned->cairoSurface(), image->cairoSurface()) << "re-tagging shares the pixels";
    EXPECT_EQ(image->withScaleAndOrientation(0, ImageOrientation::Up)->scale(), 1) << "a nonsense scale reads as 1";
}

TEST(ImageTest, RedrawingUprightAppliesEachOrientation)
{
    struct Case {
        ImageOrientation orientation;
        IntSize shownSize;
        IntPoint markedPixel;
    };
    // The marked stored pixel (1, 0) of a 3x2 image, as shown.
    const Case cases[] = {
        { ImageOrientation::Up, { 3, 2 }, { 1, 0 } },
        { ImageOrientation::Down, { 3, 2 }, { 1, 1 } },
        { ImageOrientation::Left, { 2, 3 }, { 0, 1 } },
        { ImageOrientation::Right, { 2, 3 }, { 1, 1 } },
        { ImageOrientation::UpMirrored, { 3, 2 }, { 1, 0 } },
        { ImageOrientation::DownMirrored, { 3, 2 }, { 1, 1 } },
        { ImageOrientation::LeftMirrored, { 2, 3 }, { 0, 1 } },
        { ImageOrientation::RightMirrored, { 2, 3 }, { 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        Ref<Image> upright = markedImage(c.orientation, 2)->redrawnUpright();
        EXPECT_EQ(upright->orientation(), ImageOrientation::Up);
        EXPECT_EQ(upright->scale(), 2);
        ASSERT_EQ(upright->pixelSize(), c.shownSize);
        // Looking at the whole picture, not just the marked position, also catches a pixel drawn
        // twice or smeared by resampling.
        for (int y = 0; y < c.shownSize.height; ++y) {
            for (int x = 0; x < c.shownSize.width; ++x) {
                bool marked = x == c.markedPixel.x && y == c.markedPixel.y;
                EXPECT_EQ(upright->pixelAt(x, y).a, marked ? 255 : 0) << x << "," << y;
            }
        }
    }
    // With a marked pixel in the middle column, mirroring alone cannot be told apart; a corner can.
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    // Byte 3 is the alpha of stored (0, 0). Mirrored upright it moves to x = 3 - 1 - 0 = 2, and
    // under RightMirrored to the far corner (1, 2).
    rgba[3] = 255;
    auto corner = Image::fromRGBA(rgba.data(), { 3, 2 }, 12, AlphaFormat::Straight, 1, ImageOrientation::UpMirrored);
    EXPECT_EQ(corner.value()->redrawnUpright()->pixelAt(2, 0).a, 255);
    auto rightMirrored
        = Image::fromRGBA(rgba.data(), { 3, 2 }, 12, AlphaFormat::Straight, 1, ImageOrientation::RightMirrored);
    EXPECT_EQ(rightMirrored.value()->redrawnUpright()->pixelAt(1, 2).a, 255);

    Ref<Image> up = markedImage(ImageOrientation::Up);
    EXPECT_EQ(up->redrawnUpright(), up) << "an upright image is its own upright copy";
}

TEST(ImageTest, CroppingClipsToTheImage)
{
    Ref<Image> image = markedImage(ImageOrientation::Left, 2);
    // The crop rectangle counts stored pixels, not shown ones or points: it starts at stored (1,
    // 0), so the marked pixel becomes (0, 0) of the result even though the image is tagged Left at
    // scale 2.
    Ref<Image> inside = image->cropped({ 1, 0, 2, 1 });
    // A crop can come back null, so this must stop the test before the pointer is used.
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->pixelSize(), (IntSize { 2, 1 }));
    EXPECT_EQ(inside->pixelAt(0, 0).a, 255);
    EXPECT_EQ(inside->orientation(), ImageOrientation::Left);
    EXPECT_EQ(inside->scale(), 2);
    // From (2, 1) only one column and one row of the 3x2 image remain, whatever the requested
    // size.
    Ref<Image> overhanging = image->cropped({ 2, 1, 10, 10 });
    ASSERT_TRUE(overhanging);
    EXPECT_EQ(overhanging->pixelSize(), (IntSize { 1, 1 }));
    // Column 3 is just past the last one, so nothing overlaps and the result is null, as it is for
    // a rectangle of zero width.
    EXPECT_FALSE(image->cropped({ 3, 0, 5, 5 }));
    EXPECT_FALSE(image->cropped({ 0, 0, 0, 1 }));
}

TEST(ImageTest, UniformPixelIsTheOneColourOfAPictureOrNone)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> rgba;
        std::optional<Pixel> uniform;
    };
    auto repeat = [](std::vector<uint8_t> pixel, int times) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < times; ++i)
            bytes.insert(bytes.end(), pixel.begin(), pixel.end());
        return bytes;
    };
    std::vector<uint8_t> lastDiffers = repeat({ 10, 20, 30, 255 }, 6);
    // Six pixels take 24 bytes, so byte 23 is the last pixel's alpha. A comparison that stopped
    // early or looked at colour alone would miss it.
    lastDiffers[23] = 254;
    const Case cases[] = {
        { "opaque colour", repeat({ 10, 20, 30, 255 }, 6), Pixel { 10, 20, 30, 255 } },
        { "transparent", repeat({ 0, 0, 0, 0 }, 6), Pixel { 0, 0, 0, 0 } },
        { "the last pixel differs", lastDiffers, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::fromRGBA(c.rgba.data(), { 3, 2 }, 12, AlphaFormat::Premultiplied).value();
        EXPECT_EQ(image->uniformPixel(), c.uniform);
    }
}
