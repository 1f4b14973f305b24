/*
 * Decides which of the gesture recognisers following a set of touches may recognise, and in what
 * order. Recognisers join with their first touch, get touches through deliver() and ask for state
 * changes through recognizerRequestsState(). A first recognition goes through tryBegin(), which
 * lets it start, fails it or parks the wanted state as pending; fail() then wakes those that
 * waited. Once the outermost request is done and no dispatch is running, settle() fails idle
 * recognisers and removes finished ones. Callbacks can change the participants at many points, so
 * loops that may trigger them walk a copy and check membership again.
 */
#include "platform/ui/gestures/GestureArena.h"

#include <algorithm>

#include "platform/base/Assert.h"

#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/touch/TouchDispatcher.h"

namespace ui {

using State = GestureRecognizerState;

GestureArena::GestureArena(TouchDispatcher& dispatcher)
    : m_dispatcher(dispatcher)
{
}

GestureArena::~GestureArena()
{
    // Recognisers are shared and may outlive the arena, so their pointer back to it is cleared.
    for (auto& recognizer : m_participants) {
        recognizer->setArena({}, nullptr);
        recognizer->performReset({});
    }
}

// Possible is neither active nor final. Ended is final, yet tryBegin() counts it with the active
// states as having recognised.
bool GestureArena::isActive(State state)
{
    return state == State::Began || state == State::Changed;
}

bool GestureArena::isFinal(State state)
{
    return state == State::Ended || state == State::Cancelled || state == State::Failed;
}

bool GestureArena::isParticipant(const GestureRecognizer& recognizer) const
{
    // Reads the recogniser's own pointer instead of searching the list, so setArena() and the list
    // must change together, as in addTouch() and remove().
    return recognizer.arena() == this;
}

void GestureArena::addTouch(GestureRecognizer& recognizer, Ref<Touch> touch)
{
    if (!isParticipant(recognizer)) {
        VANTOR_ASSERT(!recognizer.arena());
        recognizer.setArena({}, this);
        m_participants.push_back(recognizer.shared_from_this());
    }
    recognizer.addTouch({}, std::move(touch));
}

void GestureArena::deliver(
    TouchPhase phase, const std::vector<std::pair<Ref<GestureRecognizer>, TouchSet>>& batches, const Event& event)
{
    // The state is checked at each recogniser's turn, since one handled earlier in the loop may
    // have made a later one fail.
    for (auto& [recognizer, touches] : batches) {
        // Recognisers that are done, or have recognised and wait for another to fail, see no more touches.
        if (!isParticipant(*recognizer) || !recognizer->isEnabled() || isFinal(recognizer->state())
            || recognizer->pendingState({}))
            continue;
        recognizer->receiveTouches({}, phase, touches, event);
    }
}

// Only drops the touches. What it means for a recogniser to have none left is decided in settle().
void GestureArena::touchesFinished(const TouchSet& touches)
{
    for (auto& recognizer : m_participants) {
        for (auto& touch : touches)
            recognizer->removeTouch({}, *touch);
    }
}

void GestureArena::settle()
{
    auto participants = m_participants;
    // Nothing more can come for a recogniser that is still Possible without touches, unless it
    // expects more or is pending. Failing it may let a waiting one begin and run its actions.
    for (auto& recognizer : participants) {
        if (!isParticipant(*recognizer))
            continue;
        if (recognizer->state() == State::Possible && !recognizer->numberOfTouches()
            && !recognizer->isWaitingForMoreTouches() && !recognizer->pendingState({}))
            fail(*recognizer);
    }
    // Copied again because those failures may have changed the list. A finished recogniser with
    // fingers still down stays, so it ignores them until they lift.
    participants = m_participants;
    for (auto& recognizer : participants) {
        if (isParticipant(*recognizer) && isFinal(recognizer->state()) && !recognizer->numberOfTouches())
            remove(*recognizer);
    }
    m_dispatcher.arenaDidChange({});
}

void GestureArena::remove(GestureRecognizer& recognizer)
{
    // The list may hold the last reference, so the recogniser is kept alive until its reset is
    // done.
    Ref<GestureRecognizer> protect = recognizer.shared_from_this();
    std::erase(m_participants, protect);
    recognizer.setArena({}, nullptr);
    recognizer.performReset({});
}

// Any one of three sources is enough: the recogniser's own requirement, its delegate, or the
// other's delegate. The delegates are asked anew at each call.
bool GestureArena::mustWaitFor(GestureRecognizer& recognizer, GestureRecognizer& other) const
{
    if (recognizer.requiresFailureOf(other))
        return true;
    if (auto* delegate = recognizer.delegate();
        delegate && delegate->gestureRecognizerShouldRequireFailureOf(recognizer, other))
        return true;
    if (auto* delegate = other.delegate();
        delegate && delegate->gestureRecognizerShouldBeRequiredToFailBy(other, recognizer))
        return true;
    return false;
}

// Follows the chain of requirements, going on only through recognisers that are themselves
// pending. If A needs B, and B is pending and needs C, then waitsFor(A, C) is true. `seen` ends
// the walk when requirements form a loop.
bool GestureArena::waitsFor(GestureRecognizer& waiting, GestureRecognizer& recognizer) const
{
    std::vector<GestureRecognizer*> stack { &waiting };
    std::vector<GestureRecognizer*> seen;
    while (!stack.empty()) {
        GestureRecognizer* current = stack.back();
        stack.pop_back();
        if (std::find(seen.begin(), seen.end(), current) != seen.end())
            continue;
        seen.push_back(current);
        for (auto& other : m_participants) {
            if (other.get() == current || !mustWaitFor(*current, *other))
                continue;
            if (other.get() == &recognizer)
                return true;
            if (other->pendingState({}))
                stack.push_back(other.get());
        }
    }
    return false;
}

// One yes from either delegate is enough; without one the two exclude each other, subject to
// canPrevent and canBePreventedBy.
bool GestureArena::mayRecognizeTogether(GestureRecognizer& a, GestureRecognizer& b) const
{
    if (auto* delegate = a.delegate(); delegate && delegate->gestureRecognizerShouldRecognizeSimultaneously(a, b))
        return true;
    if (auto* delegate = b.delegate(); delegate && delegate->gestureRecognizerShouldRecognizeSimultaneously(b, a))
        return true;
    return false;
}

void GestureArena::recognizerRequestsState(GestureRecognizer& recognizer, State state)
{
    Ref<GestureRecognizer> protect = recognizer.shared_from_this();
    // Actions may request further states from inside this call. Counting the depth leaves settling
    // to the outermost request: a nested one goes from 2 to 1 and does nothing more.
    ++m_requestDepth;
    State current = recognizer.state();
    if (current == State::Possible) {
        if (state == State::Failed || state == State::Cancelled)
            fail(recognizer);
        else if (state != State::Possible)
            tryBegin(recognizer, state);
    } else if (isActive(current)) {
        // Once active, a second Began is reported as Changed, and Failed as Cancelled, because the
        // gesture has already been announced. Requests in a final state are ignored.
        if (state == State::Began || state == State::Changed) {
            recognizer.applyState({}, State::Changed);
            recognizer.sendActions({});
        } else if (state == State::Ended) {
            recognizer.applyState({}, State::Ended);
            recognizer.sendActions({});
        } else if (state == State::Cancelled || state == State::Failed) {
            recognizer.applyState({}, State::Cancelled);
            recognizer.sendActions({});
        }
    }
    finishRequest();
}

void GestureArena::finishRequest()
{
    --m_requestDepth;
    if (m_requestDepth == 0 && !m_dispatching)
        settle();
}

void GestureArena::tryBegin(GestureRecognizer& recognizer, State desired)
{
    auto& pending = recognizer.pendingState({});
    // Already waiting, so only the wanted state is updated: Began followed by Ended leaves Ended
    // to be played out when the wait is over.
    if (pending) {
        pending = desired;
        return;
    }
    auto participants = m_participants;
    for (auto& other : participants) {
        if (other.get() == &recognizer || !mustWaitFor(recognizer, *other))
            continue;
        if (other->state() == State::Possible) {
            // Requirements that loop back (delegates saying yes to every question) could never be met;
            // the later of the two goes ahead instead of both waiting for ever.
            if (other->pendingState({}) && waitsFor(*other, recognizer))
                continue;
            pending = desired;
            return;
        }
        // The required recogniser has recognised, so this one can no longer go ahead. A failed or
        // cancelled one is no obstacle.
        if (isActive(other->state()) || other->state() == State::Ended) {
            fail(recognizer);
            return;
        }
    }

    // The view and then the delegate are asked only after all requirements are met, so a
    // recogniser that is still waiting does not trigger these questions.
    if (View* view = recognizer.view(); view && !view->gestureRecognizerShouldBegin(recognizer)) {
        fail(recognizer);
        return;
    }
    if (auto* delegate = recognizer.delegate(); delegate && !delegate->gestureRecognizerShouldBegin(recognizer)) {
        fail(recognizer);
        return;
    }
    for (auto& other : participants) {
        if (other.get() == &recognizer)
            continue;
        // An earlier winner blocks this one only if no delegate allows both, the winner can
        // prevent it, and it can be prevented by the winner. An Ended one still counts while it
        // remains in the arena.
        bool recognizing = isActive(other->state()) || other->state() == State::Ended;
        if (recognizing && !mayRecognizeTogether(recognizer, *other) && other->canPrevent(recognizer)
            && recognizer.canBePreventedBy(*other)) {
            fail(recognizer);
            return;
        }
    }

    // The state is set before the others are failed: a failure may wake a waiting recogniser,
    // whose own tryBegin() must already see this one as recognised. A continuous gesture starts at
    // Began whatever was asked for.
    recognizer.applyState({}, recognizer.isDiscrete() ? State::Ended : State::Began);
    for (auto& other : participants) {
        if (other.get() == &recognizer || !isParticipant(*other))
            continue;
        if (other->state() == State::Possible && !mayRecognizeTogether(recognizer, *other)
            && recognizer.canPrevent(*other) && other->canBePreventedBy(recognizer))
            fail(*other);
        else if (other->state() == State::Possible && isFingerOfLargerGesture(*other, recognizer))
            fail(*other);
        else if (other->state() == State::Possible && other->pendingState({}) && mustWaitFor(*other, recognizer))
            fail(*other);
    }
    // Views lose their touches before the actions run.
    if (recognizer.cancelsTouchesInView())
        m_dispatcher.cancelTouchesInViews({}, recognizer);
    recognizer.sendActions({});
    // A continuous gesture that ended while it waited still reports its beginning first.
    if (!recognizer.isDiscrete() && desired == State::Ended && recognizer.state() == State::Began) {
        // The state was checked again because the action just sent may have cancelled the gesture.
        recognizer.applyState({}, State::Ended);
        recognizer.sendActions({});
    }
}

// True when `began` uses more fingers than this recogniser can ever take and they share a touch. A
// recogniser for at most one finger gives way to a two-finger gesture that includes its finger;
// one that accepts two does not.
bool GestureArena::isFingerOfLargerGesture(const GestureRecognizer& recognizer, const GestureRecognizer& began)
{
    if (began.numberOfTouches() <= recognizer.mostFingers())
        return false;
    const auto& shared = began.touches();
    return std::any_of(recognizer.touches().begin(), recognizer.touches().end(),
        [&](const Ref<Touch>& touch) { return std::find(shared.begin(), shared.end(), touch) != shared.end(); });
}

void GestureArena::fail(GestureRecognizer& recognizer)
{
    if (recognizer.state() == State::Failed)
        return;
    // The pending state is cleared and Failed set before the waiting ones are looked at, since
    // resolveWaiting() returns while a requirement is still Possible. No actions are sent for a
    // failure.
    recognizer.pendingState({}).reset();
    recognizer.applyState({}, State::Failed);
    // Recognisers waiting for this one may now go ahead.
    auto participants = m_participants;
    for (auto& waiting : participants) {
        if (waiting.get() != &recognizer && isParticipant(*waiting) && waiting->pendingState({})
            && mustWaitFor(*waiting, recognizer))
            resolveWaiting(*waiting);
    }
}

void GestureArena::resolveWaiting(GestureRecognizer& recognizer)
{
    // One requirement that is still undecided is enough to keep waiting; its own failure leads
    // back here.
    for (auto& other : m_participants) {
        if (other.get() != &recognizer && mustWaitFor(recognizer, *other) && other->state() == State::Possible)
            return;
    }
    // Pending must be empty before tryBegin(), which would otherwise only store the state again
    // and return.
    auto desired = *recognizer.pendingState({});
    recognizer.pendingState({}).reset();
    tryBegin(recognizer, desired);
}

void GestureArena::recognizerWasDetached(GestureRecognizer& recognizer)
{
    if (!isParticipant(recognizer))
        return;
    Ref<GestureRecognizer> protect = recognizer.shared_from_this();
    // Keeps requests made by the actions from settling the arena before this recogniser has been
    // removed.
    ++m_requestDepth;
    // A gesture already under way reports its cancellation; one that never began fails silently,
    // which lets those waiting for it proceed. Either way it leaves at once, even with touches
    // down.
    if (isActive(recognizer.state())) {
        recognizer.applyState({}, State::Cancelled);
        recognizer.sendActions({});
    } else if (recognizer.state() == State::Possible) {
        fail(recognizer);
    }
    remove(recognizer);
    finishRequest();
}

// The end of a touch is held while an undecided recogniser that both delays ends and cancels
// touches could still claim it.
bool GestureArena::holdsTouchEnded(const Touch& touch) const
{
    for (auto& recognizer : touch.gestureRecognizers()) {
        if (isParticipant(*recognizer) && recognizer->state() == State::Possible && recognizer->delaysTouchesEnded()
            && recognizer->cancelsTouchesInView() && recognizer->isEnabled())
            return true;
    }
    return false;
}

} // namespace ui
