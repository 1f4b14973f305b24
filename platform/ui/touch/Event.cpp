/*
 * Picks out of a touch event the touches bound to one view or seen by one gesture recogniser,
 * keeping the event's order.
 */
#include "platform/ui/touch/Event.h"

#include <algorithm>

namespace ui {

TouchSet Event::touchesForView(const View& view) const
{
    TouchSet touches;
    for (auto& touch : m_touches) {
        // An exact match: touches bound to a subview are left out.
        if (touch->view() == &view)
            touches.push_back(touch);
    }
    return touches;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer& recognizer) const
{
    TouchSet touches;
    for (auto& touch : m_touches) {
        auto& recognizers = touch->gestureRecognizers();
        if (std::any_of(recognizers.begin(), recognizers.end(), [&](auto& r) { return r.get() == &recognizer; }))
            touches.push_back(touch);
    }
    return touches;
}

} // namespace ui
