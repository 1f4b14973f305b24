#pragma once

namespace metal {

// Where a command buffer is in its life; the numbers are the platform's.
enum class CommandBufferStatus {
    NotEnqueued = 0,
    Enqueued = 1,
    Committed = 2,
    Scheduled = 3,
    Completed = 4,
    Error = 5,
};

} // namespace metal
