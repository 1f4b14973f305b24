/*
 * Keeps a list of dispatch records that grows only while capturing is on, with one mutex guarding
 * both the flag and the list.
 */
#include "platform/metal/CaptureManager.h"

#include <utility>

namespace metal {

void CaptureManager::beginCapture()
{
    std::lock_guard lock(m_mutex);
    m_capturing = true;
    // Beginning again without an end drops what was recorded so far.
    m_records.clear();
}

std::vector<DispatchRecord> CaptureManager::endCapture()
{
    std::lock_guard lock(m_mutex);
    m_capturing = false;
    return std::exchange(m_records, {});
}

bool CaptureManager::isCapturing() const
{
    std::lock_guard lock(m_mutex);
    return m_capturing;
}

void CaptureManager::record(DispatchRecord record)
{
    std::lock_guard lock(m_mutex);
    if (m_capturing)
        m_records.push_back(std::move(record));
}

} // namespace metal
