/*
 * Keeps a touch's positions in window coordinates and converts them on request, so an answer fits
 * where the view is at that moment.
 */
#include "platform/ui/touch/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizer.h"

namespace ui {

// All three positions start equal, so a new touch shows no movement.
Touch::Touch(base::PassKey<TouchDispatcher>, std::uint64_t identifier, gfx::Point locationInWindow, double timestamp,
    unsigned tapCount, Ref<View> view, View& window)
    : m_identifier(identifier)
    , m_timestamp(timestamp)
    , m_tapCount(tapCount)
    , m_location(locationInWindow)
    , m_previousLocation(locationInWindow)
    , m_initialLocation(locationInWindow)
    , m_view(std::move(view))
    , m_window(&window)
{
}

gfx::Point Touch::toView(gfx::Point point, const View* view) const
{
    if (!view || view == m_window)
        return point;
    return view->convertPointFromView(point, m_window);
}

gfx::Point Touch::location(const View* view) const
{
    return toView(m_location, view);
}

gfx::Point Touch::previousLocation(const View* view) const
{
    return toView(m_previousLocation, view);
}

void Touch::update(base::PassKey<TouchDispatcher>, TouchPhase phase, gfx::Point locationInWindow, double timestamp)
{
    m_phase = phase;
    // Saved before it is overwritten. After a move from (10, 10) to (14, 10), a stationary update
    // passes (14, 10) again, so both positions match and no movement is left.
    m_previousLocation = m_location;
    m_location = locationInWindow;
    m_timestamp = timestamp;
}

void Touch::setGestureRecognizers(base::PassKey<TouchDispatcher>, std::vector<Ref<GestureRecognizer>> recognizers)
{
    m_gestureRecognizers = std::move(recognizers);
}

} // namespace ui
