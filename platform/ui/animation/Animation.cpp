#include "platform/ui/animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/animation/MediaTime.h"

namespace ui {

namespace {

    // Repeat counts this large (the largest float is the usual "for ever") are treated as endless, which keeps
    // the end time from turning into a huge but finite number.
    constexpr double kEndlessRepeatCount = 1e30;

    // The composition's time zero is a tiny positive number so that it is not mistaken for "now"; measured
    // against composition times it is zero.
    double startOf(double beginTime)
    {
        return beginTime == kAnimationBeginTimeAtZero ? 0 : beginTime;
    }

} // namespace

double Animation::effectiveDuration(double inheritedDuration) const
{
    if (m_duration > 0)
        return m_duration;
    return inheritedDuration > 0 ? inheritedDuration : kDefaultDuration;
}

double Animation::endTime(double inheritedDuration) const
{
    double pass = effectiveDuration(inheritedDuration) * (m_autoreverses ? 2 : 1);
    double active;
    if (m_repeatDuration > 0)
        active = m_repeatDuration;
    else if (std::isinf(m_repeatCount) || m_repeatCount >= kEndlessRepeatCount)
        return std::numeric_limits<double>::infinity();
    else
        active = pass * std::max(1.0, m_repeatCount);
    double speed = m_speed > 0 ? m_speed : 1;
    return startOf(m_beginTime) + (active - m_timeOffset) / speed;
}

bool Animation::apply(LayerState& presentation, double time, double inheritedDuration) const
{
    auto progress = progressAt(time, inheritedDuration);
    if (!progress)
        return false;
    applyProgress(presentation, *progress, effectiveDuration(inheritedDuration));
    return true;
}

std::optional<double> Animation::progressAt(double time, double inheritedDuration) const
{
    double duration = effectiveDuration(inheritedDuration);
    double pass = duration * (m_autoreverses ? 2 : 1);
    double active = std::numeric_limits<double>::infinity();
    if (m_repeatDuration > 0)
        active = m_repeatDuration;
    else if (!std::isinf(m_repeatCount) && m_repeatCount < kEndlessRepeatCount)
        active = pass * std::max(1.0, m_repeatCount);

    double local = (time - startOf(m_beginTime)) * m_speed + m_timeOffset;
    double passTime;
    if (local < 0) {
        if (m_fillMode != FillMode::Backwards && m_fillMode != FillMode::Both)
            return std::nullopt;
        passTime = 0;
    } else if (local >= active) {
        if (m_fillMode != FillMode::Forwards && m_fillMode != FillMode::Both)
            return std::nullopt;
        // Where the last pass stopped: a whole number of passes ends at the end of a pass.
        passTime = std::fmod(active, pass);
        if (passTime == 0)
            passTime = pass;
    } else {
        passTime = std::fmod(local, pass);
    }

    double forward = passTime <= duration ? passTime : 2 * duration - passTime;
    double fraction = duration > 0 ? std::clamp(forward / duration, 0.0, 1.0) : 1;
    return m_timingFunction ? m_timingFunction->evaluate(fraction) : fraction;
}

} // namespace ui
