#pragma once

#include <optional>
#include <string>

#include "platform/ui/animation/Animation.h"
#include "platform/ui/animation/AnimationValue.h"
#include "platform/ui/animation/KeyPath.h"

namespace ui {

// Moves one layer property (named by a key path) between two values. Missing ends come from the layer: with
// only `from` it runs to the current value, with only `to` from the current value, and with neither it runs
// from the value the layer showed before this animation to its current value (how implicit actions and view
// animations use it). `by` gives an end relative to the other.
class BasicAnimation : public Animation {
public:
    static Ref<BasicAnimation> create(std::string keyPath);
    explicit BasicAnimation(std::string keyPath);

    Ref<Animation> clone() const override;

    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string);

    const std::optional<AnimationValue>& fromValue() const { return m_from; }
    void setFromValue(std::optional<AnimationValue> value) { m_from = std::move(value); }
    const std::optional<AnimationValue>& toValue() const { return m_to; }
    void setToValue(std::optional<AnimationValue> value) { m_to = std::move(value); }
    const std::optional<AnimationValue>& byValue() const { return m_by; }

protected:
    BasicAnimation(const BasicAnimation&) = default;

    void applyProgress(LayerState&, double progress, double passDuration) const override;
    // The fraction of the change applied for a paced progress; springs replace it with their motion.
    virtual double changeFraction(double progress, double passDuration) const;

private:
    std::string m_keyPath;
    std::optional<KeyPath> m_property;
    std::optional<AnimationValue> m_from;
    std::optional<AnimationValue> m_to;
    std::optional<AnimationValue> m_by;
};

} // namespace ui
