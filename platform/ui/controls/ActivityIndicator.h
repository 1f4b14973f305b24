#pragma once

#include "platform/ui/View.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

class Layer;

enum class ActivityIndicatorStyle {
    Medium,
    Large,
};

// A spinning wheel of spokes that says work is going on (the platform's activity indicator view). The spin
// is a repeating layer animation, so it costs nothing while stopped; a stopped indicator hides itself
// unless told not to. Main thread only.
class ActivityIndicator final : public View {
public:
    static constexpr double kSpokes = 8;
    // One turn of the spin.
    static constexpr double kPeriod = 1;

    static Ref<ActivityIndicator> create(ActivityIndicatorStyle = ActivityIndicatorStyle::Medium);
    explicit ActivityIndicator(ActivityIndicatorStyle = ActivityIndicatorStyle::Medium);

    ActivityIndicatorStyle style() const { return m_style; }
    void setStyle(ActivityIndicatorStyle);
    DynamicColor color() const { return m_color; }
    void setColor(DynamicColor);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    void setHidesWhenStopped(bool);

    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override { return intrinsicContentSize(); }
    void layoutSubviews() override;

private:
    double side() const;

    Ref<Layer> m_spokes;
    ActivityIndicatorStyle m_style;
    DynamicColor m_color { DynamicColor::systemGray() };
    bool m_animating { false };
    bool m_hidesWhenStopped { true };
};

} // namespace ui
