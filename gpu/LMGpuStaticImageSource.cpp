/*
 * Turns a still picture into a texture and hands it to the consumers. A send takes the lock, makes
 * the texture if none is kept yet, copies the consumer list and releases the lock before calling
 * out. The static conversions build on each other: encoded data can fall back to a decoded image,
 * an image is redrawn upright, and the bitmap path borrows the pixels or loads a copy. Some
 * borrowed textures are entered in a process-wide table, through which the picture behind a
 * texture can be found again.
 */
#include "gpu/LMGpuStaticImageSource.h"

#include <algorithm>
#include <bit>
#include <cairo.h>
#include <mutex>
#include <unordered_map>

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

namespace {

// Textures reading a picture's own pixels, with the picture, while both live. Any thread.
class PicturesReadByTextures {
public:
    // Dead entries are swept out only when the table has doubled since the last sweep, so the cost
    // per call stays small on average. The first sweep comes at 128 entries; if 100 survive, the
    // next comes at 200, and if 10 survive, at 128 again.
    void remember(const Ref<metal::Texture>& texture, const Ref<gfx::Image>& picture)
    {
        std::lock_guard guard(m_mutex);
        // Overwrites whatever a destroyed texture left under the same address.
        m_pictures[texture.get()] = { texture, picture };
        if (m_pictures.size() >= 2 * m_sizeAfterSweep) {
            std::erase_if(m_pictures, [](const auto& entry) { return entry.second.texture.expired(); });
            m_sizeAfterSweep = std::max<std::size_t>(kMinimumSweepSize, m_pictures.size());
        }
    }

    // Null when the texture was not remembered, and also when its picture is gone: the texture
    // keeps the pixels alive, not the picture object.
    Ref<gfx::Image> find(const Ref<metal::Texture>& texture)
    {
        std::lock_guard guard(m_mutex);
        auto found = m_pictures.find(texture.get());
        // Another texture may have come where a gone one was.
        if (found == m_pictures.end() || found->second.texture.lock() != texture)
            return nullptr;
        return found->second.picture.lock();
    }

private:
    // Both references are weak, so being in the table keeps neither object alive.
    struct Entry {
        WeakRef<metal::Texture> texture;
        WeakRef<gfx::Image> picture;
    };
    static constexpr std::size_t kMinimumSweepSize = 64;
    std::mutex m_mutex;
    std::unordered_map<const metal::Texture*, Entry> m_pictures;
    // Entries left by the last sweep, but at least kMinimumSweepSize; twice this number triggers
    // the next one.
    std::size_t m_sizeAfterSweep { kMinimumSweepSize };
};

PicturesReadByTextures& picturesReadByTextures()
{
    // Allocated once and not deleted, so the table can still be used while other statics are
    // destroyed at exit.
    static auto* pictures = new PicturesReadByTextures();
    return *pictures;
}

} // namespace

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
    // Later sends reuse the texture made here until an update call clears it.
    if (!_texture)
        _texture = makeTexture();
    if (!_texture)
        return;
    // The list and the value are taken under the lock, so a consumer may change the picture or the
    // consumers during the calls without disturbing this send.
    auto receivers = _consumers.items();
    LMGpuDefaultTexture value(_texture);
    guard.unlock();

    for (auto& consumer : receivers)
        consumer->newTextureAvailable(value, *this);
}

// The caller holds the lock. The old texture must go as well, or transmitTexture would find it and
// never make one for the new picture.
void LMGpuStaticImageSource::clearPicture()
{
    _texture = nullptr;
    image = nullptr;
    cgimage = nullptr;
    imageData.reset();
}

// Passing null leaves the source with no picture at all, so later sends do nothing.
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

// Runs with the lock held. The update calls clear every field before setting one, so normally a
// single branch applies.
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
    // The redrawn image may end with this call; a texture borrowing its pixels holds their surface
    // by itself.
    return textureFromCGImage(*upright);
}

Ref<metal::Texture> LMGpuStaticImageSource::textureFromCGImage(const gfx::Image& picture)
{
    // An image's pixels lie as a BGRA texture's do on a little-endian machine, and neither side ever writes
    // to them: the texture reads them where they are and holds them, instead of holding a copy.
    if constexpr (std::endian::native == std::endian::little) {
        auto owner = picture.heldSurface();
        auto* surface = owner.get();
        // Cairo gives no data pointer for a surface that is not an image surface; such a picture
        // goes to the loader below.
        if (surface && cairo_image_surface_get_data(surface)) {
            // Wrapping does not go through the device's makeTexture, so a pending texture failure
            // is taken here and ends the call without trying the loader.
            if (LMGpuDevice::sharedDevice()->faults().takeTextureFailure())
                return nullptr;
            auto borrowed = metal::Texture::wrap(
                metal::TextureDescriptor::texture2D(metal::PixelFormat::BGRA8Unorm, std::size_t(picture.pixelWidth()),
                    std::size_t(picture.pixelHeight()), metal::TextureUsage::ShaderRead),
                cairo_image_surface_get_data(surface), std::size_t(cairo_image_surface_get_stride(surface)), owner);
            // Shown as it is, the texture shows these very pixels as the picture does.
            auto held = std::const_pointer_cast<gfx::Image>(picture.weak_from_this().lock());
            // Other formats, turned pictures and other scales are still borrowed but not
            // remembered, since the bare texture would not look the same as the picture.
            if (borrowed && held && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32
                && picture.orientation() == gfx::ImageOrientation::Up && picture.scale() == 1)
                picturesReadByTextures().remember(borrowed, held);
            if (borrowed)
                return borrowed;
        }
    }

    metal::TextureLoader loader(LMGpuDevice::sharedDevice());
    auto loaded = loader.newTexture(picture);
    if (loaded.hasValue())
        return std::move(loaded).value();

    // Last resort when the loader fails: an empty RGBA texture of the picture's pixel size, filled
    // with premultiplied pixels.
    auto texture
        = LMGpuDevice::sharedDevice()->makeTexture(metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm,
            std::size_t(picture.pixelWidth()), std::size_t(picture.pixelHeight()), metal::TextureUsage::ShaderRead));
    if (!texture)
        return nullptr;
    picture.copyRGBA(texture->data(), texture->bytesPerRow(), gfx::AlphaFormat::Premultiplied);
    return texture;
}

Ref<gfx::Image> LMGpuStaticImageSource::pictureReadBy(const Ref<metal::Texture>& texture)
{
    return texture ? picturesReadByTextures().find(texture) : nullptr;
}

// The loader tries the encoded bytes first. If it fails, the data is decoded to an image and takes
// the upright path; null means that both ways failed.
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
    // A failed conversion becomes null and its error is dropped.
    return image.hasValue() ? std::move(image).value() : nullptr;
}

Ref<gfx::Image> LMGpuStaticImageSource::imageFromTexture(const metal::Texture& texture)
{
    return cgImageFromTexture(texture);
}
