/*
 * Turns raw touch input into Touch objects and delivers them to gesture recognisers through the
 * GestureArena, then to the views they hit. A dispatch updates the active touches, publishes them
 * in the shared m_event, lets the arena settle and calls the views last, so a recogniser can still
 * take a touch away from its view. An end that the arena holds back waits in m_held, as a copy of
 * its record, until the arena changes or a recogniser cancels it. m_active keeps a touch by
 * identifier from its beginning until its end or cancellation has been handed out.
 */
#include "platform/ui/touch/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureArena.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"

namespace ui {

namespace {

    // The order of delivery within one step: new touches, then moves, then ends, then
    // cancellations. Stationary has no place here because deliveryPhase turns it into Moved.
    constexpr TouchPhase kPhaseOrder[]
        = { TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled };

    TouchPhase deliveryPhase(TouchPhase phase)
    {
        return phase == TouchPhase::Stationary ? TouchPhase::Moved : phase;
    }

    bool isFinished(TouchPhase phase)
    {
        return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    }

    // Touches grouped by the view they belong to, in the order the views first appear.
    using ViewBatches = std::vector<std::pair<View*, TouchSet>>;

    void addToViewBatch(ViewBatches& batches, const Ref<Touch>& touch)
    {
        // A view gets one call per phase with all its touches: touches on A, B and A again make
        // two batches, A with two touches and B with one.
        View* view = touch->view();
        auto it = std::find_if(batches.begin(), batches.end(), [&](auto& batch) { return batch.first == view; });
        if (it == batches.end())
            batches.push_back({ view, { touch } });
        else
            it->second.push_back(touch);
    }

} // namespace

TouchDispatcher::TouchDispatcher(View& window)
    : m_window(window)
    , m_arena(std::make_unique<GestureArena>(*this))
{
}

// Defined here, where GestureArena is a complete type, as destroying m_arena requires.
TouchDispatcher::~TouchDispatcher() = default;

TouchDispatcher::Record* TouchDispatcher::find(std::uint64_t identifier)
{
    auto it = m_active.find(identifier);
    return it == m_active.end() ? nullptr : &it->second;
}

// Searches the held ends too, as they outlive their entry in m_active. It compares the touch
// itself, since an identifier may belong to a newer touch by then.
TouchDispatcher::Record* TouchDispatcher::findRecord(const Touch& touch)
{
    for (auto& [identifier, record] : m_active) {
        if (record.touch.get() == &touch)
            return &record;
    }
    for (auto& record : m_held) {
        if (record.touch.get() == &touch)
            return &record;
    }
    return nullptr;
}

void TouchDispatcher::touchCancelled(std::uint64_t identifier, double timestamp)
{
    auto* record = find(identifier);
    if (!record)
        return;
    dispatch({ { identifier, TouchPhase::Cancelled, record->touch->locationInWindow() } }, timestamp);
}

void TouchDispatcher::cancelAllTouches(double timestamp)
{
    // Collected first, because dispatch erases the finished touches from m_active.
    std::vector<TouchInput> inputs;
    for (auto& [identifier, record] : m_active)
        inputs.push_back({ identifier, TouchPhase::Cancelled, record.touch->locationInWindow() });
    if (!inputs.empty())
        dispatch(inputs, timestamp);
}

Ref<Touch> TouchDispatcher::beginTouch(const TouchInput& input, double timestamp)
{
    // Hit testing happens once per touch: views may act on it.
    View* hit = m_window.hitTest(m_window.convertPointFromView(input.locationInWindow, nullptr), &m_event);
    // Without a hit no record is made, so later input with this identifier is ignored by dispatch.
    if (!hit)
        return nullptr;

    unsigned tapCount = 1;
    gfx::Point fromLast = input.locationInWindow - m_lastTap.location;
    // Time runs from the end of the last counted tap to this touch-down, and both limits must
    // hold. A near touch soon after a tap with count 2 gets 3; any other starts again at 1.
    if (timestamp - m_lastTap.time <= kMultiTapInterval && std::hypot(fromLast.x, fromLast.y) <= kMultiTapDistance)
        tapCount = m_lastTap.count + 1;

    auto touch = base::makeRef<Touch>(base::PassKey<TouchDispatcher>(), input.identifier, input.locationInWindow,
        timestamp, tapCount, hit->shared_from_this(), m_window);

    std::vector<Ref<GestureRecognizer>> recognizers;
    // Collected from the hit view outwards, so recognisers on inner views come before those on
    // their ancestors.
    for (View* view = hit; view; view = view->superview()) {
        for (auto& recognizer : view->gestureRecognizers()) {
            if (!recognizer->isEnabled() || (input.twoTouchGestureOnly && !recognizer->measuresTwoTouches()))
                continue;
            // Asked for this touch alone: a refusal leaves the recogniser free to receive others.
            if (auto* delegate = recognizer->delegate();
                delegate && !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))
                continue;
            recognizers.push_back(recognizer);
        }
    }
    touch->setGestureRecognizers({}, recognizers);
    for (auto& recognizer : recognizers)
        m_arena->addTouch(*recognizer, touch);

