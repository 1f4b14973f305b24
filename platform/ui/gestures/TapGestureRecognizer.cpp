/*
 * Follows touches from first contact to last lift and counts each full lift as one tap.
 * touchesBegan sets the anchor point and the highest finger count, touchesEnded checks that count,
 * and between taps a timer runs that fails the sequence unless the next touch cancels it. reset
 * clears both counters, which touchesBegan relies on to tell a new sequence from a later tap.
 */
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

namespace {

    double distance(gfx::Point a, gfx::Point b)
    {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

} // namespace

bool TapGestureRecognizer::canPrevent(const GestureRecognizer& other) const
{
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other);
    return !tap || tap->m_tapsRequired == m_tapsRequired;
}

bool TapGestureRecognizer::isWaitingForMoreTouches() const
{
    return m_tapsSeen > 0 && m_tapsSeen < m_tapsRequired;
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    cancelTimer();
    // Both counters are zero only at the start of a sequence, so later taps are measured against
    // the first tap's anchor, not their own.
    if (m_tapsSeen == 0 && m_mostTouchesDown == 0)
        m_firstLocation = touches.front()->locationInWindow();
    for (auto& touch : touches) {
        if (distance(touch->locationInWindow(), m_firstLocation) > kAllowableMovement) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
    m_mostTouchesDown = std::max(m_mostTouchesDown, numberOfTouches());
    if (m_mostTouchesDown > kTouchesRequired)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    for (auto& touch : touches) {
        if (distance(touch->locationInWindow(), touch->initialLocationInWindow()) > kAllowableMovement) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    if (!remainingTouches(touches).empty())
        return;
    // All fingers are up: one tap is complete.
    if (m_mostTouchesDown != kTouchesRequired) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // The finger count starts afresh for each tap. With two taps required, m_tapsSeen becomes 1
    // and the timer starts, then 2 and the state becomes Ended.
    m_mostTouchesDown = 0;
    ++m_tapsSeen;
    if (m_tapsSeen >= m_tapsRequired) {
        setState(GestureRecognizerState::Ended);
        return;
    }
    // The next tap has to come soon.
    startTimer(kMaximumTapInterval, [this] { setState(GestureRecognizerState::Failed); });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::reset()
{
    m_tapsSeen = 0;
    m_mostTouchesDown = 0;
}

} // namespace ui
