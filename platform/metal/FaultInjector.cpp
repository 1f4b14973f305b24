/*
 * Arms, clears and consumes commit failures, whose count, status and error change together under
 * one mutex; the other switches are separate atomics.
 */
#include "platform/metal/FaultInjector.h"

namespace metal {

void FaultInjector::failCommitsForTesting(int count, CommandBufferStatus status, std::optional<base::Error> error)
{
    std::lock_guard lock(m_commitMutex);
    m_commits = count;
    m_commitFailure = { status, std::move(error) };
}

void FaultInjector::reset()
{
    m_textures.store(0);
    m_commandBuffers.store(0);
    m_encoders.store(0);
    std::lock_guard lock(m_commitMutex);
    // The old status and error may stay, since takeCommitFailure reads them only while the count
    // is positive.
    m_commits = 0;
}

std::optional<FaultInjector::CommitFailure> FaultInjector::takeCommitFailure()
{
    std::lock_guard lock(m_commitMutex);
    if (m_commits <= 0)
        return std::nullopt;
    --m_commits;
    return m_commitFailure;
}

} // namespace metal
