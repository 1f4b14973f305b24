#pragma once

#include <array>

#include "gpu/kernels/Chunk.h"
#include "gpu/kernels/KernelSupport.h"

namespace gpu::kernels {

// Maps an output texel to a texel of an input of another size by stretching: inputs of the output's size
// are read texel for texel, others are sampled bilinearly at the same relative position.
class InputReader {
public:
    InputReader() = default;
    InputReader(const Texture& input, const Texture& output);

    const Texture& texture() const { return *m_input; }
    Layout layout() const { return m_layout; }
    Rgba straightAt(uint32_t x, uint32_t y) const;
    // Straight colours of `count` texels from (x, y) rightwards into a chunk.
    [[gnu::always_inline]] void loadChunkAt(uint32_t x, uint32_t y, uint32_t count, Chunk& chunk) const
    {
        if (m_sameSize) {
            loadChunk(m_input->row(y) + size_t(x) * 4, count, m_layout, chunk);
            return;
        }
        for (uint32_t i = 0; i < kChunk; ++i) {
            chunk.set(i, i < count ? straightAt(x + i, y) : Rgba { 0, 0, 0, 0 });
        }
    }

private:
    const Texture* m_input { nullptr };
    Layout m_layout { 0, 2 };
    bool m_sameSize { true };
    float m_scaleX { 1 };
    float m_scaleY { 1 };
};

// Readers of textures 1 to N at the output's texels.
template<size_t N> std::array<InputReader, N> inputReaders(const KernelArgs& args)
{
    std::array<InputReader, N> inputs;
    for (size_t i = 0; i < N; ++i)
        inputs[i] = InputReader(args.input(i + 1), args.output());
    return inputs;
}

// Runs combine(const Rgba* inputs, x, y) -> Rgba straight, with inputs[i] the straight colour of texture
// i + 1 at the output texel: the reference form of a kernel of several inputs.
template<size_t N, typename Combine>
void runCombineReference(const KernelArgs& args, GridRegion region, Combine combine)
{
    Texture& out = args.output();
    Layout outLayout = layoutOf(out);
    std::array<InputReader, N> inputs = inputReaders<N>(args);
    Rgba colours[N];
    for (uint32_t y = region.y0; y < region.y1; ++y) {
        uint8_t* dst = out.row(y);
        for (uint32_t x = region.x0; x < region.x1; ++x) {
            for (size_t i = 0; i < N; ++i)
                colours[i] = inputs[i].straightAt(x, y);
            storeStraight(dst + size_t(x) * 4, combine(colours, x, y), outLayout);
        }
    }
}

// The optimised form of runCombineReference, sixteen texels at a time.
template<size_t N, typename Combine>
[[gnu::always_inline]] inline void runCombineChunked(const KernelArgs& args, GridRegion region, Combine combine)
{
    Texture& out = args.output();
    Layout outLayout = layoutOf(out);
    std::array<InputReader, N> inputs = inputReaders<N>(args);
    Chunk chunks[N];
    Chunk result;
    Rgba colours[N];
    for (uint32_t y = region.y0; y < region.y1; ++y) {
        uint8_t* dst = out.row(y);
        for (uint32_t x0 = region.x0; x0 < region.x1; x0 += kChunk) {
            uint32_t count = std::min(kChunk, region.x1 - x0);
            for (size_t n = 0; n < N; ++n)
                inputs[n].loadChunkAt(x0, y, count, chunks[n]);
            for (uint32_t i = 0; i < kChunk; ++i) {
                for (size_t n = 0; n < N; ++n)
                    colours[n] = chunks[n].at(i);
                result.set(i, combine(colours, x0 + i, y));
            }
            storeChunk(result, count, outLayout, dst + size_t(x0) * 4);
        }
    }
}

} // namespace gpu::kernels
