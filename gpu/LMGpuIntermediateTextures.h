#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

#include "gpu/Forward.h"
#include "platform/base/Ref.h"

// Two textures that the middle steps of a chain take turns writing: a step writes the one it does not read, so
// a chain of any length holds two working pictures rather than one a step. Shared by the filters of one chain
// (a Ref<>); any thread, guarded by its own lock.
class LMGpuIntermediateTextures {
public:
    // A texture of width x height that none of `inputs` is: one of the two, (re)made at that size when needed.
    // When a pass reads both, a texture of its own that is not kept. Null when no memory can be had.
    Ref<metal::Texture> textureFor(
        std::size_t width, std::size_t height, const std::vector<Ref<metal::Texture>>& inputs);
    // The ones made now (none, one or two).
    std::vector<Ref<metal::Texture>> textures() const;

private:
    mutable std::mutex m_lock;
    std::array<Ref<metal::Texture>, 2> m_textures;
};
