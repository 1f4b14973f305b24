#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BoxDownscale.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/support/TempHome.h"

using namespace gfx;

namespace {

using Bytes = std::vector<uint8_t>;

// Premultiplied pixels with every colour value each low alpha allows, where going through straight colour
// and back does not always give the same value, then a spread of higher alphas.
Ref<Image> premultipliedImage(int width, int height)
{
    Bytes rgba;
    for (int i = 0; i < width * height; ++i) {
        uint8_t alpha = uint8_t(i < 64 ? i / 8 : (i * 37) % 256);
        uint8_t value = uint8_t(alpha ? (i * 7) % (alpha + 1) : 0);
        rgba.insert(rgba.end(), { value, uint8_t(alpha - value / 2), uint8_t(value / 3), alpha });
    }
    return Image::fromRGBA(rgba.data(), { width, height }, size_t(width) * 4, AlphaFormat::Premultiplied)
        .valueOrFixme();
}

::testing::AssertionResult samePixels(const Image& actual, const Image& expected)
{
    if (actual.pixelSize() != expected.pixelSize())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < actual.pixelHeight(); ++y) {
        for (int x = 0; x < actual.pixelWidth(); ++x) {
            if (actual.pixelAt(x, y) != expected.pixelAt(x, y))
                return ::testing::AssertionFailure()
                    << "at " << x << "," << y << ": " << actual.pixelAt(x, y).toString() << " instead of "
                    << expected.pixelAt(x, y).toString();
        }
    }
    return ::testing::AssertionSuccess();
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

TEST(ImageCodecsSourcesTest, DecodedAsPngIsWhatThePngDecodesTo)
{
    auto opaque = BitmapContext::create({ 30, 20 }, 1, Opaque::Yes).valueOrFixme();
    opaque->context().setFillColor(Color(0.2, 0.5, 0.7));
    opaque->context().fillEllipseIn({ 3, 2, 20, 15 });
    auto drawn = BitmapContext::create({ 30, 20 }, 3).valueOrFixme();
    drawn->context().setFillColor(Color(0.9, 0.3, 0.1, 0.35));
    drawn->context().fillEllipseIn({ 1, 1, 25, 17 });
    // Opaque all over, in a bitmap that may hold transparency.
    auto covered = BitmapContext::create({ 30, 20 }, 3).valueOrFixme();
    covered->context().setFillColor(Color(0.1, 0.6, 0.3));
    covered->context().fillRect({ 0, 0, 30, 20 });
    covered->context().setFillColor(Color(0.9, 0.8, 0.1));
    covered->context().fillEllipseIn({ 4, 3, 20, 12 });
    struct Case {
        const char* name;
        Ref<Image> image;
    };
    const Case cases[] = {
        { "premultiplied values of low alpha", premultipliedImage(64, 40) },
        { "opaque", opaque->makeImage() },
        { "drawn translucent at scale 3", drawn->makeImage() },
        { "opaque pixels that could have been transparent, at scale 3", covered->makeImage() },
        { "the same, turned", covered->makeImage()->withScaleAndOrientation(3, ImageOrientation::Right) },
        { "turned and mirrored",
            premultipliedImage(24, 10)->withScaleAndOrientation(2, ImageOrientation::LeftMirrored) },
        { "large enough for bands", premultipliedImage(700, 400) },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto expected = decodeImage(encodePng(*test.image).valueOrFixme()).valueOrFixme();
        auto actual = decodedAsPng(*test.image);
        ASSERT_TRUE(actual.hasValue()) << actual.error().toString();
        const Image& image = *actual.value();
        EXPECT_EQ(image.scale(), expected->scale());
        EXPECT_EQ(image.orientation(), expected->orientation());
        EXPECT_EQ(image.hasAlpha(), expected->hasAlpha());
        EXPECT_TRUE(samePixels(image, *expected));
    }
}

// Decoded files keep their bytes when they could be stored as they are; pictures made from them are new
// pictures and keep nothing.
TEST(ImageCodecsSourcesTest, DecodedFilesKeepTheirBytes)
{
    testing_support::TempHome home;
    auto picture = premultipliedImage(16, 16);
    const Bytes cases[] = { encodePng(*picture).valueOrFixme(), encodeJpeg(*picture, 0.8).valueOrFixme() };
    for (const auto& bytes : cases) {
        writeBytes(home.path() / "picture", bytes);
        auto image = decodeImageFile(home.path() / "picture").valueOrFixme();
        auto source = encodedSourceOf(*image);
        ASSERT_TRUE(source.has_value());
        EXPECT_EQ(*source->bytes, bytes);
        EXPECT_EQ(source->format, sniffImageFormat(bytes));
        EXPECT_FALSE(encodedSourceOf(*image->withScaleAndOrientation(1, ImageOrientation::Down)));
    }
    // Only formats a project stores as they are.
    auto other = premultipliedImage(4, 4);
    keepEncodedSource(other, { std::make_shared<const Bytes>(Bytes { 'R', 'I', 'F', 'F' }), ImageFormat::Webp });
    EXPECT_FALSE(encodedSourceOf(*other));
}

// A picture decoded only to be scaled down (a photo library's thumbnail) takes its file's bytes with it when it
// goes, while the bytes of pictures still alive stay.
TEST(ImageCodecsSourcesTest, KeptBytesGoWithTheirPicture)
{
    testing_support::TempHome home;
    writeBytes(home.path() / "picture", encodeJpeg(*premultipliedImage(64, 48), 0.8).valueOrFixme());
    auto kept = decodeImageFile(home.path() / "picture").valueOrFixme();
    std::weak_ptr<const Bytes> keptBytes = encodedSourceOf(*kept)->bytes;
    std::weak_ptr<const Bytes> goneBytes;
    {
        auto whole = decodeImageFile(home.path() / "picture").valueOrFixme();
        goneBytes = encodedSourceOf(*whole)->bytes;
        auto thumbnail = scaledToFit(whole, 16);
        EXPECT_FALSE(encodedSourceOf(*thumbnail));
    }
    EXPECT_TRUE(goneBytes.expired());
    EXPECT_FALSE(keptBytes.expired());
    EXPECT_TRUE(encodedSourceOf(*kept).has_value());
}

// A picture decoded from bytes it keeps lets its pixels go and decodes the very same pixels again for whoever
// reads them next, by any way of reading, as often as it is asked.
TEST(ImageCodecsSourcesTest, DecodedPicturesLetTheirPixelsGoAndDecodeTheSameAgain)
{
    testing_support::TempHome home;
    auto picture = premultipliedImage(48, 32);
    struct Case {
        const char* name;
        Bytes bytes;
        bool fromFile;
    };
    const Case cases[] = {
        { "PNG file", encodePng(*picture).valueOrFixme(), true },
        { "JPEG file", encodeJpeg(*picture, 0.8).valueOrFixme(), true },
        { "PNG bytes", encodePng(*picture).valueOrFixme(), false },
        { "JPEG bytes", encodeJpeg(*picture, 0.8).valueOrFixme(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(home.path() / "picture", c.bytes);
        auto image = c.fromFile ? decodeImageFile(home.path() / "picture").valueOrFixme()
                                : decodeImageKeepingSource(c.bytes).valueOrFixme();
        auto twin = decodeImage(c.bytes).valueOrFixme();
        auto expected = twin->toRGBA(AlphaFormat::Premultiplied);
        auto drawn = [](const Image& source) {
            auto bitmap = BitmapContext::createWithPixels({ 20, 15 }).valueOrFixme();
            bitmap->context().setInterpolationQuality(InterpolationQuality::High);
            bitmap->context().drawImage(source, { 0, 0, 20, 15 });
            return bitmap->makeImage();
        };
        std::function<void(const Image&)> readers[] = {
            [&](const Image& read) { EXPECT_EQ(read.toRGBA(AlphaFormat::Premultiplied), expected); },
            [&](const Image& read) { EXPECT_TRUE(samePixels(read, *twin)); },
            [&](const Image& read) { EXPECT_TRUE(samePixels(*drawn(read), *drawn(*twin))); },
            [&](const Image& read) {
                EXPECT_TRUE(samePixels(*read.cropped({ 5, 3, 20, 10 }), *twin->cropped({ 5, 3, 20, 10 })));
            },
            [&](const Image& read) { EXPECT_EQ(encodePng(read).valueOrFixme(), encodePng(*twin).valueOrFixme()); },
        };
        for (const auto& read : readers) {
            ASSERT_TRUE(image->releasePixels());
            EXPECT_FALSE(image->holdsPixelsForTesting());
            EXPECT_EQ(image->pixelSize(), twin->pixelSize());
            EXPECT_EQ(image->hasAlpha(), twin->hasAlpha());
            read(*image);
            EXPECT_TRUE(image->holdsPixelsForTesting()) << "pixels decoded again stay until let go again";
        }
        EXPECT_EQ(*encodedSourceOf(*image)->bytes, c.bytes);
    }
}

// Pixels stay while anyone reads them, and always where the kept bytes do not decode to them.
TEST(ImageCodecsSourcesTest, PixelsStayWhileHeldOrWhenBytesCannotGiveThemAgain)
{
    testing_support::TempHome home;
    auto bytes = encodePng(*premultipliedImage(16, 12)).valueOrFixme();
    writeBytes(home.path() / "picture", bytes);
    auto decoded = [&] { return decodeImageFile(home.path() / "picture").valueOrFixme(); };
    struct Case {
        const char* name;
        // Makes the picture and whatever holds its pixels meanwhile.
        std::function<std::pair<Ref<Image>, std::shared_ptr<void>>()> make;
        // Whether the pixels may go once the holder is gone.
        bool goesAfter;
    };
    const Case cases[] = {
        { "a reader holds the surface",
            [&] {
                auto image = decoded();
                return std::pair { image, std::shared_ptr<void>(image->heldSurface()) };
            },
            true },
        { "another picture shares the pixels",
            [&] {
                auto image = decoded();
                return std::pair { image,
                    std::shared_ptr<void>(image->withScaleAndOrientation(2, ImageOrientation::Down)) };
            },
            true },
        { "the surface was handed out bare",
            [&] {
                auto image = decoded();
                (void)image->cairoSurface();
                return std::pair { image, std::shared_ptr<void>() };
            },
            false },
        { "a drawn picture",
            [&] {
                return std::pair { premultipliedImage(16, 12), std::shared_ptr<void>() };
            },
            false },
        { "a smaller picture that keeps the bytes of its original",
            [&] {
                auto image = scaledToFit(decoded(), 8);
                keepEncodedSource(image, { std::make_shared<const Bytes>(bytes), ImageFormat::Png });
                return std::pair { image, std::shared_ptr<void>() };
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [image, holder] = c.make();
        auto before = image->toRGBA(AlphaFormat::Premultiplied);
        if (holder) {
            EXPECT_FALSE(image->releasePixels());
            EXPECT_TRUE(image->holdsPixelsForTesting());
            holder.reset();
        }
        EXPECT_EQ(image->releasePixels(), c.goesAfter);
        EXPECT_EQ(image->holdsPixelsForTesting(), !c.goesAfter);
        EXPECT_EQ(image->toRGBA(AlphaFormat::Premultiplied), before);
    }
}

// Readers on other threads hold the pixels they read: letting go meanwhile never takes them away mid-read.
TEST(ImageCodecsSourcesTest, LettingGoNeverTakesPixelsFromAReaderOnAnotherThread)
{
    auto bytes = encodePng(*premultipliedImage(64, 48)).valueOrFixme();
    auto image = decodeImageKeepingSource(bytes).valueOrFixme();
    auto expected = image->toRGBA(AlphaFormat::Premultiplied);
    constexpr int kReads = 200;
    std::atomic<int> mismatches { 0 }, released { 0 };
    std::atomic<bool> reading { true };
    std::thread reader([&] {
        // Reads go on until the pixels have gone at least once meanwhile, however the threads are scheduled.
        for (int read = 0; read < kReads || released == 0; ++read) {
            if (image->toRGBA(AlphaFormat::Premultiplied) != expected)
                ++mismatches;
        }
        reading = false;
    });
    while (reading)
        released += image->releasePixels();
    reader.join();
    EXPECT_EQ(mismatches, 0);
}

// The size a picture is kept at within a bound: the side beyond it brought to it, the other following and rounded
// up, as a picture made smaller for the canvas is; that picture is upright, at scale 1, of that size.
TEST(ImageCodecsSourcesTest, SizeUnderABoundIsTheSizeThePictureIsKeptAt)
{
    struct Case {
        const char* name;
        IntSize natural;
        double scale;
        ImageOrientation orientation;
        Size largest;
        IntSize expected;
    };
    const Case cases[] = {
        { "under both sides: its own size", { 299, 599 }, 1, ImageOrientation::Up, { 300, 600 }, { 299, 599 } },
        { "at the width: kept at it", { 300, 100 }, 1, ImageOrientation::Up, { 300, 600 }, { 300, 100 } },
        { "a square phone picture", { 4000, 4000 }, 1, ImageOrientation::Up, { 3510, 7596 }, { 3510, 3510 } },
        { "a fraction rounds up", { 4000, 60 }, 1, ImageOrientation::Up, { 3510, 7596 }, { 3510, 53 } },
        { "too tall only", { 100, 1200 }, 1, ImageOrientation::Up, { 300, 600 }, { 50, 600 } },
        { "width first, then height", { 400, 2000 }, 1, ImageOrientation::Up, { 300, 600 }, { 120, 600 } },
        { "points count, not pixels", { 1000, 400 }, 2, ImageOrientation::Up, { 300, 600 }, { 300, 120 } },
        { "turned: bounded as shown", { 100, 4000 }, 1, ImageOrientation::Right, { 3510, 7596 }, { 88, 3510 } },
        { "a sliver keeps a pixel", { 20000, 1 }, 1, ImageOrientation::Up, { 300, 600 }, { 300, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizeUnder(c.natural, c.scale, c.orientation, c.largest), c.expected);
        auto picture = BitmapContext::createWithPixels(c.natural).valueOrFixme()->makeImage()->withScaleAndOrientation(
            c.scale, c.orientation);
        auto kept = keptWithin(picture, c.largest).valueOrFixme();
        bool under = c.natural == c.expected && c.natural.width < c.largest.width;
        EXPECT_EQ(kept == picture, under);
        if (!under) {
            EXPECT_EQ(kept->orientation(), ImageOrientation::Up);
            EXPECT_EQ(kept->scale(), 1);
        }
        bool turned = c.orientation == ImageOrientation::Right;
        EXPECT_EQ(kept->pixelSize(), turned ? IntSize(c.expected.height, c.expected.width) : c.expected);
    }
}

// A file read under a bound is area-averaged to the size under it, a PNG row by row so that it is never decoded
// whole: the pixels the whole picture is kept with. Its pixels go and come back the same, and the file's bytes stay
// whole with it.
TEST(ImageCodecsSourcesTest, FilesReadUnderABoundAreDecodedNoLarger)
{
    testing_support::TempHome home;
    auto translucent = premultipliedImage(97, 61);
    auto opaque = BitmapContext::create({ 97, 61 }, 1, Opaque::Yes).valueOrFixme();
    opaque->context().setFillColor(Color(0.1, 0.6, 0.3));
    opaque->context().fillRect({ 0, 0, 97, 61 });
    opaque->context().setFillColor(Color(0.9, 0.8, 0.1));
    opaque->context().fillEllipseIn({ 4, 3, 80, 50 });
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        Size largest;
        IntSize expected;
        // Whether the whole picture is decoded on the way.
        bool whole;
    };
    const Case cases[] = {
        { "translucent PNG", "picture", encodePng(*translucent).valueOrFixme(), { 40, 40 }, { 40, 26 }, false },
        { "opaque PNG", "picture", encodePng(*opaque->makeImage()).valueOrFixme(), { 90, 20 }, { 32, 20 }, false },
        { "PNG under the bound", "picture", encodePng(*translucent).valueOrFixme(), { 98, 62 }, { 97, 61 }, true },
        { "PNG at twice the scale", "picture@2x.png", encodePng(*translucent).valueOrFixme(), { 30, 30 }, { 30, 19 },
            false },
        { "JPEG", "picture", encodeJpeg(*opaque->makeImage(), 0.9).valueOrFixme(), { 40, 40 }, { 40, 26 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = home.path() / c.file;
        writeBytes(path, c.bytes);
        auto pixels = pixelsDecoded.watch();
        auto image = decodeImageFileUnder(path, c.largest).valueOrFixme();
        EXPECT_EQ(pixels.count(), uint64_t(c.whole ? 97 * 61 : c.expected.width * c.expected.height));
        ASSERT_EQ(image->pixelSize(), c.expected);
        // What shrinking the whole decoded picture gives.
        auto whole = decodeImage(c.bytes).valueOrFixme();
        auto wholePixels = whole->toRGBA(AlphaFormat::Premultiplied);
        Bytes expected(size_t(c.expected.width * c.expected.height) * 4);
        boxDownscale(wholePixels.data(), whole->pixelSize(), size_t(whole->pixelWidth()) * 4, expected.data(),
            c.expected, size_t(c.expected.width) * 4);
        EXPECT_EQ(image->toRGBA(AlphaFormat::Premultiplied), expected);
        EXPECT_EQ(image->hasAlpha(), whole->hasAlpha());
        // The picture the canvas keeps of the whole one it was given.
        auto kept = keptWithin(decodeImageFile(path).valueOrFixme(), c.largest).valueOrFixme();
        EXPECT_TRUE(samePixels(*image, *kept));
        EXPECT_EQ(image->scale(), kept->scale());
        ASSERT_TRUE(image->releasePixels());
        EXPECT_EQ(image->toRGBA(AlphaFormat::Premultiplied), expected) << "decoded again at the same size";
        EXPECT_EQ(*encodedSourceOf(*image)->bytes, c.bytes);
    }
}
