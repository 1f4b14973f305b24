/*
 * Hands out working textures for the passes of a filter chain, reusing two slots as long as the
 * pass does not read them. A slot is remade only when no unread one has the wanted size. Reuse
 * overwrites earlier contents, so callers must list every texture the pass still reads.
 */
#include "gpu/LMGpuIntermediateTextures.h"

#include <algorithm>

#include "gpu/LMGpuDevice.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"
#include "platform/metal/TextureDescriptor.h"

namespace {

Ref<metal::Texture> makeTexture(std::size_t width, std::size_t height)
{
    return LMGpuDevice::sharedDevice()->makeTexture(metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm,
        width, height, metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite));
}

} // namespace

Ref<metal::Texture> LMGpuIntermediateTextures::textureFor(
    std::size_t width, std::size_t height, const std::vector<Ref<metal::Texture>>& inputs)
{
    std::lock_guard guard(m_lock);
    auto isRead = [&](const Ref<metal::Texture>& texture) {
        // An empty slot never counts as read, even if inputs holds a null.
        return texture && std::find(inputs.begin(), inputs.end(), texture) != inputs.end();
    };
    Ref<metal::Texture>* free = nullptr;
    for (auto& texture : m_textures) {
        if (isRead(texture))
            continue;
        if (texture && texture->width() == width && texture->height() == height)
            return texture;
        // Only remembered: a later slot may still fit exactly and save an allocation.
        if (!free)
            free = &texture;
    }
    if (!free)
        return makeTexture(width, height);
    // The one of another size goes first, so the old and the new are never both held.
    *free = nullptr;
    *free = makeTexture(width, height);
    // Null if the allocation failed; the slot then stays empty and the next call tries again.
    return *free;
}

std::vector<Ref<metal::Texture>> LMGpuIntermediateTextures::textures() const
{
    std::lock_guard guard(m_lock);
    std::vector<Ref<metal::Texture>> made;
    for (auto& texture : m_textures) {
        if (texture)
            made.push_back(texture);
    }
    return made;
}
