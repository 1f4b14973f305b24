#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/metal/CommandBufferStatus.h"
#include "platform/metal/Forward.h"

namespace metal {

// A batch of GPU work. Encoders add work to it; commit() runs that work at once on the calling thread
// (kernels spread over the shared thread pool), sets the status to Completed or Error and then calls the
// completed handlers, in the order they were added, on that same thread. waitUntilCompleted() therefore
// returns at once after commit. Used by one thread at a time; status() may be read from any thread.
class CommandBuffer {
public:
    using CompletedHandler = std::function<void(CommandBuffer&)>;
    using Work = std::function<base::Expected<void>()>;

    explicit CommandBuffer(Device& device);

    Device& device() const { return m_device; }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    // Null after commit, while another encoder is still open, or when the device refuses (a test made it fail).
    Ref<ComputeCommandEncoder> makeComputeCommandEncoder();
    Ref<RenderCommandEncoder> makeRenderCommandEncoder(const RenderPassDescriptor&);

    void addCompletedHandler(CompletedHandler);
    void commit();
    void waitUntilCompleted() const;

    CommandBufferStatus status() const { return m_status.load(std::memory_order_acquire); }
    // The reason of an Error status, when one is known.
    const std::optional<base::Error>& error() const { return m_error; }
    // The error's message, or "Metal command buffer unknown error. Status <n>" when the buffer failed
    // without one; empty while the buffer has not failed.
    std::string failureDescription() const;

    // For encoders and image kernels: work that runs at commit, in the order added. A failing step ends the
    // buffer with status Error and that step's error; later steps do not run.
    void addWork(Work);
    // Shows `drawable` once the work has run.
    void present(Ref<Drawable>);

    // Called by an encoder when it is made and when it ends.
    void encoderDidOpen();
    void encoderDidEnd();

    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

private:
    Device& m_device;
    std::string m_label;
    std::vector<Work> m_work;
    std::vector<CompletedHandler> m_handlers;
    std::vector<Ref<Drawable>> m_drawables;
    std::atomic<CommandBufferStatus> m_status { CommandBufferStatus::NotEnqueued };
    std::optional<base::Error> m_error;
    int m_openEncoders { 0 };
};

} // namespace metal
