/*
 * Checks the conversions between images and textures in both directions: pixels or encoded bytes
 * go in through a loader built on a device, and a texture comes back out through a static call
 * that needs no loader. Texels are compared exactly, so the tests fix both the premultiplied
 * values and the channel order callers see. Undecodable bytes and a failed allocation must come
 * back as results without a value.
 */
#include <gtest/gtest.h>

#include "MetalTestSupport.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/metal/Device.h"
#include "platform/metal/TextureLoader.h"

TEST(TextureLoaderTest, ImagesBecomePremultipliedTexturesAndBack)
{
    // Straight RGBA: an opaque red, a half-transparent white, a transparent texel.
    const uint8_t pixels[] = { 255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 0, 0 };
    // The stride of 12 is 3 pixels of 4 bytes, with no padding between rows.
    auto image = gfx::Image::fromRGBA(pixels, { 3, 1 }, 12, gfx::AlphaFormat::Straight);
    ASSERT_TRUE(image.hasValue());
    metal::TextureLoader loader(metal::Device::systemDefault());
    auto texture = loader.newTexture(*image.value());
    ASSERT_TRUE(texture.hasValue());
    EXPECT_EQ(texture.value()->width(), 3u);
    EXPECT_EQ(texture.value()->pixelFormat(), metal::PixelFormat::RGBA8Unorm);
    EXPECT_EQ(texture.value()->texel(0, 0), (metal::Texture::Texel { 255, 0, 0, 255 }));
    // Premultiplying scales each colour by alpha, 255 * 128 / 255 = 128, and leaves alpha itself
    // at 128.
    EXPECT_EQ(texture.value()->texel(1, 0), (metal::Texture::Texel { 128, 128, 128, 128 }));
    EXPECT_EQ(texture.value()->texel(2, 0), (metal::Texture::Texel { 0, 0, 0, 0 }));

    auto back = metal::TextureLoader::makeImage(*texture.value());
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(back.value()->pixelSize(), (gfx::IntSize { 3, 1 }));
    EXPECT_EQ(back.value()->scale(), 1);
    // The way back keeps the premultiplied values; dividing by alpha again would have given 255,
    // 255, 255, 128.
    EXPECT_EQ(back.value()->pixelAt(1, 0), (gfx::Pixel { 128, 128, 128, 128 }));
}

TEST(TextureLoaderTest, BgraTexturesComeBackInTheirColours)
{
    auto texture = metal::Texture::create(metal::TextureDescriptor::texture2D(metal::PixelFormat::BGRA8Unorm, 1, 1));
    // Texels are given as red, green, blue, alpha whatever the storage order, so a missed swap in
    // makeImage would read 50, 100, 200.
    texture->setTexel(0, 0, { 200, 100, 50, 255 });
    auto image = metal::TextureLoader::makeImage(*texture);
    ASSERT_TRUE(image.hasValue());
    EXPECT_EQ(image.value()->pixelAt(0, 0), (gfx::Pixel { 200, 100, 50, 255 }));
}

TEST(TextureLoaderTest, EncodedDataIsDecodedAndBadDataRefused)
{
    const uint8_t pixels[] = { 10, 20, 30, 255, 40, 50, 60, 255 };
    auto image = gfx::Image::fromRGBA(pixels, { 2, 1 }, 8, gfx::AlphaFormat::Straight);
    // PNG is lossless and both pixels are opaque, so neither the encoding nor premultiplication
    // may change a value.
    auto png = gfx::encodePng(*image.value());
    ASSERT_TRUE(png.hasValue());
    metal::TextureLoader loader(metal::Device::systemDefault());
    auto texture = loader.newTexture(std::span<const uint8_t>(png.value()));
    ASSERT_TRUE(texture.hasValue());
    EXPECT_EQ(texture.value()->texel(1, 0), (metal::Texture::Texel { 40, 50, 60, 255 }));

    const uint8_t garbage[] = { 1, 2, 3, 4, 5 };
    EXPECT_FALSE(loader.newTexture(std::span<const uint8_t>(garbage)).hasValue());
}

TEST(TextureLoaderTest, RefusedTextureIsAnError)
{
    auto device = metal::Device::systemDefault();
    auto image = gfx::Image::createTransparent({ 2, 2 });
    // Arms the failure of one allocation on the same device object the loader is given; the image
    // already exists by then.
    device->faults().failTextureAllocationsForTesting(1);
    EXPECT_FALSE(metal::TextureLoader(device).newTexture(*image.value()).hasValue());
    device->faults().reset();
}
