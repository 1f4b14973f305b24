#include "platform/ui/animation/SpringAnimation.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

    // A spring is at rest once it stays this close to the end value (a fraction of the whole change).
    constexpr double kRestTolerance = 1e-3;
    // Springs that never settle are cut off here when asked for their settling time.
    constexpr double kLongestSettlingDuration = 60;

} // namespace

Ref<SpringAnimation> SpringAnimation::create(std::string keyPath)
{
    return base::makeRef<SpringAnimation>(std::move(keyPath));
}

SpringAnimation::SpringAnimation(std::string keyPath)
    : BasicAnimation(std::move(keyPath))
{
}

Ref<SpringAnimation> SpringAnimation::createSettling(
    std::string keyPath, double duration, double dampingRatio, double initialVelocity)
{
    auto spring = create(std::move(keyPath));
    duration = duration > 0 ? duration : kDefaultDuration;
    double ratio = std::max(dampingRatio, 0.01);
    // Choose the natural frequency so the slowest part of the motion has decayed well below the rest
    // tolerance at the end: e^(-ζωt) for an underdamped spring (with room for an initial swing larger than
    // the change), (1 + ωt)e^(-ωt) (about 9.23 / ω) for a critically damped one, and the slower of the two
    // exponentials, rate ω(ζ - √(ζ² - 1)), for an overdamped one.
    double omega;
    if (ratio < 1)
        omega = std::log(2 / kRestTolerance) / (ratio * duration);
    else
        omega = 9.23 / (duration * (ratio - std::sqrt(ratio * ratio - 1)));
    spring->setMass(1);
    spring->setStiffness(omega * omega);
    spring->setDamping(2 * ratio * omega);
    spring->setInitialVelocity(initialVelocity);
    spring->setDuration(duration);
    return spring;
}

Ref<Animation> SpringAnimation::clone() const
{
    return Ref<SpringAnimation>(new SpringAnimation(*this));
}

double SpringAnimation::fractionAt(double t) const
{
    if (t <= 0)
        return 0;
    double mass = m_mass > 0 ? m_mass : 1;
    double stiffness = std::max(m_stiffness, 1e-9);
    double omega = std::sqrt(stiffness / mass);
    double zeta = std::max(m_damping, 0.0) / (2 * std::sqrt(stiffness * mass));
    // Displacement from the end value, starting at 1 and moving towards 0 with the initial velocity.
    double x0 = 1;
    double v0 = -m_initialVelocity;
    double x;
    if (std::abs(zeta - 1) < 1e-6) {
        x = std::exp(-omega * t) * (x0 + (v0 + omega * x0) * t);
    } else if (zeta < 1) {
        double omegaD = omega * std::sqrt(1 - zeta * zeta);
        double b = (zeta * omega * x0 + v0) / omegaD;
        x = std::exp(-zeta * omega * t) * (x0 * std::cos(omegaD * t) + b * std::sin(omegaD * t));
    } else {
        double root = omega * std::sqrt(zeta * zeta - 1);
        double r1 = -zeta * omega + root;
        double r2 = -zeta * omega - root;
        double c1 = (v0 - r2 * x0) / (r1 - r2);
        double c2 = x0 - c1;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    return 1 - x;
}

double SpringAnimation::settlingDuration() const
{
    // Walk the motion in small steps and remember the last moment it was outside the tolerance.
    constexpr double step = 1.0 / 240;
    double lastOutside = 0;
    for (double t = step; t <= kLongestSettlingDuration; t += step) {
        if (std::abs(1 - fractionAt(t)) > kRestTolerance)
            lastOutside = t;
        else if (t - lastOutside > 1)
            break;
    }
    return lastOutside + step;
}

double SpringAnimation::changeFraction(double progress, double passDuration) const
{
    // The pacing warps the time the spring has run for; the spring decides the value.
    return fractionAt(progress * passDuration);
}

} // namespace ui
