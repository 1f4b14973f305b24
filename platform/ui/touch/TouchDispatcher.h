#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/Point.h"
#include "platform/ui/touch/Event.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

class GestureArena;
class GestureRecognizer;
class View;

// One change of one finger, as a host reports it: in window coordinates, named by an identifier that stays
// the same from touch-down to lift-off.
struct TouchInput {
    std::uint64_t identifier { 0 };
    TouchPhase phase { TouchPhase::Began };
    gfx::Point locationInWindow;
    // A finger the host makes up for a two-finger gesture of a device that has no fingers (the wheel's pinch and
    // rotation): only the recognisers that measure two touches see it. No view hears it, so it never taps.
    bool twoTouchGestureOnly { false };
};

// Delivers touches in a window (the root view) the way the platform does:
// 1. a touch that begins is hit-tested once, front to back, and bound to the hit view until it ends;
// 2. the recognisers of the hit view and its ancestors (innermost view first, each view's recognisers in the
//    order they were added) see the touch first, with arbitration between them;
// 3. then the hit view gets touchesBegan/Moved/Ended/Cancelled, unless a recogniser that recognised has
//    cancelled the touch in views; touch-ended waits while a recogniser that delays it may still recognise.
// Owned by the window (or the test) it serves; main thread only.
class TouchDispatcher {
public:
    // The window must outlive the dispatcher.
    explicit TouchDispatcher(View& window);
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Several fingers that changed at the same moment (a two-finger pinch step) come as one event.
    void dispatch(const std::vector<TouchInput>&, double timestamp);
    void touchCancelled(std::uint64_t identifier, double timestamp);
    // Cancels every touch that is down (the window lost focus).
    void cancelAllTouches(double timestamp);

    bool hasActiveTouches() const { return !m_active.empty(); }
    View& window() const { return m_window; }

    // Called by the arena.
    // A recogniser recognised: the touches it follows (and held ones it saw) are cancelled in their views.
    void cancelTouchesInViews(base::PassKey<GestureArena>, const GestureRecognizer&);
    void arenaDidChange(base::PassKey<GestureArena>);

    // Two touch-downs count as a double tap when this close in time and space.
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr double kMultiTapDistance = 45;

private:
    struct Record {
        Ref<Touch> touch;
        bool deliversToView { true };
        bool viewSawBegin { false };
        bool countsAsTap { true };
    };

    Record* find(std::uint64_t identifier);
    Record* findRecord(const Touch&);
    Ref<Touch> beginTouch(const TouchInput&, double timestamp);
    void deliverToRecognizers(const std::vector<Ref<Touch>>& changed);
    void deliverToViews(const std::vector<Ref<Touch>>& changed);
    void deliverToView(View&, TouchPhase, const TouchSet&);
    void flushHeldEnds();

    View& m_window;
    std::unique_ptr<GestureArena> m_arena;
    Event m_event;
    std::map<std::uint64_t, Record> m_active;
    // Touches that ended while a recogniser could still claim them; their view hears later.
    std::vector<Record> m_held;
    struct LastTap {
        double time { -1e9 };
        gfx::Point location;
        unsigned count { 0 };
    } m_lastTap;
};

} // namespace ui
