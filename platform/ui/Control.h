#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Touch;

// What happened to a control, as bits so one action can listen to several.
enum class ControlEvent : std::uint32_t {
    None = 0,
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x0fffu,
    AllEvents = 0xffffffffu,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b)
{
    return ControlEvent(std::uint32_t(a) | std::uint32_t(b));
}

constexpr bool hasEvent(ControlEvent set, ControlEvent event)
{
    return (std::uint32_t(set) & std::uint32_t(event)) != 0;
}

enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};

constexpr ControlState operator|(ControlState a, ControlState b)
{
    return ControlState(unsigned(a) | unsigned(b));
}

// A view that turns touches into events for target actions (the platform's control). It tracks the first
// touch that begins on it: beginTracking when it goes down (touch-down is sent), continueTracking as it moves
// (drag inside/outside, enter and exit, judged with kTouchInsideSlop around the bounds), endTracking when it
// lifts (touch-up inside or outside, exactly once) and cancelTracking when it is cancelled (touch-cancel).
// Subclasses send value-changed themselves while tracking. A disabled control swallows touches without
// events. Main thread only.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using ActionId = std::uint64_t;

    static Ref<Control> create(gfx::Rect frame = {});
    explicit Control(gfx::Rect frame = {});

    // How far outside the bounds a dragging touch still counts as inside.
    static constexpr double kTouchInsideSlop = 70;

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);
    ControlState state() const;
    bool isTracking() const { return m_tracking; }

    // `target` identifies the receiver for removeTarget; actions run in the order added.
    ActionId addTarget(const void* target, Action, ControlEvent);
    ActionId addAction(Action action, ControlEvent events) { return addTarget(nullptr, std::move(action), events); }
    // Stops `target` (every target when null) from hearing the events.
    void removeTarget(const void* target, ControlEvent = ControlEvent::AllEvents);
    void removeAction(ActionId);
    // Runs the actions registered for any of the events.
    void sendActions(ControlEvent);
    // Whether any action is registered for any of the events.
    bool hasActions(ControlEvent) const;

    virtual bool beginTracking(const Touch&, const Event&);
    virtual bool continueTracking(const Touch&, const Event&);
    virtual void endTracking(const Touch*, const Event*);
    virtual void cancelTracking(const Event*);
    // Whether a lift sends touch-up-inside rather than touch-up-outside: when it is within kTouchInsideSlop of the
    // bounds. `endsTracking` is true when the touch had begun tracking and kept it to the end.
    virtual bool isTouchUpInside(const Touch&, bool endsTracking) const;

    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

private:
    struct Entry {
        ActionId id;
        const void* target;
        Action action;
        ControlEvent events;
    };

    const Ref<Touch>* trackedTouchIn(const TouchSet&) const;
    bool isInsideWithSlop(gfx::Point) const;
    void stopTracking();

    std::vector<Entry> m_actions;
    ActionId m_nextActionId { 1 };
    Ref<Touch> m_trackedTouch;
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
    bool m_touchInside { false };
};

} // namespace ui
