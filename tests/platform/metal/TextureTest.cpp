/*
 * Checks how textures are created, filled, read back and wrapped around memory they did not
 * allocate. Creation and wrapping signal refusal with a null pointer, so the tests look at the
 * pointer before using it. Texels are addressed as red, green, blue, alpha, while row() shows the
 * bytes as stored, which is how the format's byte order becomes visible.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MetalTestSupport.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"

using metal::PixelFormat;
using metal::Texture;
using metal::TextureDescriptor;

TEST(TextureTest, CreateRefusesEmptyOversizedOrFormatlessTextures)
{
    struct Case {
        const char* label;
        PixelFormat format;
        size_t width;
        size_t height;
        bool made;
    };
    // Both sides of the size limit are tried: kMaxTextureDimension passes and one more is refused.
    // The other side stays 1 there, so the largest allowed texture is a single row.
    const Case cases[] = {
        { "zero width", PixelFormat::RGBA8Unorm, 0, 10, false },
        { "zero height", PixelFormat::RGBA8Unorm, 10, 0, false },
        { "over the largest side", PixelFormat::RGBA8Unorm, metal::Device::kMaxTextureDimension + 1, 1, false },
        { "no format", PixelFormat::Invalid, 4, 4, false },
        { "largest side", PixelFormat::RGBA8Unorm, metal::Device::kMaxTextureDimension, 1, true },
        { "bgra", PixelFormat::BGRA8Unorm, 3, 2, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto texture = Texture::create(TextureDescriptor::texture2D(c.format, c.width, c.height));
        ASSERT_EQ(texture != nullptr, c.made);
        if (texture) {
            EXPECT_EQ(texture->width(), c.width);
            // Both formats made here take 4 bytes a texel and rows are packed, so the 3-wide BGRA
            // texture has 12 bytes per row.
            EXPECT_EQ(texture->bytesPerRow(), c.width * 4);
        }
    }
}

TEST(TextureTest, NewTexturesAreTransparentAndRegionsRoundTrip)
{
    auto texture = metal_test::makeTexture(5, 4);
    EXPECT_EQ(texture->texel(4, 3), (Texture::Texel { 0, 0, 0, 0 }));

    // A 2 x 2 block written with a padded stride lands only inside its region.
    const size_t stride = 12;
    std::vector<uint8_t> block(stride * 2, 0);
    // The first row gets 10 to 17 and the second 20 to 27; the last 4 of each 12 bytes stay
    // padding.
    for (size_t i = 0; i < 8; ++i) {
        block[i] = uint8_t(10 + i);
        block[stride + i] = uint8_t(20 + i);
    }
    texture->replaceRegion(metal::Region::make2D(2, 1, 2, 2), block.data(), stride);
    EXPECT_EQ(texture->texel(2, 1), (Texture::Texel { 10, 11, 12, 13 }));
    // This is column 1, row 1 of the region, so its bytes start at stride + 4 in the block.
    EXPECT_EQ(texture->texel(3, 2), (Texture::Texel { 24, 25, 26, 27 }));
    EXPECT_EQ(texture->texel(1, 1), (Texture::Texel { 0, 0, 0, 0 }));

    // The 0xee filling shows which bytes getBytes wrote: the padding from byte 8 on must keep it.
    std::vector<uint8_t> out(stride * 2, 0xee);
    texture->getBytes(out.data(), stride, metal::Region::make2D(2, 1, 2, 2));
    EXPECT_EQ(
        std::vector<uint8_t>(out.begin(), out.begin() + 8), std::vector<uint8_t>(block.begin(), block.begin() + 8));
    EXPECT_EQ(out[8], 0xee);
}

TEST(TextureTest, BgraTexelsAreStoredBlueFirst)
{
    auto texture = Texture::create(TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, 1, 1));
    texture->setTexel(0, 0, { 1, 2, 3, 4 });
    // Red 1, green 2, blue 3 and alpha 4 lie in memory as 3, 2, 1, 4, and texel() undoes the swap.
    EXPECT_EQ(texture->row(0)[0], 3);
    EXPECT_EQ(texture->row(0)[2], 1);
    EXPECT_EQ(texture->texel(0, 0), (Texture::Texel { 1, 2, 3, 4 }));
}

TEST(TextureTest, WrappedMemoryStaysAliveWithTheTexture)
{
    auto frame = std::make_shared<std::vector<uint8_t>>(8 * 3, 7);
    std::weak_ptr<std::vector<uint8_t>> watch = frame;
    auto descriptor = TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, 2, 3);
    // A row of 2 texels needs 8 bytes, so a stride of 7 is refused.
    EXPECT_EQ(Texture::wrap(descriptor, frame->data(), 7, frame), nullptr);
    auto texture = Texture::wrap(descriptor, frame->data(), 8, frame);
    ASSERT_NE(texture, nullptr);
    // The texture now has to hold the last strong reference; the weak pointer watches the memory
    // without prolonging its life.
    frame.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(texture->texel(1, 2).a, 7);
    texture.reset();
    EXPECT_TRUE(watch.expired());
}
