#pragma once

#include "platform/ui/animation/BasicAnimation.h"

namespace ui {

// A basic animation whose value follows a damped spring (mass, stiffness, damping) released towards the end
// value, so it may overshoot and swing before it settles. Time runs in seconds of physics; the duration
// only cuts the motion off, after which the layer shows its model value again (settlingDuration() is the
// duration that lets it come to rest).
class SpringAnimation final : public BasicAnimation {
public:
    static Ref<SpringAnimation> create(std::string keyPath);
    explicit SpringAnimation(std::string keyPath);

    // A spring that settles within `duration` with the given damping ratio (1 = no overshoot, lower swings
    // more) and initial velocity in fractions of the whole change per second.
    static Ref<SpringAnimation> createSettling(
        std::string keyPath, double duration, double dampingRatio, double initialVelocity);

    Ref<Animation> clone() const override;

    double mass() const { return m_mass; }
    void setMass(double mass) { m_mass = mass; }
    double stiffness() const { return m_stiffness; }
    void setStiffness(double stiffness) { m_stiffness = stiffness; }
    double damping() const { return m_damping; }
    void setDamping(double damping) { m_damping = damping; }
    // In fractions of the whole change per second; positive moves towards the end value.
    double initialVelocity() const { return m_initialVelocity; }
    void setInitialVelocity(double velocity) { m_initialVelocity = velocity; }

    // The fraction of the change reached `seconds` after the start (1 at rest on the end value).
    double fractionAt(double seconds) const;
    // How long the spring takes until it stays within a thousandth of the change from the end value.
    double settlingDuration() const;

private:
    SpringAnimation(const SpringAnimation&) = default;
    double changeFraction(double progress, double passDuration) const override;

    double m_mass { 1 };
    double m_stiffness { 100 };
    double m_damping { 10 };
    double m_initialVelocity { 0 };
};

} // namespace ui
