#pragma once

#include "platform/ui/gestures/TwoTouchGestureRecognizer.h"

namespace ui {

// Recognises two fingers turning (the platform's rotation recogniser): it begins once the line between them
// turned kHysteresis radians; rotation is the turn since they went down, in radians, clockwise on screen
// positive, counted past a half turn without jumping. setRotation(0) makes later steps relative. It ends when
// fewer than two fingers remain. Continuous.
class RotationGestureRecognizer final : public TwoTouchGestureRecognizer<RotationGestureRecognizer> {
public:
    static constexpr double kHysteresis = 0.05;

    double rotation() const { return m_angle - m_baseAngle; }
    void setRotation(double);

private:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void reset() override;
    double lineAngle() const;

    bool m_tracking { false };
    // The turn followed continuously since the fingers went down.
    double m_angle { 0 };
    double m_lastLineAngle { 0 };
    double m_baseAngle { 0 };
};

} // namespace ui
