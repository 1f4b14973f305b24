/*
 * Keeps a short run of samples and divides the change from oldest to newest by the time between
 * them.
 */
#include "platform/ui/gestures/VelocityTracker.h"

#include <cstddef>

namespace ui {

void VelocityTracker::addSample(double time, gfx::Point value)
{
    m_samples.push_back({ time, value });
    // Keep one sample older than the window so the estimate spans the whole window.
    std::size_t stale = 0;
    // With samples at 0, 0.05, 0.12 and 0.2 the cutoff is 0.1: the one at 0 goes, 0.05 stays as
    // the older end.
    while (m_samples.size() - stale > 2 && m_samples[stale + 1].time < time - kWindow)
        ++stale;
    m_samples.erase(m_samples.begin(), m_samples.begin() + long(stale));
}

void VelocityTracker::shift(gfx::Point offset)
{
    for (auto& sample : m_samples)
        sample.value = sample.value + offset;
}

void VelocityTracker::scale(double factor)
{
    for (auto& sample : m_samples)
        sample.value = sample.value * factor;
}

gfx::Point VelocityTracker::velocity() const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    double elapsed = last.time - first.time;
    // Samples sharing one timestamp would divide by zero.
    if (elapsed <= 0)
        return {};
    return (last.value - first.value) * (1 / elapsed);
}

} // namespace ui
