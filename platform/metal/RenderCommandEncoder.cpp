/*
 * Records clears and draws as work on a command buffer and, when that work runs, rasterises a quad
 * in software. Setters only change the encoder's current state; drawPrimitives gathers that state
 * into a Draw, which the queued work shares. Bad state is therefore reported by the work when it
 * runs, not by the encoding call. Construction opens the encoder on the command buffer and
 * endEncoding closes it.
 */
#include "platform/metal/RenderCommandEncoder.h"

#include <algorithm>
#include <cmath>

#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/KernelArgs.h"
#include "platform/metal/Parallel.h"
#include "platform/metal/RenderPipelineState.h"
#include "platform/metal/Texture.h"

namespace metal {

namespace {

    // Clamps, then rounds to the nearest level: 0.5 becomes 127.5 and is stored as 128.
    uint8_t toByte(double value)
    {
        return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
    }

    void clearTexture(Texture& texture, ClearColor color)
    {
        // The clear colour is straight; textures hold premultiplied texels.
        double alpha = std::clamp(color.alpha, 0.0, 1.0);
        // Red 1 at alpha 0.5 is stored as 128 in both channels.
        Texture::Texel texel { toByte(color.red * alpha), toByte(color.green * alpha), toByte(color.blue * alpha),
            toByte(alpha) };
        texture.fill(texel);
    }

    struct Draw {
        Ref<RenderPipelineState> pipeline;
        Ref<Texture> target;
        // Holds references for as long as the work is pending, because fragmentArgs is given raw
        // pointers.
        std::array<Ref<Texture>, 4> textures;
        KernelArgs vertexArgs;
        KernelArgs fragmentArgs;
    };