    Record record { touch };
    // Input meant for two-touch gestures reaches neither the views nor the tap count.
    record.deliversToView = !input.twoTouchGestureOnly;
    record.countsAsTap = !input.twoTouchGestureOnly;
    // A view that takes one touch at a time ignores a second one while the first is down.
    if (!hit->isMultipleTouchEnabled()) {
        for (auto& [identifier, other] : m_active) {
            // Settled once, at touch-down: the second touch stays hidden from the view even after
            // the first lifts, while its recognisers still receive it.
            if (other.touch->view() == hit && other.deliversToView)
                record.deliversToView = false;
        }
    }
    m_active.emplace(input.identifier, std::move(record));
    return touch;
}

void TouchDispatcher::dispatch(const std::vector<TouchInput>& inputs, double timestamp)
{
    // Handlers called during the dispatch may release the window.
    Ref<View> protectWindow = m_window.shared_from_this();
    std::vector<Ref<Touch>> changed;
    for (auto& input : inputs) {
        if (input.phase == TouchPhase::Began) {
            // A second beginning for an identifier that is still active is dropped, so the first
            // touch keeps its record.
            if (find(input.identifier))
                continue;
            if (auto touch = beginTouch(input, timestamp))
                changed.push_back(touch);
            continue;
        }
        auto* record = find(input.identifier);
        if (!record)
            continue;
        // A cancelled touch stays at its last known place, whatever the input carries.
        gfx::Point location
            = input.phase == TouchPhase::Cancelled ? record->touch->locationInWindow() : input.locationInWindow;
        record->touch->update({}, input.phase, location, timestamp);
        changed.push_back(record->touch);
    }
    if (changed.empty())
        return;

    TouchSet all;
    for (auto& [identifier, record] : m_active) {
        // Touches without input in this step are still part of the event, with the new time and no
        // movement.
        if (std::find(changed.begin(), changed.end(), record.touch) == changed.end())
            record.touch->update({}, TouchPhase::Stationary, record.touch->locationInWindow(), timestamp);
        all.push_back(record.touch);
    }
    // Set before any delivery, since recognisers and views are all handed this one event.
    m_event.set({}, timestamp, all);

    m_arena->setDispatching(true);
    deliverToRecognizers(changed);
    TouchSet finished;
    for (auto& touch : changed) {
        if (isFinished(touch->phase()))
            finished.push_back(touch);
    }
    m_arena->touchesFinished(finished);
    m_arena->setDispatching(false);
    // Settles after the recognisers have had this step's touches and the finished ones are
    // reported, but before the views hear anything.
    m_arena->settle();

    // A touch that a recogniser has taken from its view by now has deliversToView cleared, and is
    // skipped.
    deliverToViews(changed);

    for (auto& touch : finished) {
        auto* record = find(touch->identifier());
        // Looked up again, as a handler may have changed the active touches. Cancelled touches and
        // two-touch input leave the last tap as it was.
        if (touch->phase() == TouchPhase::Ended && record && record->countsAsTap)
            m_lastTap = { timestamp, touch->locationInWindow(), touch->tapCount() };
        // Erased last, because deliverToViews finds its records by identifier.
        m_active.erase(touch->identifier());
    }
}

