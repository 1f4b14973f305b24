/*
 * Adds up the small turns of the line between the first two touches, so the total can pass a half
 * or full turn although each line angle stays within ±π.
 */
#include "platform/ui/gestures/RotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

#include "platform/ui/touch/Event.h"

namespace ui {

using State = GestureRecognizerState;

double RotationGestureRecognizer::lineAngle() const
{
    // Callers must make sure two touches are present.
    gfx::Point between = touches()[1]->locationInWindow() - touches()[0]->locationInWindow();
    return std::atan2(between.y, between.x);
}

void RotationGestureRecognizer::setRotation(double rotation)
{
    // Moves only the base; m_angle, which the threshold and samples use, is unchanged.
    m_baseAngle = m_angle - rotation;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    if (numberOfTouches() == 2 && !m_tracking) {
        m_tracking = true;
        m_lastLineAngle = lineAngle();
        m_angle = m_baseAngle = 0;
        velocityTracker().addSample(event.timestamp(), { 0, 0 });
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    if (!m_tracking || numberOfTouches() < 2)
        return;
    double angle = lineAngle();
    // The smallest turn from the last step, so crossing ±π does not jump by a full turn.
    double step = std::remainder(angle - m_lastLineAngle, 2 * std::numbers::pi);
    m_lastLineAngle = angle;
    // Going from 3.1 to -3.1 radians adds about 0.08, not -6.2.
    m_angle += step;
    velocityTracker().addSample(event.timestamp(), { m_angle, 0 });
    twoTouchGestureMoved(std::abs(m_angle) >= kHysteresis);
}

void RotationGestureRecognizer::reset()
{
    // A flag marks the start because zero is a valid line angle.
    m_tracking = false;
    m_angle = m_baseAngle = m_lastLineAngle = 0;
    velocityTracker().clear();
}

} // namespace ui
