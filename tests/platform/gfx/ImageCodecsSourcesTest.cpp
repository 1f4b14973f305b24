#include <fstream>

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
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
