#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/animation/Animation.h"
#include "platform/ui/animation/AnimationValue.h"
#include "platform/ui/animation/KeyPath.h"

namespace ui {

// How a keyframe animation gets from one value to the next.
enum class KeyframeCalculation {
    // Interpolated between neighbouring values (values without in-betweens, such as images, step).
    Linear,
    // Each value held until the next key time.
    Discrete,
};

// Moves a layer property through a list of values at given key times (fractions of the duration). Without
// key times the values are spread evenly. Animating "contents" through decoded GIF frames with their
// cumulative delays as key times plays the GIF.
class KeyframeAnimation final : public Animation {
public:
    static Ref<KeyframeAnimation> create(std::string keyPath);
    explicit KeyframeAnimation(std::string keyPath);

    Ref<Animation> clone() const override;

    const std::string& keyPath() const { return m_keyPath; }
    const std::vector<AnimationValue>& values() const { return m_values; }
    void setValues(std::vector<AnimationValue> values) { m_values = std::move(values); }
    // Non-decreasing fractions 0..1, one per value; ignored when the count does not match the values.
    const std::vector<double>& keyTimes() const { return m_keyTimes; }
    void setKeyTimes(std::vector<double> keyTimes) { m_keyTimes = std::move(keyTimes); }

    // The value shown at a fraction of the pass, or none without values.
    std::optional<AnimationValue> valueAt(double progress) const;

private:
    KeyframeAnimation(const KeyframeAnimation&) = default;
    void applyProgress(LayerState&, double progress, double passDuration) const override;
    double keyTime(size_t index) const;

    std::string m_keyPath;
    std::optional<KeyPath> m_property;
    std::vector<AnimationValue> m_values;
    std::vector<double> m_keyTimes;
    std::vector<TimingFunction> m_timingFunctions;
    KeyframeCalculation m_calculation { KeyframeCalculation::Linear };
};

} // namespace ui
