/*
 * Checks how a still picture, given as an image, a bitmap image, encoded bytes or a finished
 * texture, becomes a texture and reaches the consumers. The texture is made at the first
 * transmitTexture, kept for later sends and dropped when the picture is replaced, so texture() is
 * read after a send. Allocation failures are injected through the shared device, whose state
 * outlasts a single test and has to be reset by those that use it. Two further tests compare
 * filtering a picture with filtering its copied texels, and turn a texture back into an image.
 */
#include "gpu/LMGpuStaticImageSource.h"

#include <gtest/gtest.h>

#include "gpu/LMGpuDevice.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;
using gpu::testing::RecordingConsumer;

namespace {

// A w x h image whose top-left pixel is red and the rest blue, stored with the given orientation.
Ref<gfx::Image> markedImage(
    int width, int height, gfx::ImageOrientation orientation = gfx::ImageOrientation::Up, double scale = 1)
{
    // The buffer starts at zero, so setting blue and alpha alone gives opaque blue.
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        pixels[std::size_t(i * 4 + 2)] = 255;
        pixels[std::size_t(i * 4 + 3)] = 255;
    }
    // The first pixel already has its alpha of 255 from the loop; adding red and taking away blue
    // makes it opaque red.
    pixels[0] = 255;
    pixels[2] = 0;
    return gfx::Image::fromRGBA(
        pixels.data(), { width, height }, std::size_t(width * 4), gfx::AlphaFormat::Straight, scale, orientation)
        .value();
}

// Compares exactly, so a red that was blended with its blue neighbours while being turned does not
// count.
bool isRed(metal::Texture::Texel texel)
{
    return texel == metal::Texture::Texel { 255, 0, 0, 255 };
}

// Clears injected faults from the shared device on leaving a test, even when an ASSERT returns
// early. A fault left over would otherwise fail an allocation in some later test.
struct ScopedFaultReset {
    ~ScopedFaultReset() { LMGpuDevice::sharedDevice()->faults().reset(); }
};

} // namespace

// A single marked pixel is enough to tell the turns apart. Turned by a half, a 4 by 2 picture
// keeps its size and its mark moves from (0, 0) to (3, 1); a quarter turn makes it 2 by 4.
TEST(LMGpuStaticImageSourceTest, ImagesReachTheChainUpright)
{
    struct Case {
        const char* name;
        gfx::ImageOrientation orientation;
        std::size_t width;
        std::size_t height;
    };
    const Case cases[] = {
        { "up is loaded unchanged", gfx::ImageOrientation::Up, 4, 2 },
        { "right turns a quarter and swaps the sides", gfx::ImageOrientation::Right, 2, 4 },
        { "down turns a half", gfx::ImageOrientation::Down, 4, 2 },
        { "left turns a quarter the other way", gfx::ImageOrientation::Left, 2, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = markedImage(4, 2, c.orientation);
        auto source = LMGpuStaticImageSource::create(image);
        source->transmitTexture();
        auto texture = source->texture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), c.width);
        EXPECT_EQ(texture->height(), c.height);
        // The marked pixel lands where the upright image shows it.
        auto upright = image->redrawnUpright();
        // The count backs up the comparison by position, which would also hold if neither the
        // texture nor the upright image had a red pixel.
        int redPixels = 0;
        for (std::size_t y = 0; y < texture->height(); ++y) {
            for (std::size_t x = 0; x < texture->width(); ++x) {
                bool red = isRed(texture->texel(x, y));
                redPixels += red ? 1 : 0;
                EXPECT_EQ(red, upright->pixelAt(int(x), int(y)) == (gfx::Pixel { 255, 0, 0, 255 })) << x << "," << y;
            }
        }
        EXPECT_EQ(redPixels, 1);
    }
}

