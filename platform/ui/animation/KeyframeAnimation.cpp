/*
 * Drives one layer property through a list of values. applyProgress asks valueAt for the value at
 * the current progress and writes it through the setter that the constructor looked up; an unknown
 * key path or an empty value list writes nothing. valueAt finds the segment with keyTime, then
 * holds or interpolates.
 */
#include "platform/ui/animation/KeyframeAnimation.h"

#include <algorithm>

namespace ui {

Ref<KeyframeAnimation> KeyframeAnimation::create(std::string keyPath)
{
    return base::makeRef<KeyframeAnimation>(std::move(keyPath));
}

// The lookup reads the member, not the moved-from parameter, so m_keyPath must stay declared
// before m_property.
KeyframeAnimation::KeyframeAnimation(std::string keyPath)
    : m_keyPath(std::move(keyPath))
    , m_property(KeyPath::find(m_keyPath))
{
}

Ref<Animation> KeyframeAnimation::clone() const
{
    return Ref<KeyframeAnimation>(new KeyframeAnimation(*this));
}

// Needs at least one value. Four values without key times fall at 0, 0.25, 0.5, 0.75 when discrete
// and 0, 1/3, 2/3, 1 when linear.
double KeyframeAnimation::keyTime(size_t index) const
{
    size_t count = m_values.size();
    if (m_keyTimes.size() == count)
        return m_keyTimes[index];
    // Discrete values share the pass equally; interpolated ones start at 0 and end at 1.
    if (m_calculation == KeyframeCalculation::Discrete)
        return double(index) / double(count);
    return count > 1 ? double(index) / double(count - 1) : 0;
}

std::optional<AnimationValue> KeyframeAnimation::valueAt(double progress) const
{
    size_t count = m_values.size();
    if (!count)
        return std::nullopt;
    if (count == 1 || progress <= keyTime(0))
        return m_values.front();

    // The last key time at or before the progress.
    size_t index = 0;
    while (index + 1 < count && keyTime(index + 1) <= progress)
        ++index;
    if (index + 1 >= count)
        return m_values.back();

    // A missing property must count as stepping, because the interpolation below dereferences
    // m_property.
    bool steps = m_calculation == KeyframeCalculation::Discrete || !m_property
        || m_property->kind == AnimationValueKind::Image || m_property->kind == AnimationValueKind::Boolean;
    if (steps)
        return m_values[index];

    double start = keyTime(index);
    double end = keyTime(index + 1);
    double fraction = end > start ? (progress - start) / (end - start) : 1;
    if (index < m_timingFunctions.size())
        fraction = m_timingFunctions[index].evaluate(fraction);
    return interpolateAnimationValues(m_values[index], m_values[index + 1], fraction, m_property->kind);
}

void KeyframeAnimation::applyProgress(LayerState& state, double progress, double) const
{
    if (!m_property)
        return;
    if (auto value = valueAt(progress))
        m_property->set(state, *value);
}

} // namespace ui
