#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"
#include "platform/metal/RenderPassDescriptor.h"

namespace metal {

enum class PrimitiveType {
    TriangleStrip,
};

// Draws textured quads into a render pass's colour texture: the texture view's only use of rendering. A
// draw of a four-vertex triangle strip runs the pipeline's vertex function for each vertex and fills the
// parallelogram they span (pixel centres inside it), asking the fragment function for each row's texels.
// Strips of another length are refused. Runs at commit like compute work. Used by one thread.
class RenderCommandEncoder {
public:
    static Ref<RenderCommandEncoder> create(CommandBuffer&, const RenderPassDescriptor&);
    RenderCommandEncoder(CommandBuffer&, const RenderPassDescriptor&);

    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    void setRenderPipelineState(Ref<RenderPipelineState>);
    void setVertexBuffer(Ref<Buffer>, size_t offset, size_t index);
    void setVertexBytes(const void* bytes, size_t length, size_t index);
    void setFragmentTexture(Ref<Texture>, size_t index);
    void drawPrimitives(PrimitiveType, size_t vertexStart, size_t vertexCount);
    void endEncoding();

private:
    static constexpr size_t kMaxBuffers = 4;
    static constexpr size_t kMaxTextures = 4;

    CommandBuffer& m_commandBuffer;
    RenderPassDescriptor m_pass;
    std::string m_label;
    Ref<RenderPipelineState> m_pipeline;
    std::array<std::optional<std::vector<uint8_t>>, kMaxBuffers> m_vertexBuffers {};
    std::array<Ref<Texture>, kMaxTextures> m_fragmentTextures {};
    bool m_ended { false };
};

} // namespace metal
