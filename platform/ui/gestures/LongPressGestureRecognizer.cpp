/*
 * Lets a timer started by the first finger decide the press: if the state is still Possible when
 * it fires, Began is requested. An extra finger, too much movement or a lift before then requests
 * Failed instead.
 */
#include "platform/ui/gestures/LongPressGestureRecognizer.h"

#include <cmath>

namespace ui {

using State = GestureRecognizerState;

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    // Fingers added after the press began are ignored.
    if (state() != State::Possible)
        return;
    if (numberOfTouches() > kTouchesRequired) {
        cancelTimer();
        setState(State::Failed);
        return;
    }
    if (numberOfTouches() < kTouchesRequired)
        return;
    startTimer(m_minimumPressDuration, [this] {
        if (state() == State::Possible)
            setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (state() == State::Possible) {
        for (auto& touch : touches) {
            // Measured from where the touch went down, so slow drift adds up. An offset of (6, 8)
            // is exactly 10 and still passes the default limit.
            gfx::Point moved = touch->locationInWindow() - touch->initialLocationInWindow();
            if (std::hypot(moved.x, moved.y) > m_allowableMovement) {
                cancelTimer();
                setState(State::Failed);
                return;
            }
        }
        return;
    }
    setState(State::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    cancelTimer();
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

} // namespace ui