// Sends three times but expects two deliveries, since the first send comes before there are
// consumers and is not repeated for those who join later.
TEST(LMGpuStaticImageSourceTest, TextureIsMadeOnceAndSentToEveryConsumerInOrder)
{
    auto source = LMGpuStaticImageSource::create(markedImage(3, 3));
    EXPECT_FALSE(source->texture());
    // Without consumers the texture is still made.
    source->transmitTexture();
    auto texture = source->texture();
    ASSERT_TRUE(texture);

    auto a = std::make_shared<RecordingConsumer>();
    auto b = std::make_shared<RecordingConsumer>();
    source->addConsumer(a);
    // Inserted at index 0, b comes ahead of a although a was added first.
    source->insertConsumer(b, 0);
    EXPECT_EQ(source->consumers(), (std::vector<Ref<LMGpuImageConsumer>> { b, a }));
    source->transmitTexture();
    source->transmitTexture();
    ASSERT_EQ(a->deliveries.size(), 2u);
    // Comparing the texture objects, not their texels, shows that later sends reuse the one made
    // at the start.
    EXPECT_EQ(a->deliveries[0].texture->metalTexture(), texture);
    EXPECT_EQ(a->deliveries[1].texture->metalTexture(), texture);
    EXPECT_EQ(b->deliveries[0].texture->metalTexture(), texture);
    // A still picture has no moment of capture and no camera, so these stay unset.
    EXPECT_FALSE(a->last().sampleTime());
    EXPECT_FALSE(a->last().cameraPosition());
    EXPECT_FALSE(a->last().isCameraPhoto());
    EXPECT_EQ(a->deliveries[0].sender, source.get());

    source->removeConsumer(b);
    // Leaving is reported to the consumer, whether it is removed by itself or together with the
    // rest.
    EXPECT_EQ(b->removedSources.size(), 1u);
    source->removeAllConsumers();
    EXPECT_TRUE(source->consumers().empty());
    EXPECT_EQ(a->removedSources.size(), 1u);
}

// Replaces the picture four times on one source, each time by another kind of input. The sizes
// differ from one picture to the next, so one side is enough to tell which picture arrived.
TEST(LMGpuStaticImageSourceTest, ReplacingThePictureSendsTheNewOne)
{
    auto source = LMGpuStaticImageSource::create(markedImage(3, 3));
    auto consumer = std::make_shared<RecordingConsumer>();
    source->addConsumer(consumer);
    source->transmitTexture();

    source->updateImage(markedImage(5, 1));
    // Replacing the picture drops the old texture at once, and the new one is not made before the
    // next send.
    EXPECT_FALSE(source->texture());
    source->transmitTexture();
    EXPECT_EQ(consumer->last().metalTexture()->width(), 5u);

    auto ready = makeTexture(7, 2);
    source->updateTexture(ready);
    source->transmitTexture();
    // A finished texture is passed on as the same object, without a copy.
    EXPECT_EQ(consumer->last().metalTexture(), ready);

    auto png = gfx::encodePng(*markedImage(2, 6)).value();
    source->updateImageData(png);
    source->transmitTexture();
    EXPECT_EQ(consumer->last().metalTexture()->height(), 6u);

    source->updateCGImage(markedImage(4, 2, gfx::ImageOrientation::Right));
    source->transmitTexture();
    // A bitmap image is taken as stored, whatever orientation it carries.
    EXPECT_EQ(consumer->last().metalTexture()->width(), 4u);
    EXPECT_EQ(consumer->deliveries.size(), 5u);
}

// The same picture given to create would arrive as 2 by 4. Here it stays 4 by 2, with the red
// pixel still at (0, 0).
TEST(LMGpuStaticImageSourceTest, ABitmapImageIsSentAsStored)
{
    // Unlike an image, a bitmap image is not turned by the orientation it carries.
    auto source = LMGpuStaticImageSource::createWithCGImage(markedImage(4, 2, gfx::ImageOrientation::Right));
    EXPECT_FALSE(source->texture());
    auto consumer = std::make_shared<RecordingConsumer>();
    source->addConsumer(consumer);
    source->transmitTexture();
    ASSERT_EQ(consumer->deliveries.size(), 1u);
    auto texture = consumer->last().metalTexture();
    EXPECT_EQ(texture, source->texture());
    EXPECT_EQ(texture->width(), 4u);
    EXPECT_EQ(texture->height(), 2u);
    EXPECT_TRUE(isRed(texture->texel(0, 0)));
}

// Covers bytes that do not decode and an allocation that fails. In both cases the consumer gets no
// call at all, instead of a call with an empty texture.
TEST(LMGpuStaticImageSourceTest, PicturesThatCannotBecomeTexturesSendNothing)
{
    ScopedFaultReset reset;
    auto consumer = std::make_shared<RecordingConsumer>();
    auto garbage = LMGpuStaticImageSource::create(std::vector<std::uint8_t> { 1, 2, 3, 4 });
    garbage->addConsumer(consumer);
    garbage->transmitTexture();
    EXPECT_TRUE(consumer->deliveries.empty());
    EXPECT_FALSE(garbage->texture());

    auto image = LMGpuStaticImageSource::create(markedImage(2, 2));
    image->addConsumer(consumer);
    // A picture's texture is one attempt a send.
    LMGpuDevice::sharedDevice()->faults().failTextureAllocationsForTesting(1);
    image->transmitTexture();
    EXPECT_TRUE(consumer->deliveries.empty());
    // Tried again at the next send.
    image->transmitTexture();
    EXPECT_EQ(consumer->deliveries.size(), 1u);
}

