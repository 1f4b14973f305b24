/*
 * Makes command buffers tied to the queue's device; a pending creation fault is used up first and
 * yields null.
 */
#include "platform/metal/CommandQueue.h"

#include "platform/metal/CommandBuffer.h"
#include "platform/metal/Device.h"

namespace metal {

Ref<CommandBuffer> CommandQueue::makeCommandBuffer()
{
    if (m_device->faults().takeCommandBufferFailure())
        return nullptr;
    return std::make_shared<CommandBuffer>(*m_device);
}

} // namespace metal
