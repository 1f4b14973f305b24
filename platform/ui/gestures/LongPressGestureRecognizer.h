#pragma once

#include <algorithm>

#include "platform/ui/gestures/GestureRecognizer.h"

namespace ui {

// Recognises fingers held still (the platform's long-press recogniser): it begins once the required touches
// have been down for the minimum duration without moving more than the allowable movement, reports changes
// while they move and ends when they lift. Continuous.
class LongPressGestureRecognizer final : public GestureRecognizerKind<LongPressGestureRecognizer> {
public:
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = std::max(0.0, seconds); }
    size_t mostFingers() const override { return kTouchesRequired; }

private:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;

    double m_minimumPressDuration { 0.5 };
    double m_allowableMovement { 10 };
    static constexpr unsigned kTouchesRequired = 1;
};

} // namespace ui
