/*
 * Follows one touch at a time and turns its progress into event bits that run the matching
 * registered actions. The touch handlers update the tracking state and highlight, call the
 * overridable tracking hooks, and finish with sendActions. m_trackedTouch says which touch is
 * followed, while m_tracking says whether the hooks still want it, so events continue after a hook
 * declines. Handlers hold a reference to the control because actions may release it, which
 * requires the control to be owned through a Ref.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/touch/Event.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

Ref<Control> Control::create(gfx::Rect frame)
{
    return base::makeRef<Control>(frame);
}

Control::Control(gfx::Rect frame)
    : View(frame)
{
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled && m_tracking) {
        // No touch event caused this cancellation, so the hook receives null and overrides must
        // accept that.
        cancelTracking(nullptr);
        stopTracking();
    }
}

void Control::setSelected(bool selected)
{
    m_selected = selected;
}

void Control::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
}

ControlState Control::state() const
{
    unsigned bits = 0;
    if (m_highlighted)
        bits |= unsigned(ControlState::Highlighted);
    if (!m_enabled)
        bits |= unsigned(ControlState::Disabled);
    if (m_selected)
        bits |= unsigned(ControlState::Selected);
    return ControlState(bits);
}

Control::ActionId Control::addTarget(const void* target, Action action, ControlEvent events)
{
    ActionId id = m_nextActionId++;
    m_actions.push_back({ id, target, std::move(action), events });
    return id;
}

// Clears only the given bits, so an entry for TouchDown and TouchUpInside that loses TouchDown
// still hears TouchUpInside. Entries left with no bits are dropped.
void Control::removeTarget(const void* target, ControlEvent events)
{
    for (auto& entry : m_actions) {
        if (!target || entry.target == target)
            entry.events = ControlEvent(std::uint32_t(entry.events) & ~std::uint32_t(events));
    }
    std::erase_if(m_actions, [](const Entry& entry) { return entry.events == ControlEvent::None; });
}

void Control::removeAction(ActionId id)
{
    std::erase_if(m_actions, [&](const Entry& entry) { return entry.id == id; });
}

// An entry runs once per call even when several of its bits match. Since the loop walks a copy, an
// action removed by an earlier one still runs this time, and one just added waits for the next
// call.
void Control::sendActions(ControlEvent events)
{
    Ref<View> protect = shared_from_this();
    // A copy: actions may add or remove others.
    auto actions = m_actions;
    for (auto& entry : actions) {
        if (hasEvent(entry.events, events))
            entry.action(*this);
    }
}

bool Control::hasActions(ControlEvent events) const
{
    return std::any_of(
        m_actions.begin(), m_actions.end(), [events](const Entry& entry) { return hasEvent(entry.events, events); });
}

bool Control::beginTracking(const Touch&, const Event&)
{
    return true;
}

bool Control::continueTracking(const Touch&, const Event&)
{
    return true;
}

void Control::endTracking(const Touch*, const Event*)
{
}

void Control::cancelTracking(const Event*)
{
}

bool Control::isTouchUpInside(const Touch& touch, bool) const
{
    return isInsideWithSlop(touch.location(this));
}

const Ref<Touch>* Control::trackedTouchIn(const TouchSet& touches) const
{
    auto it = std::find(touches.begin(), touches.end(), m_trackedTouch);
    // The null check keeps an empty m_trackedTouch from matching a null entry. The result points
    // into the caller's set.
    return it == touches.end() || !m_trackedTouch ? nullptr : &*it;
}

bool Control::isInsideWithSlop(gfx::Point point) const
{
    // Negative insets grow the rectangle: bounds of 100x40 at the origin accept x from -70 to 170
    // and y from -70 to 110.
    return bounds().insetBy(-kTouchInsideSlop, -kTouchInsideSlop).contains(point);
}

// Leaves the highlight alone; the lift and cancel handlers clear it themselves.
void Control::stopTracking()
{
    m_tracking = false;
    m_trackedTouch = nullptr;
    m_touchInside = false;
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    // A second finger is ignored while one touch is followed.
    if (!m_enabled || m_trackedTouch || touches.empty())
        return;
    Ref<View> protect = shared_from_this();
    m_trackedTouch = touches.front();
    m_touchInside = true;
    // Returning false only silences the later hooks; the touch stays followed and its events are
    // still sent.
    m_tracking = beginTracking(*m_trackedTouch, event);
    setHighlighted(true);
    ControlEvent events = ControlEvent::TouchDown;
    if (m_trackedTouch->tapCount() > 1)
        events = events | ControlEvent::TouchDownRepeat;
    sendActions(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    auto* tracked = trackedTouchIn(touches);
    if (!tracked)
        return;
    Ref<View> protect = shared_from_this();
    // Keeps the touch alive even if a hook or action clears m_trackedTouch.
    Ref<Touch> touch = *tracked;
    bool inside = isInsideWithSlop(touch->location(this));
    // Once continueTracking returns false it is not asked again for this touch, and endTracking is
    // skipped.
    if (m_tracking)
        m_tracking = continueTracking(*touch, event);
    setHighlighted(inside);
    ControlEvent events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Crossing the edge adds a bit to the drag event rather than sending a second one: leaving
    // sends TouchDragOutside and TouchDragExit together.
    if (inside != m_touchInside)
        events = events | (inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
    m_touchInside = inside;
    sendActions(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto* tracked = trackedTouchIn(touches);
    if (!tracked)
        return;
    Ref<View> protect = shared_from_this();
    Ref<Touch> touch = *tracked;
    // Read before stopTracking clears it. The state is reset before the hook and actions run, so
    // they see isTracking() as false and can disable the control without a second cancellation.
    bool wasTracking = m_tracking;
    bool inside = isTouchUpInside(*touch, wasTracking);
    stopTracking();
    setHighlighted(false);
    if (wasTracking)
        endTracking(touch.get(), &event);
    sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (!trackedTouchIn(touches))
        return;
    Ref<View> protect = shared_from_this();
    bool wasTracking = m_tracking;
    stopTracking();
    setHighlighted(false);
    if (wasTracking)
        cancelTracking(&event);
    sendActions(ControlEvent::TouchCancel);
}

} // namespace ui
