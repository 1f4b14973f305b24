#include "platform/ui/gestures/LongPressGestureRecognizer.h"

#include <cmath>

namespace ui {

using State = GestureRecognizerState;

Ref<LongPressGestureRecognizer> LongPressGestureRecognizer::create(Action action)
{
    auto recognizer = base::makeRef<LongPressGestureRecognizer>();
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

LongPressGestureRecognizer::LongPressGestureRecognizer() = default;

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer()
{
    if (!m_timer)
        return;
    if (auto* loop = base::RunLoop::main())
        loop->cancelTimer(m_timer);
    m_timer = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    if (state() != State::Possible)
        return;
    if (numberOfTouches() > m_touchesRequired) {
        cancelTimer();
        setState(State::Failed);
        return;
    }
    if (numberOfTouches() < m_touchesRequired)
        return;
    cancelTimer();
    auto* loop = base::RunLoop::main();
    if (!loop)
        return;
    auto weakThis = base::weakSelf(this);
    m_timer = loop->postAfter(m_minimumPressDuration, [weakThis] {
        auto self = weakThis.lock();
        if (!self)
            return;
        self->m_timer = 0;
        if (self->state() == State::Possible)
            self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (state() == State::Possible) {
        for (auto& touch : touches) {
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

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    cancelTimer();
    setState(state() == State::Possible ? State::Failed : State::Cancelled);
}

void LongPressGestureRecognizer::reset()
{
    cancelTimer();
}

} // namespace ui
