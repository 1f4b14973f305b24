/*
 * Collects work, drawables and handlers, then goes through them inside commit. The status moves
 * from NotEnqueued to Committed, on to Scheduled if the work is to run, and to a final value
 * stored before the handlers are called. A count of open encoders lets only one be open at a time
 * and makes a commit fail if one was not ended.
 */
#include "platform/metal/CommandBuffer.h"

#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/Device.h"
#include "platform/metal/Drawable.h"
#include "platform/metal/RenderCommandEncoder.h"

namespace metal {

CommandBuffer::CommandBuffer(Device& device)
    : m_device(device)
{
}

Ref<ComputeCommandEncoder> CommandBuffer::makeComputeCommandEncoder()
{
    if (status() != CommandBufferStatus::NotEnqueued || m_openEncoders > 0)
        return nullptr;
    // Asked only after the state checks, so a call refused for its state does not reach the
    // device's fault settings.
    if (m_device.faults().takeEncoderFailure())
        return nullptr;
    return std::make_shared<ComputeCommandEncoder>(*this);
}

Ref<RenderCommandEncoder> CommandBuffer::makeRenderCommandEncoder(const RenderPassDescriptor& descriptor)
{
    if (status() != CommandBufferStatus::NotEnqueued || m_openEncoders > 0)
        return nullptr;
    if (m_device.faults().takeEncoderFailure())
        return nullptr;
    return RenderCommandEncoder::create(*this, descriptor);
}

void CommandBuffer::encoderDidOpen()
{
    ++m_openEncoders;
}

void CommandBuffer::encoderDidEnd()
{
    --m_openEncoders;
}

void CommandBuffer::addCompletedHandler(CompletedHandler handler)
{
    if (handler)
        m_handlers.push_back(std::move(handler));
}

void CommandBuffer::addWork(Work work)
{
    m_work.push_back(std::move(work));
}

void CommandBuffer::present(Ref<Drawable> drawable)
{
    if (drawable)
        m_drawables.push_back(std::move(drawable));
}

void CommandBuffer::commit()
{
    // A second commit does nothing, so neither the work nor the handlers run twice.
    if (status() != CommandBufferStatus::NotEnqueued)
        return;
    m_status.store(CommandBufferStatus::Committed, std::memory_order_release);

    CommandBufferStatus finalStatus = CommandBufferStatus::Completed;
    // A failure set on the device replaces the run: no work is executed, but the handlers are
    // still called.
    if (auto failure = m_device.faults().takeCommitFailure()) {
        finalStatus = failure->status;
        m_error = failure->error;
    } else if (m_openEncoders > 0) {
        finalStatus = CommandBufferStatus::Error;
        m_error = base::makeError(base::ErrorCode::InvalidArgument,
            "command buffer \"" + m_label + "\" committed while an encoder was still open");
    } else {
        m_status.store(CommandBufferStatus::Scheduled, std::memory_order_release);
        for (auto& work : m_work) {
            auto result = work();
            if (!result.hasValue()) {
                finalStatus = CommandBufferStatus::Error;
                m_error = result.error();
                break;
            }
        }
    }
    // Release what the work held (textures, parameter copies) before anyone is told it finished.
    m_work.clear();
    // After a failure the drawables are released without being shown.
    if (finalStatus == CommandBufferStatus::Completed) {
        for (auto& drawable : m_drawables)
            drawable->present();
    }
    m_drawables.clear();
    // The release store pairs with the acquire load in status(), so a thread that sees the final
    // status also sees the error written before it.
    m_status.store(finalStatus, std::memory_order_release);

    // Moved to a local list first, so a handler that adds another handler does not change the list
    // being walked.
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& handler : handlers)
        handler(*this);
}

void CommandBuffer::waitUntilCompleted() const
{
    // Work runs inside commit(), so a committed buffer has already finished.
}

std::string CommandBuffer::failureDescription() const
{
    if (m_error)
        return m_error->toString();
    auto current = status();
    if (current == CommandBufferStatus::Completed || current == CommandBufferStatus::NotEnqueued)
        return {};
    return "Metal command buffer unknown error. Status " + std::to_string(static_cast<int>(current));
}

} // namespace metal
