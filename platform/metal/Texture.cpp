/*
 * Stores texels in a block of CPU memory addressed by row. The two factories vet the descriptor
 * and then build the object around memory that is either allocated here or lent by the caller; a
 * shared owner handle keeps it alive in both cases. Region copies and single-texel access go
 * through row(), so they respect a stride wider than the visible texels. Only the single-texel
 * calls translate BGRA order; region copies move the bytes as stored.
 */
#include "platform/metal/Texture.h"

#include <cstring>
#include <new>

#include "platform/base/Assert.h"
#include "platform/metal/Device.h"

namespace metal {

// Shared gate of both factories, so a constructed texture has at least one texel and a real
// format.
static bool isAcceptableSize(const TextureDescriptor& descriptor)
{
    return descriptor.pixelFormat != PixelFormat::Invalid && descriptor.width > 0 && descriptor.height > 0
        && descriptor.width <= Device::kMaxTextureDimension && descriptor.height <= Device::kMaxTextureDimension;
}

Texture::Texture(
    PrivateTag, const TextureDescriptor& descriptor, uint8_t* data, size_t bytesPerRow, std::shared_ptr<void> owner)
    : m_width(descriptor.width)
    , m_height(descriptor.height)
    , m_bytesPerRow(bytesPerRow)
    , m_pixelFormat(descriptor.pixelFormat)
    , m_usage(descriptor.usage)
    , m_data(data)
    , m_owner(std::move(owner))
{
}

Ref<Texture> Texture::create(const TextureDescriptor& descriptor)
{
    if (!isAcceptableSize(descriptor))
        return nullptr;
    // Rows are packed without padding: 100 x 50 RGBA8 texels give 400 bytes per row and 20000 in
    // all.
    size_t bytesPerRow = descriptor.width * bytesPerPixel(descriptor.pixelFormat);
    size_t size = bytesPerRow * descriptor.height;
    // Zeroed through calloc so a fresh texture reads as transparent black without a second pass.
    auto* memory = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!memory)
        return nullptr;
    // The deleter must be free, matching calloc.
    std::shared_ptr<void> owner(memory, [](void* p) { std::free(p); });
    return std::make_shared<Texture>(PrivateTag {}, descriptor, memory, bytesPerRow, std::move(owner));
}

Ref<Texture> Texture::wrap(
    const TextureDescriptor& descriptor, uint8_t* data, size_t bytesPerRow, std::shared_ptr<void> owner)
{
    // A stride longer than the texels is accepted as padding; a shorter one would make rows
    // overlap.
    if (!isAcceptableSize(descriptor) || !data
        || bytesPerRow < descriptor.width * bytesPerPixel(descriptor.pixelFormat))
        return nullptr;
    return std::make_shared<Texture>(PrivateTag {}, descriptor, data, bytesPerRow, std::move(owner));
}

void Texture::getBytes(void* bytes, size_t bytesPerRow, Region region) const
{
    VANTOR_ASSERT(region.x + region.width <= m_width && region.y + region.height <= m_height);
    auto* out = static_cast<uint8_t*>(bytes);
    size_t length = region.width * bytesPerPixel(m_pixelFormat);
    // Copied row by row because the two strides may differ; padding after the region's texels is
    // left out.
    for (size_t y = 0; y < region.height; ++y)
        std::memcpy(out + y * bytesPerRow, row(region.y + y) + region.x * 4, length);
}

void Texture::replaceRegion(Region region, const void* bytes, size_t bytesPerRow)
{
    VANTOR_ASSERT(region.x + region.width <= m_width && region.y + region.height <= m_height);
    auto* in = static_cast<const uint8_t*>(bytes);
    size_t length = region.width * bytesPerPixel(m_pixelFormat);
    // Padding bytes at the end of the texture's rows keep their content.
    for (size_t y = 0; y < region.height; ++y)
        std::memcpy(row(region.y + y) + region.x * 4, in + y * bytesPerRow, length);
}

Texture::Texel Texture::texel(size_t x, size_t y) const
{
    VANTOR_ASSERT(x < m_width && y < m_height);
    const uint8_t* p = row(y) + x * 4;
    if (m_pixelFormat == PixelFormat::BGRA8Unorm)
        return { p[2], p[1], p[0], p[3] };
    return { p[0], p[1], p[2], p[3] };
}

void Texture::setTexel(size_t x, size_t y, Texel texel)
{
    VANTOR_ASSERT(x < m_width && y < m_height);
    uint8_t* p = row(y) + x * 4;
    // Only red and blue trade places: {10, 20, 30, 255} is stored as 30, 20, 10, 255 in BGRA.
    if (m_pixelFormat == PixelFormat::BGRA8Unorm) {
        p[0] = texel.b;
        p[2] = texel.r;
    } else {
        p[0] = texel.r;
        p[2] = texel.b;
    }
    p[1] = texel.g;
    p[3] = texel.a;
}

void Texture::fill(Texel texel)
{
    // Goes through setTexel so that the channel order follows the format.
    for (size_t y = 0; y < m_height; ++y) {
        for (size_t x = 0; x < m_width; ++x)
            setTexel(x, y, texel);
    }
}

} // namespace metal
