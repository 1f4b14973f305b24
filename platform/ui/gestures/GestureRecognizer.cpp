/*
 * Holds the bookkeeping that concrete recognisers share: targets, followed touches, one timer and
 * the current state. Touches come in through receiveTouches, which calls a subclass hook; the hook
 * measures and asks for a transition with setState. With an arena set, that request goes to the
 * arena, which answers through applyState, sendActions and performReset, so a hook cannot assume
 * its request was granted. Without an arena, setState changes the state and runs the targets
 * itself.
 */
#include "platform/ui/gestures/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureArena.h"
#include "platform/ui/touch/Event.h"

namespace ui {

const char* toString(GestureRecognizerState state)
{
    switch (state) {
    case GestureRecognizerState::Possible:
        return "Possible";
    case GestureRecognizerState::Began:
        return "Began";
    case GestureRecognizerState::Changed:
        return "Changed";
    case GestureRecognizerState::Ended:
        return "Ended";
    case GestureRecognizerState::Cancelled:
        return "Cancelled";
    case GestureRecognizerState::Failed:
        return "Failed";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::~GestureRecognizer()
{
    cancelTimer();
}

void GestureRecognizer::setView(base::PassKey<View>, View* view)
{
    if (view == m_view)
        return;
    // Taken off its view mid-gesture: the gesture cannot go on.
    if (m_arena)
        m_arena->recognizerWasDetached(*this);
    // Changed after the arena call, so view() still gives the old view while the arena handles the
    // detachment.
    m_view = view;
}

GestureRecognizer::ActionId GestureRecognizer::addTarget(Action action)
{
    // Stored with a null receiver, so removeTarget(nullptr) drops every action added this way.
    return addTarget(nullptr, std::move(action));
}

GestureRecognizer::ActionId GestureRecognizer::addTarget(const void* target, Action action)
{
    ActionId id = m_nextActionId++;
    m_targets.push_back({ id, target, std::move(action) });
    return id;
}

void GestureRecognizer::removeTarget(ActionId id)
{
    std::erase_if(m_targets, [&](const Target& entry) { return entry.id == id; });
}

void GestureRecognizer::removeTarget(const void* target)
{
    std::erase_if(m_targets, [&](const Target& entry) { return entry.target == target; });
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Set before the arena is told, so isEnabled() already reads false during that call.
    m_enabled = enabled;
    if (!enabled && m_arena)
        m_arena->recognizerWasDetached(*this);
}

void GestureRecognizer::requireToFail(GestureRecognizer& other)
{
    if (&other == this || requiresFailureOf(other))
        return;
    // Held weakly: a requirement does not keep the other recogniser alive, and an expired entry
    // locks to null and so matches nothing in requiresFailureOf.
    m_requiredToFail.push_back(other.weak_from_this());
}

bool GestureRecognizer::requiresFailureOf(const GestureRecognizer& other) const
{
    return std::any_of(m_requiredToFail.begin(), m_requiredToFail.end(),
        [&](const WeakRef<GestureRecognizer>& entry) { return entry.lock().get() == &other; });
}

gfx::Point GestureRecognizer::location(const View* view) const
{
    gfx::Point inWindow = m_touches.empty() ? m_lastLocationInWindow : centroid(m_touches);
    return view ? view->convertPointFromView(inWindow, nullptr) : inWindow;
}

gfx::Point GestureRecognizer::centroid(const TouchSet& touches)
{
    // Avoids dividing by zero below.
    if (touches.empty())
        return {};
    gfx::Point sum;
    for (auto& touch : touches)
        sum = sum + touch->locationInWindow();
    // The mean position: touches at (0, 0) and (10, 20) give (5, 10).
    return sum * (1.0 / double(touches.size()));
}

gfx::Point GestureRecognizer::vectorInView(gfx::Point vector, const View* view)
{
    if (!view)
        return vector;
    // A vector has no position, so the converted origin is subtracted to cancel the view's offset.
    // In an unscaled view at (100, 50), the vector (10, 0) converts to (-90, -50) and the origin
    // to (-100, -50), which leaves (10, 0).
    return view->convertPointFromView(vector, nullptr) - view->convertPointFromView({ 0, 0 }, nullptr);
}

gfx::Point GestureRecognizer::vectorInWindow(gfx::Point vector, const View* view)
{
    if (!view)
        return vector;
    return view->convertPointToView(vector, nullptr) - view->convertPointToView({ 0, 0 }, nullptr);
}

TouchSet GestureRecognizer::remainingTouches(const TouchSet& ending) const
{
    // Ending touches are still in m_touches while touchesEnded runs, so they are filtered out
    // here. The order of the others is kept.
    TouchSet remaining;
    for (auto& touch : m_touches) {
        if (std::find(ending.begin(), ending.end(), touch) == ending.end())
            remaining.push_back(touch);
    }
    return remaining;
}

void GestureRecognizer::twoTouchGestureMoved(bool pastThreshold)
{
    if (state() == GestureRecognizerState::Possible) {
        if (pastThreshold)
            setState(GestureRecognizerState::Began);
        // Short of the threshold nothing is requested, and the recogniser stays Possible.
        return;
    }
    setState(GestureRecognizerState::Changed);
}

void GestureRecognizer::twoTouchGestureEnded(const TouchSet& ending)
{
    TouchSet remaining = remainingTouches(ending);
    if (state() != GestureRecognizerState::Possible) {
        // With three fingers down, lifting one leaves two and the gesture goes on; lifting another
        // ends it.
        if (remaining.size() < 2)
            setState(GestureRecognizerState::Ended);
        return;
    }
    // Before the gesture begins, a single remaining finger keeps it Possible.
    if (remaining.empty())
        setState(GestureRecognizerState::Failed);
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    cancelTimer();
    setState(state() == GestureRecognizerState::Possible ? GestureRecognizerState::Failed
                                                         : GestureRecognizerState::Cancelled);
}

void GestureRecognizer::startTimer(double seconds, std::function<void()> fired)
{
    cancelTimer();
    auto* loop = base::RunLoop::main();
    if (!loop)
        return;
    // The callback holds only a weak reference, so a pending timer does not extend the
    // recogniser's life. Once locked, `self` keeps it alive while `fired` runs, which lets
    // subclasses capture a raw `this`.
    WeakRef<GestureRecognizer> weakThis = weak_from_this();
    m_timer = loop->postAfter(seconds, [weakThis, fired = std::move(fired)] {
        auto self = weakThis.lock();
        if (!self)
            return;
        // Cleared first, so that `fired` can start a new timer without cancelling the one that
        // just ran.
        self->m_timer = 0;
        fired();
    });
}

void GestureRecognizer::cancelTimer()
{
    if (!m_timer)
        return;
    if (auto* loop = base::RunLoop::main())
        loop->cancelTimer(m_timer);
    m_timer = 0;
}

void GestureRecognizer::receiveTouches(
    base::PassKey<GestureArena>, TouchPhase phase, const TouchSet& touches, const Event& event)
{
    switch (phase) {
    case TouchPhase::Began:
        touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    // A stationary touch takes the same path as a moved one, so subclasses may see a move with no
    // change in position.
    case TouchPhase::Stationary:
        touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        touchesEnded(touches, event);
        break;
    case TouchPhase::Cancelled:
        touchesCancelled(touches, event);
        break;
    }
    // Skipped when the hook led to a reset that emptied m_touches; location() then still answers
    // with the last known point.
    if (!m_touches.empty())
        m_lastLocationInWindow = centroid(m_touches);
}

void GestureRecognizer::addTouch(base::PassKey<GestureArena>, Ref<Touch> touch)
{
    // A touch already followed is not added twice, which would weight the centroid towards it.
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end())
        m_touches.push_back(std::move(touch));
    m_lastLocationInWindow = centroid(m_touches);
}

void GestureRecognizer::removeTouch(base::PassKey<GestureArena>, const Touch& touch)
{
    // m_lastLocationInWindow is left alone, so location() keeps its value after the last finger is
    // removed.
    std::erase_if(m_touches, [&](const Ref<Touch>& candidate) { return candidate.get() == &touch; });
}

void GestureRecognizer::setState(GestureRecognizerState state)
{
    if (m_arena) {
        // The state may be unchanged on return, or differ from the one asked for.
        m_arena->recognizerRequestsState(*this, state);
        return;
    }
    // Outside any arbitration (no touches seen yet), only plain transitions apply.
    if (m_state == state && state != GestureRecognizerState::Changed)
        return;
    m_state = state;
    // Failed and Possible are entered silently; targets hear of the other states, including each
    // repeated Changed.
    if (state != GestureRecognizerState::Failed && state != GestureRecognizerState::Possible) {
        auto targets = m_targets;
        for (auto& target : targets)
            target.action(*this);
    }
}

void GestureRecognizer::applyState(base::PassKey<GestureArena>, GestureRecognizerState state)
{
    m_state = state;
}

void GestureRecognizer::sendActions(base::PassKey<GestureArena>)
{
    // An action may drop the last outside reference to this recogniser. The recogniser must
    // already be owned by a shared pointer here.
    Ref<GestureRecognizer> protect = shared_from_this();
    // A copy: actions may add or remove targets.
    auto targets = m_targets;
    for (auto& target : targets)
        target.action(*this);
}

void GestureRecognizer::performReset(base::PassKey<GestureArena>)
{
    // Written directly rather than through setState, so a reset runs no actions. The shared fields
    // are cleared before reset(), which therefore sees a Possible recogniser without touches.
    m_state = GestureRecognizerState::Possible;
    m_pendingState.reset();
    m_touches.clear();
    cancelTimer();
    reset();
}

} // namespace ui
