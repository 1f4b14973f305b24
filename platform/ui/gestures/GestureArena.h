#pragma once

#include <vector>

#include "platform/base/Ref.h"
#include "platform/ui/gestures/GestureRecognizer.h"

namespace ui {

class TouchDispatcher;

// Arbitrates between the recognisers that see the same touches, as the platform does:
// - a recogniser that wants to leave Possible first waits while a recogniser it requires to fail is still
//   possible (and fails if that one recognises), then asks its view and delegate whether it should begin;
// - it fails when another recogniser is already active and the pair may not be recognised together;
// - once it begins (or recognises), the still-possible recognisers that may not run alongside it fail, and
//   its touches are cancelled in their views when it cancels touches in view; a tap or long press following
//   one of its fingers fails too when it began with more fingers than that gesture takes;
// - recognisers in a final state are reset once their touches are gone, and possible ones left without
//   touches fail unless they wait for more (a multi-tap between taps).
// Owned by the TouchDispatcher; main thread only.
class GestureArena {
public:
    explicit GestureArena(TouchDispatcher&);
    ~GestureArena();
    GestureArena(const GestureArena&) = delete;
    GestureArena& operator=(const GestureArena&) = delete;

    void addTouch(GestureRecognizer&, Ref<Touch>);
    // Hands touches in one phase to each recogniser that still follows touches.
    void deliver(TouchPhase, const std::vector<std::pair<Ref<GestureRecognizer>, TouchSet>>&, const Event&);
    // Touches that ended or were cancelled leave every recogniser.
    void touchesFinished(const TouchSet&);
    // Fails orphaned recognisers and resets finished ones.
    void settle();
    // While the dispatcher delivers an event, settling waits until it is done.
    void setDispatching(bool dispatching) { m_dispatching = dispatching; }

    void recognizerRequestsState(GestureRecognizer&, GestureRecognizerState);
    void recognizerWasDetached(GestureRecognizer&);

    bool isParticipant(const GestureRecognizer&) const;
    // Whether the view must wait with touch-ended for this touch: a recogniser seeing it may still recognise.
    bool holdsTouchEnded(const Touch&) const;

private:
    void tryBegin(GestureRecognizer&, GestureRecognizerState desired);
    void fail(GestureRecognizer&);
    void resolveWaiting(GestureRecognizer&);
    void remove(GestureRecognizer&);
    bool mustWaitFor(GestureRecognizer&, GestureRecognizer& other) const;
    // Whether `waiting` already waits, directly or through other waiting recognisers, for `recognizer`.
    bool waitsFor(GestureRecognizer& waiting, GestureRecognizer& recognizer) const;
    bool mayRecognizeTogether(GestureRecognizer&, GestureRecognizer&) const;
    // Whether a touch `recognizer` follows is one of the more fingers than it takes that make `began`.
    static bool isFingerOfLargerGesture(const GestureRecognizer& recognizer, const GestureRecognizer& began);
    void finishRequest();

    static bool isActive(GestureRecognizerState);
    static bool isFinal(GestureRecognizerState);

    // The dispatcher owns this arena.
    TouchDispatcher& m_dispatcher;
    std::vector<Ref<GestureRecognizer>> m_participants;
    int m_requestDepth { 0 };
    bool m_dispatching { false };
};

} // namespace ui
