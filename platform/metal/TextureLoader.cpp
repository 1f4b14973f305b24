/*
 * Moves pixels between images and textures. Encoded data is decoded first and then takes the same
 * path as an image: a texture is made by the device and filled in place. The way back hands RGBA
 * texels over directly and reorders BGRA ones in a temporary buffer.
 */
#include "platform/metal/TextureLoader.h"

#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"

namespace metal {

TextureLoader::TextureLoader(Ref<Device> device)
    : m_device(std::move(device))
{
}

base::Expected<Ref<Texture>> TextureLoader::newTexture(const gfx::Image& image, TextureUsage usage) const
{
    auto descriptor = TextureDescriptor::texture2D(
        PixelFormat::RGBA8Unorm, size_t(image.pixelWidth()), size_t(image.pixelHeight()), usage);
    auto texture = m_device->makeTexture(descriptor);
    // The device signals failure with null alone, so the message carries the requested size.
    if (!texture) {
        return base::makeError(base::ErrorCode::TooLarge,
            "cannot make a " + std::to_string(image.pixelWidth()) + "x" + std::to_string(image.pixelHeight())
                + " texture");
    }
    // Writes straight into the texture's storage, using its own stride so that each row lands
    // where row() will look for it.
    image.copyRGBA(texture->data(), texture->bytesPerRow(), gfx::AlphaFormat::Premultiplied);
    return texture;
}

base::Expected<Ref<Texture>> TextureLoader::newTexture(std::span<const uint8_t> data, TextureUsage usage) const
{
    // A decoding error returns from here, before any texture is made.
    ASSIGN_OR_RETURN(auto image, gfx::decodeImage(data));
    return newTexture(*image, usage);
}

base::Expected<Ref<gfx::Image>> TextureLoader::makeImage(const Texture& texture)
{
    gfx::IntSize size { int(texture.width()), int(texture.height()) };
    // No reordering is needed, and passing the stride lets padded rows through.
    if (texture.pixelFormat() == PixelFormat::RGBA8Unorm)
        return gfx::Image::fromRGBA(texture.data(), size, texture.bytesPerRow(), gfx::AlphaFormat::Premultiplied);
    if (texture.pixelFormat() != PixelFormat::BGRA8Unorm)
        return base::makeError(base::ErrorCode::Unsupported, "texture has no readable pixel format");
    // Tightly packed, whatever padding the texture's rows have.
    std::vector<uint8_t> rgba(texture.width() * texture.height() * 4);
    for (size_t y = 0; y < texture.height(); ++y) {
        const uint8_t* in = texture.row(y);
        uint8_t* out = rgba.data() + y * texture.width() * 4;
        for (size_t x = 0; x < texture.width(); ++x) {
            // Bytes 0 and 2 swap, so B, G, R, A becomes R, G, B, A; premultiplied values need no
            // other change.
            out[x * 4 + 0] = in[x * 4 + 2];
            out[x * 4 + 1] = in[x * 4 + 1];
            out[x * 4 + 2] = in[x * 4 + 0];
            out[x * 4 + 3] = in[x * 4 + 3];
        }
    }
    // The stride is that of the packed buffer, not the texture's.
    return gfx::Image::fromRGBA(rgba.data(), size, texture.width() * 4, gfx::AlphaFormat::Premultiplied);
}

} // namespace metal
