#pragma once

#include "platform/ui/gestures/TwoTouchGestureRecognizer.h"

namespace ui {

// Recognises two fingers moving apart or together (the platform's pinch recogniser): it begins once their
// distance changed by kHysteresis points; scale is the distance now over the distance when they went down,
// and setScale(1) makes later steps relative. It ends when fewer than two fingers remain. Continuous.
class PinchGestureRecognizer final : public TwoTouchGestureRecognizer<PinchGestureRecognizer> {
public:
    static constexpr double kHysteresis = 8;

    double scale() const;
    void setScale(double);

private:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void reset() override;
    double currentDistance() const;

    double m_initialDistance { 0 };
    double m_baseDistance { 0 };
    double m_lastDistance { 0 };
};

} // namespace ui
