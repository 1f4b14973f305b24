#pragma once

#include <algorithm>

#include "platform/ui/gestures/GestureRecognizer.h"

namespace ui {

// Recognises one or more taps (the platform's tap recogniser): the required number of touch-up/down cycles,
// each following the last within kMaximumTapInterval and near where the first began. A finger that wanders
// more than the allowable movement fails it. Discrete: it goes from Possible to Ended.
class TapGestureRecognizer final : public GestureRecognizerKind<TapGestureRecognizer> {
public:
    unsigned numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(unsigned taps) { m_tapsRequired = std::max(1u, taps); }

    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kAllowableMovement = 45;

    bool isDiscrete() const override { return true; }
    // A tap does not stop a tap that needs a different number of taps: both may fire.
    bool canPrevent(const GestureRecognizer&) const override;
    bool isWaitingForMoreTouches() const override;
    size_t mostFingers() const override { return kTouchesRequired; }

private:
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;
    void reset() override;

    unsigned m_tapsRequired { 1 };
    static constexpr unsigned kTouchesRequired = 1;
    unsigned m_tapsSeen { 0 };
    size_t m_mostTouchesDown { 0 };
    gfx::Point m_firstLocation;
};

} // namespace ui