    base::Expected<void> rasterise(const Draw& draw)
    {
        // Three corners fix the parallelogram. The strip's fourth vertex is never evaluated; its
        // corner is taken to be v1 + v2 - v0.
        VertexOut vertices[3];
        for (size_t i = 0; i < 3; ++i)
            vertices[i] = draw.pipeline->vertexFunction().vertex(draw.vertexArgs, i);
        Texture& target = *draw.target;
        double width = double(target.width());
        double height = double(target.height());
        // Clip space has y up; texture rows go down.
        auto toPixel = [&](const VertexOut& v, double& x, double& y) {
            // On a target 200 wide, x of -1, 0 and 1 map to 0, 100 and 200; y of 1 maps to the top
            // edge.
            x = (double(v.position[0]) + 1) * 0.5 * width;
            y = (1 - double(v.position[1])) * 0.5 * height;
        };
        double x0, y0, x1, y1, x2, y2;
        toPixel(vertices[0], x0, y0);
        toPixel(vertices[1], x1, y1);
        toPixel(vertices[2], x2, y2);
        double ex = x1 - x0, ey = y1 - y0, fx = x2 - x0, fy = y2 - y0;
        // Signed area of the parallelogram. Dividing by it with its sign kept makes either winding
        // order work.
        double determinant = ex * fy - ey * fx;
        // Corners on one line cover no area, so the draw succeeds without writing, and the
        // divisions below never see zero.
        if (std::abs(determinant) < 1e-12)
            return {};
        // (s, t) of a point p: p = v0 + s * e + t * f.
        double sX = fy / determinant, sY = -fx / determinant;
        double tX = -ey / determinant, tY = ex / determinant;
        const float* uv0 = vertices[0].texCoord;
        const float* uv1 = vertices[1].texCoord;
        const float* uv2 = vertices[2].texCoord;
        // Fragment functions write RGBA, so a BGRA target needs red and blue swapped on the way
        // out.
        bool bgra = target.pixelFormat() == PixelFormat::BGRA8Unorm;
        auto fragment = draw.pipeline->fragmentFunction().fragment;

        // Each row belongs to one band, so bands never write the same texels. The fragment
        // function may run on several threads at once.
        parallelBands(target.height(), 16, [&](size_t rowBegin, size_t rowEnd) {
            constexpr size_t kSpan = 256;
            float u[kSpan], v[kSpan];
            uint8_t texels[kSpan * 4];
            for (size_t row = rowBegin; row < rowEnd; ++row) {
                // Sampling is at pixel centres, hence the half; row 0 is tested at y = 0.5.
                double py = double(row) + 0.5 - y0;
                uint8_t* out = target.row(row);
                size_t column = 0;
                while (column < target.width()) {
                    size_t count = 0;
                    size_t spanStart = column;
                    for (; column < target.width() && count < kSpan; ++column) {
                        double px = double(column) + 0.5 - x0;
                        double s = sX * px + sY * py;
                        double t = tX * px + tY * py;
                        constexpr double kEdge = 1e-9;
                        // Half-open test: a centre at s = 0 is drawn and one at s = 1 is not, so
                        // quads laid side by side don't both draw a shared edge. The small
                        // tolerance absorbs rounding in s and t.
                        bool inside = s >= -kEdge && s < 1 - kEdge && t >= -kEdge && t < 1 - kEdge;
                        if (!inside) {
                            // The covered run has ended. Leaving before the increment keeps column
                            // on this outside pixel, and the next pass skips from there to the
                            // row's end.
                            if (count > 0)
                                break;
                            // Moves the start past leading outside pixels: if columns 0 to 9 are
                            // outside, the span starts at 10.
                            spanStart = column + 1;
                            continue;
                        }
                        // Plain affine interpolation from corner 0; s = t = 0.5 gives the midpoint
                        // of uv1 and uv2.
                        u[count] = float(uv0[0] + s * (uv1[0] - uv0[0]) + t * (uv2[0] - uv0[0]));
                        v[count] = float(uv0[1] + s * (uv1[1] - uv0[1]) + t * (uv2[1] - uv0[1]));
                        ++count;
                    }
                    // Nothing was found before the row's end, so column equals the width and the
                    // outer loop stops.
                    if (count == 0)
                        continue;
                    fragment(draw.fragmentArgs, u, v, count, texels);
                    // Texels replace what the target held; there is no blending here.
                    uint8_t* dst = out + spanStart * 4;
                    for (size_t i = 0; i < count; ++i) {
                        dst[i * 4 + 0] = texels[i * 4 + (bgra ? 2 : 0)];
                        dst[i * 4 + 1] = texels[i * 4 + 1];
                        dst[i * 4 + 2] = texels[i * 4 + (bgra ? 0 : 2)];
                        dst[i * 4 + 3] = texels[i * 4 + 3];
                    }
                }
            }
        });
        return {};
    }

} // namespace

Ref<RenderCommandEncoder> RenderCommandEncoder::create(CommandBuffer& commandBuffer, const RenderPassDescriptor& pass)
{
    // Checked before construction because the constructor may queue a clear that dereferences the
    // texture.
    if (!pass.colorTexture)
        return nullptr;
    return std::make_shared<RenderCommandEncoder>(commandBuffer, pass);
}

RenderCommandEncoder::RenderCommandEncoder(CommandBuffer& commandBuffer, const RenderPassDescriptor& pass)
    : m_commandBuffer(commandBuffer)
    , m_pass(pass)
{
    m_commandBuffer.encoderDidOpen();
    if (m_pass.loadAction == LoadAction::Clear) {
        // Captured by value so the work does not depend on the encoder still existing. Load and
        // DontCare queue nothing.
        auto target = m_pass.colorTexture;
        auto color = m_pass.clearColor;
        m_commandBuffer.addWork([target, color]() -> base::Expected<void> {
            clearTexture(*target, color);
            return {};
        });
    }
}

void RenderCommandEncoder::setRenderPipelineState(Ref<RenderPipelineState> pipeline)
{
    m_pipeline = std::move(pipeline);
}

void RenderCommandEncoder::setVertexBuffer(Ref<Buffer> buffer, size_t offset, size_t index)
{
    if (index >= kMaxBuffers)
        return;
    // A null buffer or an offset past the end unbinds the slot; an offset equal to the length
    // binds zero bytes.
    if (!buffer || offset > buffer->length()) {
        m_vertexBuffers[index].reset();
        return;
    }
    // Copies the bytes now, so later writes to the buffer don't reach this binding. A 64-byte
    // buffer at offset 16 gives 48 bytes.
    m_vertexBuffers[index] = std::vector<uint8_t>(buffer->contents() + offset, buffer->contents() + buffer->length());
}

void RenderCommandEncoder::setVertexBytes(const void* bytes, size_t length, size_t index)
{
    // Unlike a null buffer above, null bytes leave the earlier binding in place.
    if (index >= kMaxBuffers || !bytes)
        return;
    auto* begin = static_cast<const uint8_t*>(bytes);
    m_vertexBuffers[index] = std::vector<uint8_t>(begin, begin + length);
}

void RenderCommandEncoder::setFragmentTexture(Ref<Texture> texture, size_t index)
{
    if (index < kMaxTextures)
        m_fragmentTextures[index] = std::move(texture);
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType, size_t vertexStart, size_t vertexCount)
{
    auto draw = std::make_shared<Draw>();
    draw->pipeline = m_pipeline;
    draw->target = m_pass.colorTexture;
    draw->textures = m_fragmentTextures;
    for (size_t i = 0; i < kMaxBuffers; ++i) {
        if (m_vertexBuffers[i])
            draw->vertexArgs.setBytes(i, m_vertexBuffers[i]->data(), m_vertexBuffers[i]->size());
    }
    for (size_t i = 0; i < kMaxTextures; ++i)
        draw->fragmentArgs.setTexture(i, m_fragmentTextures[i].get());
    std::string label = m_label;
    m_commandBuffer.addWork([draw, vertexStart, vertexCount, label]() -> base::Expected<void> {
        if (!draw->pipeline)
            return base::makeError(base::ErrorCode::InvalidArgument, "draw without a render pipeline", label);
        // rasterise reads vertices from 0 on, so another start or count is refused rather than
        // drawn wrongly.
        if (vertexStart != 0 || vertexCount != 4)
            return base::makeError(base::ErrorCode::Unsupported, "only four-vertex strips can be drawn", label);
        if (!draw->textures[0])
            return base::makeError(base::ErrorCode::InvalidArgument, "no fragment texture at index 0", label);
        if (draw->pipeline->colorPixelFormat() != draw->target->pixelFormat())
            return base::makeError(base::ErrorCode::InvalidArgument, "pixel format differs from the pipeline's", label);
        return rasterise(*draw);
    });
}

void RenderCommandEncoder::endEncoding()
{
    // Repeated calls do nothing, so the command buffer is told of the end once.
    if (m_ended)
        return;
    m_ended = true;
    m_commandBuffer.encoderDidEnd();
}

} // namespace metal
