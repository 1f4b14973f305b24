#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/base/Error.h"
#include "platform/metal/CommandBufferStatus.h"

namespace metal {

// Lets tests make the device fail the way a real GPU can: refuse the next textures, command buffers or
// encoders, or end the next committed command buffers with an error status. Each switch counts down and
// turns itself off; reset() clears everything. Thread-safe.
class FaultInjector {
public:
    void failTextureAllocationsForTesting(int count) { m_textures.store(count); }
    void failCommandBufferCreationForTesting(int count) { m_commandBuffers.store(count); }
    void failEncoderCreationForTesting(int count) { m_encoders.store(count); }
    // The next `count` commits end with `status` (Error by default) and, when given, `error`; their work
    // does not run.
    void failCommitsForTesting(int count, CommandBufferStatus status = CommandBufferStatus::Error,
        std::optional<base::Error> error = std::nullopt);
    void reset();

    // Called by the device objects: true when this attempt must fail.
    bool takeTextureFailure() { return take(m_textures); }
    bool takeCommandBufferFailure() { return take(m_commandBuffers); }
    bool takeEncoderFailure() { return take(m_encoders); }
    struct CommitFailure {
        CommandBufferStatus status;
        std::optional<base::Error> error;
    };
    std::optional<CommitFailure> takeCommitFailure();

private:
    static bool take(std::atomic<int>& counter)
    {
        int value = counter.load();
        while (value > 0) {
            if (counter.compare_exchange_weak(value, value - 1))
                return true;
        }
        return false;
    }

    std::atomic<int> m_textures { 0 };
    std::atomic<int> m_commandBuffers { 0 };
    std::atomic<int> m_encoders { 0 };
    std::mutex m_commitMutex;
    int m_commits { 0 };
    CommitFailure m_commitFailure { CommandBufferStatus::Error, std::nullopt };
};

} // namespace metal
