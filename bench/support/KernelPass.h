#pragma once

// Kernel passes run the way a filter runs them, for the benchmarks that time kernels without the filter chain.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Texture.h"

namespace benchsupport {

// A kernel parameter as the bytes a pass hands the kernel.
template<typename T> std::vector<std::uint8_t> parameterBytes(T value)
{
    std::vector<std::uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// One pass in its own command buffer, committed and waited for: the output at texture 0, the inputs from
// texture 1 on, the parameters at buffers 0, 1, ... over 16 x 16 threadgroups. A failed pass aborts the run.
inline void runKernelPass(metal::CommandQueue& queue, const Ref<metal::ComputePipelineState>& pipeline,
    const std::vector<Ref<metal::Texture>>& inputs, const std::vector<std::vector<std::uint8_t>>& buffers,
    const Ref<metal::Texture>& output, const std::string& label = {})
{
    auto commandBuffer = queue.makeCommandBuffer();
    if (!label.empty())
        commandBuffer->setLabel(label + "Command");
    auto encoder = commandBuffer->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline);
    encoder->setTexture(output, 0);
    for (size_t i = 0; i < inputs.size(); ++i)
        encoder->setTexture(inputs[i], i + 1);
    for (size_t i = 0; i < buffers.size(); ++i)
        encoder->setBytes(buffers[i].data(), buffers[i].size(), i);
    encoder->dispatchThreadgroups({ (output->width() + 15) / 16, (output->height() + 15) / 16, 1 }, { 16, 16, 1 });
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    if (commandBuffer->status() != metal::CommandBufferStatus::Completed)
        std::abort();
}

} // namespace benchsupport
