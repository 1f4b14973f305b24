#include "gpu/LMGpuStaticImageSource.h"

#include <algorithm>
#include <bit>
#include <cairo.h>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuDevice.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/detail/Locked.h"
#include "platform/base/Assert.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"
#include "platform/metal/TextureLoader.h"

Ref<LMGpuStaticImageSource> LMGpuStaticImageSource::create(Ref<gfx::Image> image)
{
    auto source = std::make_shared<LMGpuStaticImageSource>(PrivateTag {});
    source->image = std::move(image);
    return source;
}

Ref<LMGpuStaticImageSource> LMGpuStaticImageSource::create(Ref<metal::Texture> texture)
{
    auto source = std::make_shared<LMGpuStaticImageSource>(PrivateTag {});
    source->_texture = std::move(texture);
    return source;
}

Ref<LMGpuStaticImageSource> LMGpuStaticImageSource::create(std::vector<std::uint8_t> imageData)
{
    auto source = std::make_shared<LMGpuStaticImageSource>(PrivateTag {});
    source->imageData = std::move(imageData);
    return source;
}

Ref<LMGpuStaticImageSource> LMGpuStaticImageSource::createWithCGImage(Ref<gfx::Image> cgimage)
{
    auto source = std::make_shared<LMGpuStaticImageSource>(PrivateTag {});
    source->cgimage = std::move(cgimage);
    return source;
}

Ref<metal::Texture> LMGpuStaticImageSource::texture() const
{
    return gpu::detail::readLocked(lock, _texture);
}

void LMGpuStaticImageSource::transmitTexture()
{
    std::unique_lock guard(lock);
    if (!_texture)
        _texture = makeTexture();
    if (!_texture)
        return;
    auto receivers = _consumers.items();
    LMGpuDefaultTexture value(_texture);
    guard.unlock();

    for (auto& consumer : receivers)
        consumer->newTextureAvailable(value, *this);
}

void LMGpuStaticImageSource::clearPicture()
{
    _texture = nullptr;
    image = nullptr;
    cgimage = nullptr;
    imageData.reset();
}

void LMGpuStaticImageSource::updateTexture(Ref<metal::Texture> texture)
{
    std::lock_guard guard(lock);
    clearPicture();
    _texture = std::move(texture);
}

void LMGpuStaticImageSource::updateImage(Ref<gfx::Image> newImage)
{
    std::lock_guard guard(lock);
    clearPicture();
    image = std::move(newImage);
}

void LMGpuStaticImageSource::updateCGImage(Ref<gfx::Image> newImage)
{
    std::lock_guard guard(lock);
    clearPicture();
    cgimage = std::move(newImage);
}

void LMGpuStaticImageSource::updateImageData(std::vector<std::uint8_t> data)
{
    std::lock_guard guard(lock);
    clearPicture();
    imageData = std::move(data);
}

Ref<metal::Texture> LMGpuStaticImageSource::makeTexture() const
{
    if (image) {
        if (auto texture = textureFromImage(*image))
            return texture;
    }
    if (cgimage) {
        if (auto texture = textureFromCGImage(*cgimage))
            return texture;
    }
    if (imageData)
        return textureFromImageData(*imageData);
    return nullptr;
}

Ref<metal::Texture> LMGpuStaticImageSource::textureFromImage(const gfx::Image& picture)
{
    auto upright = picture.redrawnUpright();
    if (!upright)
        return nullptr;
    return textureFromCGImage(*upright);
}

Ref<metal::Texture> LMGpuStaticImageSource::textureFromCGImage(const gfx::Image& picture)
{
    // An image's pixels lie as a BGRA texture's do on a little-endian machine, and neither side ever writes
    // to them: the texture reads them where they are and holds them, instead of holding a copy.
    if constexpr (std::endian::native == std::endian::little) {
        auto owner = picture.heldSurface();
        auto* surface = owner.get();
        if (surface && cairo_image_surface_get_data(surface)) {
            if (LMGpuDevice::sharedDevice()->faults().takeTextureFailure())
                return nullptr;
            auto borrowed = metal::Texture::wrap(
                metal::TextureDescriptor::texture2D(metal::PixelFormat::BGRA8Unorm, std::size_t(picture.pixelWidth()),
                    std::size_t(picture.pixelHeight()), metal::TextureUsage::ShaderRead),
                cairo_image_surface_get_data(surface), std::size_t(cairo_image_surface_get_stride(surface)), owner);
            if (borrowed)
                return borrowed;
        }
    }

    metal::TextureLoader loader(LMGpuDevice::sharedDevice());
    auto loaded = loader.newTexture(picture);
    if (loaded.hasValue())
        return std::move(loaded).value();

    auto texture
        = LMGpuDevice::sharedDevice()->makeTexture(metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm,
            std::size_t(picture.pixelWidth()), std::size_t(picture.pixelHeight()), metal::TextureUsage::ShaderRead));
    if (!texture)
        return nullptr;
    picture.copyRGBA(texture->data(), texture->bytesPerRow(), gfx::AlphaFormat::Premultiplied);
    return texture;
}

Ref<metal::Texture> LMGpuStaticImageSource::textureFromImageData(const std::vector<std::uint8_t>& data)
{
    metal::TextureLoader loader(LMGpuDevice::sharedDevice());
    auto loaded = loader.newTexture(std::span<const std::uint8_t>(data));
    if (loaded.hasValue())
        return std::move(loaded).value();
    auto decoded = gfx::decodeImage(data);
    if (!decoded.hasValue())
        return nullptr;
    return textureFromImage(*decoded.value());
}

Ref<gfx::Image> LMGpuStaticImageSource::cgImageFromTexture(const metal::Texture& texture)
{
    auto image = metal::TextureLoader::makeImage(texture);
    return image.hasValue() ? std::move(image).value() : nullptr;
}

Ref<gfx::Image> LMGpuStaticImageSource::imageFromTexture(const metal::Texture& texture)
{
    return cgImageFromTexture(texture);
}
