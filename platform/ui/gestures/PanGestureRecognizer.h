#pragma once

#include <limits>

#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/gestures/VelocityTracker.h"

namespace ui {

// Recognises a dragging finger (the platform's pan recogniser): it begins once the centroid of the touches has
// moved kHysteresis points, then reports changes until the touches lift (Ended) or are cancelled. The
// translation counts from where the touches went down, so a handler that adds it to a start value taken at
// Began follows the finger exactly. Continuous.
class PanGestureRecognizer final : public GestureRecognizerKind<PanGestureRecognizer> {
public:
    static constexpr double kHysteresis = 10;

    void setMinimumNumberOfTouches(unsigned touches) { m_minimumTouches = std::max(1u, touches); }
    void setMaximumNumberOfTouches(unsigned touches) { m_maximumTouches = touches; }

    // In a view's coordinate space (a null view is the window).
    gfx::Point translation(const View*) const;
    // Makes the current translation read `translation` (zero to measure further steps only).
    void setTranslation(gfx::Point, const View*);
    // Points per second in the view's space.
    gfx::Point velocity(const View*) const;

private:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;
    // Keeps the translation continuous when fingers join or leave.
    void rebase(gfx::Point oldCentroid, gfx::Point newCentroid);

    unsigned m_minimumTouches { 1 };
    unsigned m_maximumTouches { std::numeric_limits<unsigned>::max() };
    gfx::Point m_origin;
    gfx::Point m_centroid;
    bool m_hasOrigin { false };
    VelocityTracker m_velocity;
};

} // namespace ui
