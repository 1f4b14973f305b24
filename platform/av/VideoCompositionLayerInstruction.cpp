/*
 * Keeps transforms and opacities as two lists sorted by time, with one entry per instant. Setters
 * insert in order or replace the entry at an equal time, and lookups rely on that order to stop
 * early.
 */
#include "platform/av/VideoCompositionLayerInstruction.h"

#include <algorithm>

namespace av {

namespace {

    template<typename Value> void setAt(std::vector<std::pair<Time, Value>>& settings, Value value, Time at)
    {
        // An invalid time orders before every valid one, so it would be stored first and hold from
        // the start.
        if (!at.isValid())
            return;
        auto position
            = std::find_if(settings.begin(), settings.end(), [&](const auto& entry) { return entry.first >= at; });
        if (position != settings.end() && position->first == at)
            position->second = value;
        else
            settings.insert(position, { at, value });
    }

    template<typename Value>
    Value valueAt(const std::vector<std::pair<Time, Value>>& settings, Time time, Value fallback)
    {
        // With 0.5 set at 1 s and 0 at 2 s, asking for 1.5 s gives 0.5, and 0.5 s gives the
        // caller's fallback.
        for (const auto& [at, value] : settings) {
            if (at > time)
                break;
            fallback = value;
        }
        return fallback;
    }

} // namespace

void VideoCompositionLayerInstruction::setTransform(const gfx::AffineTransform& transform, Time at)
{
    setAt(m_transforms, transform, at);
}

void VideoCompositionLayerInstruction::setOpacity(double opacity, Time at)
{
    setAt(m_opacities, std::clamp(opacity, 0.0, 1.0), at);
}

gfx::AffineTransform VideoCompositionLayerInstruction::transformAt(Time time) const
{
    return valueAt(m_transforms, time, gfx::AffineTransform());
}

double VideoCompositionLayerInstruction::opacityAt(Time time) const
{
    return valueAt(m_opacities, time, 1.0);
}

} // namespace av
