#pragma once

#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/gestures/VelocityTracker.h"

namespace ui {

// The base of the two-finger recognisers: each follows one measure of the two touches (their distance, their
// line's turn) with a velocity, and ends when fewer than two fingers remain.
template<typename Kind> class TwoTouchGestureRecognizer : public GestureRecognizerKind<Kind> {
public:
    // The measure's change per second.
    double velocity() const { return m_velocity.velocity().x; }
    bool measuresTwoTouches() const override { return true; }

protected:
    void touchesEnded(const TouchSet& ending, const Event&) override { this->twoTouchGestureEnded(ending); }
    VelocityTracker& velocityTracker() { return m_velocity; }

private:
    VelocityTracker m_velocity;
};

} // namespace ui
