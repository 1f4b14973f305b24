#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Point.h"

namespace ui {

class GestureRecognizer;
class TouchDispatcher;
class View;

enum class TouchPhase {
    Began,
    Moved,
    Stationary,
    Ended,
    Cancelled,
};

// One finger (or the mouse) on the screen from touch-down to lift-off (the platform's touch). It is bound to
// the view hit when it began until it ends, wherever it moves, and lists the recognisers that see it.
// Created and updated by the TouchDispatcher. Main thread only.
class Touch {
public:
    Touch(base::PassKey<TouchDispatcher>, std::uint64_t identifier, gfx::Point locationInWindow, double timestamp,
        unsigned tapCount, Ref<View> view, View& window);

    std::uint64_t identifier() const { return m_identifier; }
    TouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    // 1 for a single tap; 2 when it began shortly after and close to the previous touch, and so on.
    unsigned tapCount() const { return m_tapCount; }
    View* view() const { return m_view.get(); }
    View* window() const { return m_window; }

    gfx::Point locationInWindow() const { return m_location; }
    gfx::Point initialLocationInWindow() const { return m_initialLocation; }
    // In a view's bounds space; a null view means the window.
    gfx::Point location(const View*) const;
    gfx::Point previousLocation(const View*) const;

    const std::vector<Ref<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    void update(base::PassKey<TouchDispatcher>, TouchPhase, gfx::Point locationInWindow, double timestamp);
    void setGestureRecognizers(base::PassKey<TouchDispatcher>, std::vector<Ref<GestureRecognizer>>);

private:
    gfx::Point toView(gfx::Point, const View*) const;

    std::uint64_t m_identifier;
    TouchPhase m_phase { TouchPhase::Began };
    double m_timestamp;
    unsigned m_tapCount;
    gfx::Point m_location;
    gfx::Point m_previousLocation;
    gfx::Point m_initialLocation;
    // Keeps the hit view alive while the touch lasts.
    Ref<View> m_view;
    // The dispatcher's window outlives every touch it makes.
    View* m_window;
    std::vector<Ref<GestureRecognizer>> m_gestureRecognizers;
};

using TouchSet = std::vector<Ref<Touch>>;

} // namespace ui
