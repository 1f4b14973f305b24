#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"
#include "platform/metal/PixelFormat.h"

namespace metal {

// Records compute dispatches into a command buffer. Each dispatch takes the pipeline, textures and parameter
// bytes bound at that moment; the kernel runs when the buffer is committed, over the part of the output
// texture that the threadgroups cover (threads outside the output do nothing), in bands of whole
// threadgroup rows spread over the shared thread pool. Binding mistakes (an index out of range, a missing
// texture, a parameter buffer whose size differs from the kernel's signature) fail the command buffer with a
// message naming the kernel. Used by one thread.
class ComputeCommandEncoder {
public:
    explicit ComputeCommandEncoder(CommandBuffer&);

    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    void setComputePipelineState(Ref<ComputePipelineState>);
    // index 0..3.
    void setTexture(Ref<Texture>, size_t index);
    // Copies `length` bytes for buffer `index` (0..7).
    void setBytes(const void* bytes, size_t length, size_t index);
    void dispatchThreadgroups(GridSize threadgroups, GridSize threadsPerThreadgroup);
    void endEncoding();

private:
    static constexpr size_t kMaxTextures = 4;
    static constexpr size_t kMaxBuffers = 8;

    void noteMisuse(std::string message);

    CommandBuffer& m_commandBuffer;
    std::string m_label;
    Ref<ComputePipelineState> m_pipeline;
    std::array<Ref<Texture>, kMaxTextures> m_textures {};
    std::array<std::optional<std::vector<uint8_t>>, kMaxBuffers> m_buffers {};
    std::optional<base::Error> m_misuse;
    bool m_ended { false };
};

} // namespace metal
