#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/metal/Forward.h"
#include "platform/metal/PixelFormat.h"

namespace metal {

// Turns pictures into RGBA8 textures and back. Textures hold the stored values unchanged: no colour profile
// and no sRGB decoding is applied, which is what the app asks for with its not-sRGB option. Pixels are taken
// as stored; an image's orientation is not applied (callers redraw it upright first). Thread-safe.
class TextureLoader {
public:
    explicit TextureLoader(Ref<Device>);

    // The image's stored pixels, premultiplied. Fails when the texture cannot be made.
    base::Expected<Ref<Texture>> newTexture(const gfx::Image&, TextureUsage usage = TextureUsage::ShaderRead) const;
    // Decodes PNG, JPEG, WebP or GIF data.
    base::Expected<Ref<Texture>> newTexture(
        std::span<const uint8_t> data, TextureUsage usage = TextureUsage::ShaderRead) const;

    // The texture's texels as an image of scale 1 and orientation up (RGBA8 or BGRA8 textures).
    static base::Expected<Ref<gfx::Image>> makeImage(const Texture&);

private:
    Ref<Device> m_device;
};

} // namespace metal
