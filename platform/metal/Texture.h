#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Ref.h"
#include "platform/metal/PixelFormat.h"
#include "platform/metal/TextureDescriptor.h"

namespace metal {

// A GPU texture: width x height texels of 8-bit RGBA (or BGRA), stored with PREMULTIPLIED alpha, rows top to
// bottom. Made by Device::makeTexture, by TextureLoader, or wrapped around memory someone else owns (a
// decoded video frame). Shared between the nodes of a chain; not synchronised, like GPU memory: a texture is
// written only by the command that has it bound as output.
class Texture {
public:
    // Owned storage of width x 4 bytes per row, cleared to transparent black. Null when either side is 0,
    // larger than Device::kMaxTextureDimension, or the memory cannot be had.
    static Ref<Texture> create(const TextureDescriptor&);
    // Borrowed storage: `owner` keeps `data` alive as long as the texture lives.
    static Ref<Texture> wrap(const TextureDescriptor&, uint8_t* data, size_t bytesPerRow, std::shared_ptr<void> owner);

    size_t width() const { return m_width; }
    size_t height() const { return m_height; }
    size_t bytesPerRow() const { return m_bytesPerRow; }
    PixelFormat pixelFormat() const { return m_pixelFormat; }
    TextureUsage usage() const { return m_usage; }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    uint8_t* row(size_t y) { return m_data + y * m_bytesPerRow; }
    const uint8_t* row(size_t y) const { return m_data + y * m_bytesPerRow; }
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }

    // Copies `region` out into `bytes`, whose rows are `bytesPerRow` apart. The region must lie inside.
    void getBytes(void* bytes, size_t bytesPerRow, Region region) const;
    // Copies `bytes` (rows `bytesPerRow` apart) into `region`. The region must lie inside.
    void replaceRegion(Region region, const void* bytes, size_t bytesPerRow);

    // The texel at (x, y) as stored (premultiplied), always in R, G, B, A order whatever the format.
    struct Texel {
        uint8_t r, g, b, a;
        bool operator==(const Texel&) const = default;
    };
    Texel texel(size_t x, size_t y) const;
    void setTexel(size_t x, size_t y, Texel);
    // Every texel set to one value.
    void fill(Texel);

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

private:
    struct PrivateTag { };

public:
    Texture(PrivateTag, const TextureDescriptor&, uint8_t* data, size_t bytesPerRow, std::shared_ptr<void> owner);

private:
    size_t m_width { 0 };
    size_t m_height { 0 };
    size_t m_bytesPerRow { 0 };
    PixelFormat m_pixelFormat { PixelFormat::RGBA8Unorm };
    TextureUsage m_usage { TextureUsage::ShaderRead };
    std::string m_label;
    uint8_t* m_data { nullptr };
    std::shared_ptr<void> m_owner;
};

} // namespace metal
