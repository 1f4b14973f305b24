#pragma once

#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/gestures/VelocityTracker.h"

namespace ui {

// Recognises two fingers moving apart or together (the platform's pinch recogniser): it begins once their
// distance changed by kHysteresis points; scale is the distance now over the distance when they went down,
// and setScale(1) makes later steps relative. It ends when fewer than two fingers remain. Continuous.
class PinchGestureRecognizer final : public GestureRecognizer {
public:
    static Ref<PinchGestureRecognizer> create(Action action = {})
    {
        return make<PinchGestureRecognizer>(std::move(action));
    }

    static constexpr double kHysteresis = 8;

    double scale() const;
    void setScale(double);
    // Scale change per second.
    double velocity() const { return m_velocity.velocity().x; }

private:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;
    double currentDistance() const;

    double m_initialDistance { 0 };
    double m_baseDistance { 0 };
    double m_lastDistance { 0 };
    VelocityTracker m_velocity;
};

} // namespace ui
