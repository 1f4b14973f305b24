#pragma once

#include <functional>
#include <optional>

#include "platform/base/Ref.h"
#include "platform/ui/animation/TimingFunction.h"

namespace ui {

struct LayerState;

// What an animation shows outside its active time.
enum class FillMode {
    // Nothing: before it starts and after it ends the layer shows its model values.
    Removed,
    // Holds the final value after the end (while the animation stays on the layer).
    Forwards,
    // Shows the first value before a delayed start.
    Backwards,
    Both,
};

// The timing shared by every animation (the media timing of an animation object): when it starts, how long
// one pass lasts, repeats, reversal, fill and pacing. Animations are values: a layer keeps its own copy of
// what is added, so changing an animation after adding it has no effect. Main thread only.
class Animation {
public:
    // What a pass lasts when no duration is set.
    static constexpr double kDefaultDuration = 0.25;

    virtual ~Animation() = default;
    virtual Ref<Animation> clone() const = 0;

    // On the layer's clock for an animation added to a layer (0 = the moment it is added); relative to the
    // group's start for a member of a group.
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double seconds) { m_beginTime = seconds; }
    // 0 means the default: kDefaultDuration, or the group's duration for a member of a group.
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }
    // Passes to run; fractions run part of the last pass; infinity (or a huge count) repeats for ever.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool autoreverses) { m_autoreverses = autoreverses; }
    void setFillMode(FillMode mode) { m_fillMode = mode; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool removed) { m_removedOnCompletion = removed; }
    // None paces linearly.
    const std::optional<TimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::optional<TimingFunction> function) { m_timingFunction = function; }

    // Called on the main run loop when the animation ends: finished is true when it ran to its end, false
    // when it was removed or replaced before that.
    const std::function<void(bool finished)>& onStop() const { return m_onStop; }
    void setOnStop(std::function<void(bool finished)> handler) { m_onStop = std::move(handler); }

    // Applies the animation's effect at `time` (in the time space its begin time is measured in) to the
    // presentation being built. `inheritedDuration` stands in for an unset duration. Returns false when the
    // animation has no effect at that time.
    bool apply(LayerState& presentation, double time, double inheritedDuration = 0) const;
    // The paced fraction of the pass showing at `time`, or none when the animation has no effect then.
    std::optional<double> progressAt(double time, double inheritedDuration = 0) const;
    // The time its effect ends (infinity when it repeats for ever), in the same time space.
    double endTime(double inheritedDuration = 0) const;
    double effectiveDuration(double inheritedDuration = 0) const;

protected:
    Animation() = default;
    Animation(const Animation&) = default;
    Animation& operator=(const Animation&) = default;

    // `progress` is the paced fraction of one pass (springs may take it past 1); `passDuration` the length
    // of a pass in seconds.
    virtual void applyProgress(LayerState&, double progress, double passDuration) const = 0;

private:
    double m_beginTime { 0 };
    double m_duration { 0 };
    double m_speed { 1 };
    double m_timeOffset { 0 };
    double m_repeatCount { 0 };
    double m_repeatDuration { 0 };
    bool m_autoreverses { false };
    FillMode m_fillMode { FillMode::Removed };
    bool m_removedOnCompletion { true };
    std::optional<TimingFunction> m_timingFunction;
    std::function<void(bool)> m_onStop;
};

} // namespace ui