void TouchDispatcher::deliverToRecognizers(const std::vector<Ref<Touch>>& changed)
{
    for (TouchPhase phase : kPhaseOrder) {
        // Grouped by recogniser, so two fingers moving in the same step arrive as one batch of
        // two, not as two moves.
        std::vector<std::pair<Ref<GestureRecognizer>, TouchSet>> batches;
        for (auto& touch : changed) {
            if (deliveryPhase(touch->phase()) != phase)
                continue;
            for (auto& recognizer : touch->gestureRecognizers()) {
                auto it = std::find_if(
                    batches.begin(), batches.end(), [&](auto& batch) { return batch.first == recognizer; });
                if (it == batches.end())
                    batches.push_back({ recognizer, { touch } });
                else
                    it->second.push_back(touch);
            }
        }
        if (!batches.empty())
            m_arena->deliver(phase, batches, m_event);
    }
}

void TouchDispatcher::deliverToViews(const std::vector<Ref<Touch>>& changed)
{
    for (TouchPhase phase : kPhaseOrder) {
        ViewBatches batches;
        for (auto& touch : changed) {
            if (deliveryPhase(touch->phase()) != phase)
                continue;
            auto* record = find(touch->identifier());
            if (!record || !record->deliversToView)
                continue;
            if (phase == TouchPhase::Began) {
                // From here on the view is owed an end or a cancellation. A view that never saw
                // the beginning gets no later phase either.
                record->viewSawBegin = true;
            } else if (!record->viewSawBegin) {
                continue;
            } else if (phase == TouchPhase::Ended && m_arena->holdsTouchEnded(*touch)) {
                // A copy, because the original leaves m_active at the end of this dispatch.
                // flushHeldEnds delivers it or drops it.
                m_held.push_back(*record);
                continue;
            }
            addToViewBatch(batches, touch);
        }
        for (auto& [view, touches] : batches)
            deliverToView(*view, phase, touches);
    }
}

void TouchDispatcher::deliverToView(View& view, TouchPhase phase, const TouchSet& touches)
{
    switch (phase) {
    case TouchPhase::Began:
        view.touchesBegan(touches, m_event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        view.touchesMoved(touches, m_event);
        break;
    case TouchPhase::Ended:
        view.touchesEnded(touches, m_event);
        break;
    case TouchPhase::Cancelled:
        view.touchesCancelled(touches, m_event);
        break;
    }
}

void TouchDispatcher::cancelTouchesInViews(base::PassKey<GestureArena>, const GestureRecognizer& recognizer)
{
    // Starts with the touches the recogniser has now and adds held ends it once received, which
    // can still be kept from their view.
    TouchSet touches = recognizer.touches();
    for (auto& record : m_held) {
        auto& recognizers = record.touch->gestureRecognizers();
        if (std::any_of(recognizers.begin(), recognizers.end(), [&](auto& r) { return r.get() == &recognizer; }))
            touches.push_back(record.touch);
    }
    ViewBatches batches;
    for (auto& touch : touches) {
        auto* record = findRecord(*touch);
        if (!record || !record->deliversToView)
            continue;
        // Stops all later delivery to the view, and also makes a touch listed twice count once.
        record->deliversToView = false;
        // A view that never heard of the touch needs no cancellation.
        if (!record->viewSawBegin)
            continue;
        addToViewBatch(batches, touch);
    }
    for (auto& [view, cancelled] : batches) {
        // The handler may remove the view and drop its last owner.
        Ref<View> protect = view->shared_from_this();
        view->touchesCancelled(cancelled, m_event);
    }
}

void TouchDispatcher::arenaDidChange(base::PassKey<GestureArena>)
{
    flushHeldEnds();
}

void TouchDispatcher::flushHeldEnds()
{
    // A held end is dropped if its view was cancelled, kept while the arena still holds it, and
    // otherwise moved here. Views are called only after m_held is up to date, since their handlers
    // may lead back into this class.
    std::vector<Record> ready;
    std::erase_if(m_held, [&](Record& record) {
        if (!record.deliversToView)
            return true;
        if (m_arena->holdsTouchEnded(*record.touch))
            return false;
        ready.push_back(record);
        return true;
    });
    for (auto& record : ready)
        deliverToView(*record.touch->view(), TouchPhase::Ended, { record.touch });
}

} // namespace ui
