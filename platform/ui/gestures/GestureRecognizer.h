#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Point.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

class Event;
class GestureArena;
class GestureRecognizerDelegate;
class View;

// The platform's recogniser states. Discrete gestures (taps) go from Possible straight to Ended (recognised)
// or Failed; continuous ones go Began, Changed..., then Ended or Cancelled. A recogniser in a final state is
// reset to Possible once its touches are gone.
enum class GestureRecognizerState {
    Possible,
    Began,
    Changed,
    Ended,
    Cancelled,
    Failed,
};

const char* toString(GestureRecognizerState);

// Turns touches into a gesture (the platform's gesture recogniser). Attached to a view, it sees the touches
// that begin on that view or its subviews before the views do. Its transitions are arbitrated with the other
// recognisers seeing the same touches (delegate questions, failure requirements, simultaneous recognition)
// and reported to its targets. A recognition cancels the view's touches unless cancelsTouchesInView is off.
// Targets are plain callbacks, so a handler works with a recogniser attached to any view. Owned by its view
// (and by the touches it sees); main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    using ActionId = std::uint64_t;

    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    GestureRecognizerState state() const { return m_state; }
    View* view() const { return m_view; }
    void setView(base::PassKey<View>, View*);

    // Called on every reported transition, in the order added.
    ActionId addTarget(Action);
    // `target` identifies the receiver, so removeTarget(target) can drop all of its actions.
    ActionId addTarget(const void* target, Action);
    void removeTarget(ActionId);
    void removeTarget(const void* target);

    // A disabled recogniser sees no touches; disabling an active one cancels it.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    // Holds back touch-ended for the view while this recogniser may still recognise.
    bool delaysTouchesEnded() const { return m_delaysTouchesEnded; }

    // Must outlive the recogniser or clear itself first.
    GestureRecognizerDelegate* delegate() const { return m_delegate; }
    void setDelegate(GestureRecognizerDelegate* delegate) { m_delegate = delegate; }

    // This recogniser waits for `other` to fail before it begins, and fails if `other` recognises.
    void requireToFail(GestureRecognizer& other);
    bool requiresFailureOf(const GestureRecognizer&) const;

    // The touches it is following and where they are: the centroid, in a view's bounds space (a null view is
    // the window). After the touches are gone, where they last were.
    const TouchSet& touches() const { return m_touches; }
    size_t numberOfTouches() const { return m_touches.size(); }
    gfx::Point location(const View*) const;

    // Kind-specific rules for arbitration.
    virtual bool isDiscrete() const { return false; }
    virtual bool canPrevent(const GestureRecognizer&) const { return true; }
    virtual bool canBePreventedBy(const GestureRecognizer&) const { return true; }
    // The most fingers the gesture is made of, for gestures of a finger held still (a tap, a long press): a
    // finger that turns out to be one of more fingers of a gesture that began is not such a gesture, even where
    // the two may be recognised together. Others take any number.
    virtual size_t mostFingers() const { return std::numeric_limits<size_t>::max(); }
    // Follows a measure of two touches (pinch, rotation), so it takes the made-up fingers of a wheel gesture.
    virtual bool measuresTwoTouches() const { return false; }

    // Touch delivery, called by the dispatcher with this recogniser's touches in that phase.
    void receiveTouches(base::PassKey<GestureArena>, TouchPhase, const TouchSet&, const Event&);
    void addTouch(base::PassKey<GestureArena>, Ref<Touch>);
    void removeTouch(base::PassKey<GestureArena>, const Touch&);
    // The arena applies transitions and resets.
    void applyState(base::PassKey<GestureArena>, GestureRecognizerState);
    void performReset(base::PassKey<GestureArena>);
    void sendActions(base::PassKey<GestureArena>);
    GestureArena* arena() const { return m_arena; }
    void setArena(base::PassKey<GestureArena>, GestureArena* arena) { m_arena = arena; }
    std::optional<GestureRecognizerState>& pendingState(base::PassKey<GestureArena>) { return m_pendingState; }
    // Still expecting touches although none is down (between the taps of a multi-tap).
    virtual bool isWaitingForMoreTouches() const { return false; }

protected:
    GestureRecognizer();

    // What subclasses implement, seeing only their own touches.
    virtual void touchesBegan(const TouchSet&, const Event&) { }
    virtual void touchesMoved(const TouchSet&, const Event&) { }
    virtual void touchesEnded(const TouchSet&, const Event&) { }
    // By default a cancelled touch fails a gesture that has not begun and cancels one in progress.
    virtual void touchesCancelled(const TouchSet&, const Event&);
    // Back to the initial state after a gesture; subclasses clear what they measured.
    virtual void reset() { }

    // One pending wait per recogniser (a long press's hold, the gap between taps): `fired` runs on the main
    // loop unless cancelled first. Starting one replaces the last; a cancelled touch, a reset and the
    // recogniser's end cancel it.
    void startTimer(double seconds, std::function<void()> fired);
    void cancelTimer();

    // Asks for a transition; arbitration may turn it into a wait or a failure.
    void setState(GestureRecognizerState);
    // The touches still down after the ones ending in this call are taken away.
    TouchSet remainingTouches(const TouchSet& ending) const;
    // The state steps of the two-finger gestures (pinch, rotation): a move begins the gesture once it went
    // past its threshold and changes it afterwards; it ends when fewer than two fingers remain and fails if
    // all lift before it began.
    void twoTouchGestureMoved(bool pastThreshold);
    void twoTouchGestureEnded(const TouchSet& ending);
    static gfx::Point centroid(const TouchSet&);
    // The vector from window space into a view's bounds space (a null view is the window).
    static gfx::Point vectorInView(gfx::Point vectorInWindow, const View*);
    static gfx::Point vectorInWindow(gfx::Point vectorInView, const View*);

private:
    struct Target {
        ActionId id;
        const void* target;
        Action action;
    };

    GestureRecognizerState m_state { GestureRecognizerState::Possible };
    // The view owns this recogniser and clears the link before it lets go.
    View* m_view { nullptr };
    // Set while the recogniser takes part in a dispatcher's arbitration; the arena clears it.
    GestureArena* m_arena { nullptr };
    GestureRecognizerDelegate* m_delegate { nullptr };
    std::vector<Target> m_targets;
    ActionId m_nextActionId { 1 };
    std::vector<WeakRef<GestureRecognizer>> m_requiredToFail;
    TouchSet m_touches;
    gfx::Point m_lastLocationInWindow;
    std::optional<GestureRecognizerState> m_pendingState;
    base::TimerId m_timer { 0 };
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    bool m_delaysTouchesEnded { true };
};

// The base of each kind of recogniser: Kind::create(action) makes one whose first target is `action` (none
// when empty).
template<typename Kind> class GestureRecognizerKind : public GestureRecognizer {
public:
    static Ref<Kind> create(Action action = {})
    {
        auto recognizer = base::makeRef<Kind>();
        if (action)
            recognizer->addTarget(std::move(action));
        return recognizer;
    }
};

} // namespace ui
