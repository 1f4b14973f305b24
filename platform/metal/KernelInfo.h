#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/metal/Forward.h"
#include "platform/metal/PixelFormat.h"

namespace metal {

// Computes the texels of `region` of the output texture (index 0). Called from several threads at once with
// disjoint regions; must depend on nothing but its arguments.
using KernelFunction = void (*)(const KernelArgs&, GridRegion region);

// Render functions of the texture view. A vertex function turns vertex `vertexId` of the bound vertex buffers
// into a clip-space position (x, y in -1..1, y up) and a texture coordinate.
struct VertexOut {
    float position[2];
    float texCoord[2];
};
using VertexFunction = VertexOut (*)(const KernelArgs&, size_t vertexId);
// A fragment function colours `count` adjacent pixels of one row: pixel i has texture coordinate
// (u[i], v[i]); it writes premultiplied RGBA8 texels to `out`.
using FragmentFunction = void (*)(const KernelArgs&, const float* u, const float* v, size_t count, uint8_t* out);

enum class FunctionType {
    Kernel,
    Vertex,
    Fragment,
};

// One function of a shader library: its signature (the input textures it reads and the byte size of each
// parameter buffer, index by index) and its code. `optimised`, when present, must match `reference` within
// the kernel's stated tolerance; the device runs it in preference.
struct KernelInfo {
    std::string name;
    FunctionType type { FunctionType::Kernel };
    std::vector<size_t> inputTextures;
    std::vector<size_t> bufferSizes;
    KernelFunction reference { nullptr };
    KernelFunction optimised { nullptr };
    VertexFunction vertex { nullptr };
    FragmentFunction fragment { nullptr };

    KernelFunction function() const { return optimised ? optimised : reference; }
};

} // namespace metal
