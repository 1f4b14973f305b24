/*
 * Compares the distance between the first two touches with two references: the initial distance
 * decides when the pinch begins, while the base distance gives the scale and can be moved by
 * setScale.
 */
#include "platform/ui/gestures/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/touch/Event.h"

namespace ui {

using State = GestureRecognizerState;

double PinchGestureRecognizer::currentDistance() const
{
    if (numberOfTouches() < 2)
        return m_lastDistance;
    gfx::Point between = touches()[1]->locationInWindow() - touches()[0]->locationInWindow();
    return std::hypot(between.x, between.y);
}

double PinchGestureRecognizer::scale() const
{
    return m_baseDistance > 0 ? m_lastDistance / m_baseDistance : 1;
}

void PinchGestureRecognizer::setScale(double scale)
{
    if (scale <= 0 || m_lastDistance <= 0)
        return;
    double oldScale = this->scale();
    // With a distance of 300 and a base of 200 the scale is 1.5; setScale(1) moves the base to
    // 300, and the samples are multiplied by 1 / 1.5 to match.
    m_baseDistance = m_lastDistance / scale;
    if (oldScale > 0)
        velocityTracker().scale(scale / oldScale);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    // Zero means not yet measured, so later fingers do not restart a measured pinch.
    if (numberOfTouches() == 2 && m_initialDistance == 0) {
        m_initialDistance = m_baseDistance = m_lastDistance = currentDistance();
        velocityTracker().addSample(event.timestamp(), { 1, 0 });
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    if (numberOfTouches() < 2 || m_initialDistance <= 0)
        return;
    m_lastDistance = currentDistance();
    velocityTracker().addSample(event.timestamp(), { scale(), 0 });
    // From 100 points apart, the pinch begins at 108 or 92.
    twoTouchGestureMoved(std::abs(m_lastDistance - m_initialDistance) >= kHysteresis);
}

void PinchGestureRecognizer::reset()
{
    m_initialDistance = m_baseDistance = m_lastDistance = 0;
    velocityTracker().clear();
}

} // namespace ui
