// The texture view's render functions: "vertexPassThrough" hands positions and texture coordinates through,
// "fragmentPassThrough" samples the texture at fragment texture index 0.

// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include "gpu/kernels/KernelParameters.h"
#include "gpu/kernels/KernelRegistration.h"

namespace gpu::kernels {

namespace {

    // Vertex `id` of vertex buffer 0 (positions) and 1 (texture coordinates), two floats each; a vertex outside
    // a buffer reads as the origin, which leaves the quad empty.
    metal::VertexOut vertexPassThrough(const KernelArgs& args, size_t id)
    {
        metal::VertexOut vertex { { 0, 0 }, { 0, 0 } };
        auto read = [&](size_t index, float* out) {
            if (!args.hasBuffer(index))
                return;
            const auto& bytes = args.bytes(index);
            size_t offset = id * sizeof(Float2);
            if (offset + sizeof(Float2) <= bytes.size())
                std::memcpy(out, bytes.data() + offset, sizeof(Float2));
        };
        read(0, vertex.position);
        read(1, vertex.texCoord);
        return vertex;
    }

    // Bilinear sample of texture 0 at (u, v) in 0..1 (v down), edges clamped, written as premultiplied RGBA.
    void fragmentPassThrough(const KernelArgs& args, const float* u, const float* v, size_t count, uint8_t* out)
    {
        const Texture* texture = args.texture(0);
        if (!texture) {
            std::memset(out, 0, count * 4);
            return;
        }
        Layout layout = layoutOf(*texture);
        float width = float(texture->width());
        float height = float(texture->height());
        for (size_t i = 0; i < count; ++i) {
            Rgba c = samplePremultiplied(*texture, u[i] * width, v[i] * height, Edge::Clamp, layout);
            storePremultiplied(out + i * 4, c, Layout { 0, 2 });
        }
    }

} // namespace

void registerRenderFunctions(metal::Library& library)
{
    metal::KernelInfo vertex;
    vertex.name = "vertexPassThrough";
    vertex.type = metal::FunctionType::Vertex;
    vertex.bufferSizes = { 32, 32 };
    vertex.vertex = &vertexPassThrough;
    library.registerFunction(std::move(vertex));

    metal::KernelInfo fragment;
    fragment.name = "fragmentPassThrough";
    fragment.type = metal::FunctionType::Fragment;
    fragment.inputTextures = { 0 };
    fragment.fragment = &fragmentPassThrough;
    library.registerFunction(std::move(fragment));
}

} // namespace gpu::kernels
