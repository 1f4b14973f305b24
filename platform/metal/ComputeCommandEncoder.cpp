/*
 * Turns bound state into work queued on a command buffer. The set methods only store bindings;
 * dispatchThreadgroups copies them into a shared Dispatch and queues a closure that validates the
 * copy, records it while a capture is on, and runs the kernel. No method returns an error: the
 * first mistake is kept and queued as work that fails, so it shows up in the command buffer's
 * result. Bindings stay in place from one dispatch to the next. The constructor reports the
 * encoder as open to the command buffer, and endEncoding reports it as ended.
 */
#include "platform/metal/ComputeCommandEncoder.h"

#include <algorithm>

#include "platform/metal/CommandBuffer.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Device.h"
#include "platform/metal/KernelArgs.h"
#include "platform/metal/KernelDispatch.h"
#include "platform/metal/Texture.h"

namespace metal {

namespace {

    // Everything one dispatch needs after the encoder has moved on. The Refs keep the textures
    // alive, because args holds only raw pointers to them.
    struct Dispatch {
        Ref<ComputePipelineState> pipeline;
        std::array<Ref<Texture>, KernelArgs::kMaxTextures> textures;
        KernelArgs args;
        GridSize threadgroups;
        GridSize threadsPerThreadgroup;
    };

    // Runs as the first step of the queued work, so a mistake becomes that work's error. Buffers
    // must fill exactly the indices from 0 to bufferSizes.size() - 1: with sizes {16, 4}, index 0
    // needs 16 bytes, index 1 needs 4, and a buffer bound at 2 to 7 is refused.
    base::Expected<void> validate(const Dispatch& dispatch, const std::array<bool, KernelArgs::kMaxBuffers>& bound)
    {
        const KernelInfo& info = dispatch.pipeline->info();
        auto fail = [&](const std::string& message) {
            return base::makeError(base::ErrorCode::InvalidArgument, message, info.name);
        };
        if (!dispatch.textures[0])
            return fail("no output texture at index 0");
        if (!hasUsage(dispatch.textures[0]->usage(), TextureUsage::ShaderWrite))
            return fail("the output texture is not writable");
        for (size_t index : info.inputTextures) {
            // The range test comes first, so an index outside the array is reported and not used
            // to read it.
            if (index >= KernelArgs::kMaxTextures || !dispatch.textures[index])
                return fail("no input texture at index " + std::to_string(index));
        }
        for (size_t index = 0; index < KernelArgs::kMaxBuffers; ++index) {
            bool expected = index < info.bufferSizes.size();
            if (!expected && bound[index])
                return fail("unexpected parameter buffer at index " + std::to_string(index));
            if (!expected)
                continue;
            if (!bound[index])
                return fail("no parameter buffer at index " + std::to_string(index));
            size_t length = dispatch.args.bytes(index).size();
            if (length != info.bufferSizes[index]) {
                return fail("parameter buffer " + std::to_string(index) + " has " + std::to_string(length)
                    + " bytes, expected " + std::to_string(info.bufferSizes[index]));
            }
        }
        return {};
    }

} // namespace

ComputeCommandEncoder::ComputeCommandEncoder(CommandBuffer& commandBuffer)
    : m_commandBuffer(commandBuffer)
{
    m_commandBuffer.encoderDidOpen();
}

// Only the first mistake is kept, so a later one can't hide it. The error carries the label set at
// that moment, which is empty if setLabel has not been called yet.
void ComputeCommandEncoder::noteMisuse(std::string message)
{
    if (!m_misuse)
        m_misuse = base::makeError(base::ErrorCode::InvalidArgument, std::move(message), m_label);
}

void ComputeCommandEncoder::setComputePipelineState(Ref<ComputePipelineState> pipeline)
{
    m_pipeline = std::move(pipeline);
}

void ComputeCommandEncoder::setTexture(Ref<Texture> texture, size_t index)
{
    if (index >= kMaxTextures) {
        noteMisuse("texture index " + std::to_string(index) + " out of range");
        return;
    }
    m_textures[index] = std::move(texture);
}

void ComputeCommandEncoder::setBytes(const void* bytes, size_t length, size_t index)
{
    if (index >= kMaxBuffers) {
        noteMisuse("buffer index " + std::to_string(index) + " out of range");
        return;
    }
    // A null pointer with length 0 passes and binds an empty buffer, which counts as bound when
    // the dispatch is validated.
    if (!bytes && length > 0) {
        noteMisuse("no bytes for buffer index " + std::to_string(index));
        return;
    }
    auto* begin = static_cast<const uint8_t*>(bytes);
    m_buffers[index] = std::vector<uint8_t>(begin, begin + length);
}

void ComputeCommandEncoder::dispatchThreadgroups(GridSize threadgroups, GridSize threadsPerThreadgroup)
{
    if (m_ended) {
        noteMisuse("dispatch after endEncoding");
        return;
    }
    if (!m_pipeline)
        noteMisuse("dispatch without a compute pipeline");
    // m_misuse is never cleared, so one bad call makes this dispatch and those after it queue the
    // error in place of the kernel. The error is copied so that the closure does not refer to the
    // encoder.
    if (m_misuse) {
        auto misuse = *m_misuse;
        m_commandBuffer.addWork([misuse]() -> base::Expected<void> { return misuse; });
        return;
    }
    auto dispatch = std::make_shared<Dispatch>();
    dispatch->pipeline = m_pipeline;
    // Copies the Refs, so a later setTexture changes the next dispatch and not this one.
    dispatch->textures = m_textures;
    dispatch->threadgroups = threadgroups;
    dispatch->threadsPerThreadgroup = threadsPerThreadgroup;
    std::array<bool, KernelArgs::kMaxBuffers> bound {};
    for (size_t i = 0; i < kMaxTextures; ++i)
        dispatch->args.setTexture(i, m_textures[i].get());
    // A slot never set stays false in bound, which lets validate tell an unbound buffer from one
    // bound with no bytes.
    for (size_t i = 0; i < kMaxBuffers; ++i) {
        if (m_buffers[i]) {
            dispatch->args.setBytes(i, m_buffers[i]->data(), m_buffers[i]->size());
            bound[i] = true;
        }
    }

    Device& device = m_commandBuffer.device();
    CommandBuffer& commandBuffer = m_commandBuffer;
    std::string encoderLabel = m_label;
    // Captures no `this`, so the encoder may be gone when the work runs. The device and the
    // command buffer are captured by reference and must still exist then.
    m_commandBuffer.addWork([dispatch, bound, &device, &commandBuffer, encoderLabel]() -> base::Expected<void> {
        // Must stay ahead of the capture and the kernel: a refused dispatch leaves no record, and
        // the dereference of textures[0] below relies on its null check.
        RETURN_IF_ERROR(validate(*dispatch, bound));
        if (device.captureManager().isCapturing()) {
            DispatchRecord record;
            record.commandBufferLabel = commandBuffer.label();
            record.encoderLabel = encoderLabel;
            record.functionName = dispatch->pipeline->functionName();
            for (size_t i = 0; i < KernelArgs::kMaxTextures; ++i) {
                // Slots without a texture keep the record's default entry, so the index in the
                // record matches the binding index.
                if (auto& texture = dispatch->textures[i])
                    record.textures[i] = { texture.get(), texture->width(), texture->height() };
            }
            for (size_t i = 0; i < KernelArgs::kMaxBuffers; ++i) {
                if (bound[i])
                    record.buffers[i] = dispatch->args.bytes(i);
            }
            record.threadgroups = dispatch->threadgroups;
            record.threadsPerThreadgroup = dispatch->threadsPerThreadgroup;
            device.captureManager().record(std::move(record));
        }
        const Texture& output = *dispatch->textures[0];
        // Threads that fall outside the output do nothing; a grid smaller than the output leaves the rest.
        size_t coveredWidth = dispatch->threadgroups.width * dispatch->threadsPerThreadgroup.width;
        size_t coveredHeight = dispatch->threadgroups.height * dispatch->threadsPerThreadgroup.height;
        // A depth of 0 means no threads at all, which the covered width and height would not show.
        // A zero width or height needs no test here, because runKernel returns at once for an
        // empty grid. The capture has already recorded the dispatch in both cases.
        if (dispatch->threadgroups.depth == 0 || dispatch->threadsPerThreadgroup.depth == 0)
            return {};
        // For an output 100 texels wide and groups 16 wide, 7 groups cover 112 columns and are cut
        // to 100, while 5 groups cover 80 and leave the last 20 untouched.
        auto width = uint32_t(std::min(coveredWidth, output.width()));
        auto height = uint32_t(std::min(coveredHeight, output.height()));
        runKernel(dispatch->pipeline->info().function(), dispatch->args, width, height);
        return {};
    });
}

void ComputeCommandEncoder::endEncoding()
{
    // A second call does nothing, so the command buffer hears of the end once.
    if (m_ended)
        return;
    m_ended = true;
    // Reports a bad binding even when no dispatch followed it.
    if (m_misuse) {
        auto misuse = *m_misuse;
        m_commandBuffer.addWork([misuse]() -> base::Expected<void> { return misuse; });
    }
    m_commandBuffer.encoderDidEnd();
}

} // namespace metal