// Runs the same brightness change over the picture itself and over a texture filled from it, and
// expects equal pixels. This guards the direct path against mixing up channels or applying alpha
// twice.
TEST(LMGpuStaticImageSourceTest, APictureFiltersAsItsCopiedTexelsDo)
{
    // Opaque, translucent and transparent pixels, in every channel order, through a filter that reads and
    // writes each channel.
    const int width = 7, height = 5;
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // The pixel's index, from 0 to 34. Red wraps on purpose when narrowed to a byte: pixel 7
        // gives 259, stored as 3. Blue goes no lower than 255 - 34 * 5 = 85.
        auto n = std::uint8_t(i / 4);
        std::uint8_t alpha = n % 3 == 0 ? 255 : (n % 3 == 1 ? 128 : 0);
        pixels[i] = std::uint8_t(n * 37);
        pixels[i + 1] = std::uint8_t(n * 11);
        pixels[i + 2] = std::uint8_t(255 - n * 5);
        pixels[i + 3] = alpha;
    }
    auto picture
        = gfx::Image::fromRGBA(pixels.data(), { width, height }, std::size_t(width * 4), gfx::AlphaFormat::Straight)
              .value();
    // Taken before filtering, to show at the end that the filter did not write into the picture's
    // own pixels.
    auto before = picture->toRGBA(gfx::AlphaFormat::Premultiplied);
    auto copied = makeTexture(width, height);
    // Uses the texture's own row stride and premultiplied colour, so the copy has the layout in
    // which the texels are kept.
    picture->copyRGBA(copied->data(), copied->bytesPerRow(), gfx::AlphaFormat::Premultiplied);

    // Each path gets a new filter, so nothing is carried over from one to the other.
    auto fromCopy = std::make_shared<LMGpuBrightnessFilter>(0.2f)->filteredTexture({ copied });
    auto fromPicture = std::make_shared<LMGpuBrightnessFilter>(0.2f)->filteredImage({ picture });
    ASSERT_TRUE(fromCopy);
    ASSERT_TRUE(fromPicture);
    ASSERT_EQ(fromPicture->pixelSize(), (gfx::IntSize { width, height }));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto texel = fromCopy->texel(std::size_t(x), std::size_t(y));
            EXPECT_EQ(fromPicture->pixelAt(x, y), (gfx::Pixel { texel.r, texel.g, texel.b, texel.a })) << x << "," << y;
        }
    }
    // The picture itself is left as it was.
    EXPECT_EQ(picture->toRGBA(gfx::AlphaFormat::Premultiplied), before);
}

// Encoded bytes have two ways to a texture, so one failed allocation does not stop the send,
// unlike for a source made from an image. Without the second way, texture() would be empty here.
TEST(LMGpuStaticImageSourceTest, DataTheLoaderRefusesIsDecodedAsAnImage)
{
    ScopedFaultReset reset;
    auto png = gfx::encodePng(*markedImage(3, 2)).value();
    auto source = LMGpuStaticImageSource::create(png);
    // The loader's own texture fails; the decoded image then loads on the second attempt.
    LMGpuDevice::sharedDevice()->faults().failTextureAllocationsForTesting(1);
    source->transmitTexture();
    ASSERT_TRUE(source->texture());
    EXPECT_EQ(source->texture()->width(), 3u);
    EXPECT_TRUE(isRed(source->texture()->texel(0, 0)));
}

// The translucent texel { 64, 0, 0, 128 } must come back with the same numbers. Treating it as
// straight colour and multiplying by alpha again would halve its red to about 32.
TEST(LMGpuStaticImageSourceTest, ImageFromTextureTakesTheTexelsAsTheyStand)
{
    auto texture = makeTexture(3, 2, { 10, 20, 30, 255 });
    texture->setTexel(2, 1, { 64, 0, 0, 128 });
    auto image = LMGpuStaticImageSource::imageFromTexture(*texture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->orientation(), gfx::ImageOrientation::Up);
    EXPECT_EQ(image->pixelAt(0, 0), (gfx::Pixel { 10, 20, 30, 255 }));
    EXPECT_EQ(image->pixelAt(2, 1), (gfx::Pixel { 64, 0, 0, 128 }));
}
