#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

// A value picked along a track by dragging its thumb (the platform's slider). A touch starts tracking
// (touch-down is sent): on the thumb it grabs the thumb where it is, elsewhere on the track the thumb jumps under
// the finger; each move sets the value from the finger and sends value-changed (only at the end when not
// continuous). Setting the value from code sends nothing. Main thread only.
class Slider final : public Control {
public:
    static constexpr double kThumbSize = 28;
    static constexpr double kTrackHeight = 4;
    // The thumb can be grabbed this far outside its circle.
    static constexpr double kThumbSlop = 10;

    static Ref<Slider> create(gfx::Rect frame = {});
    explicit Slider(gfx::Rect frame = {});

    double value() const { return m_value; }
    // Clamped to the range.
    void setValue(double, bool animated = false);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double);
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double);
    void setContinuous(bool continuous) { m_continuous = continuous; }

    void setMinimumTrackTintColor(DynamicColor);
    void setMaximumTrackTintColor(DynamicColor);
    DynamicColor thumbTintColor() const { return m_thumbColor; }
    void setThumbTintColor(DynamicColor);

    // Where the thumb is drawn for the current value, in bounds space.
    gfx::Rect thumbRect() const;

    bool beginTracking(const Touch&, const Event&) override;
    bool continueTracking(const Touch&, const Event&) override;
    void endTracking(const Touch*, const Event*) override;
    gfx::Size intrinsicContentSize() const override { return { kNoIntrinsicMetric, 31 }; }
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    double valueAt(double x) const;
    void setValueFromTracking(double x);

    double m_value { 0 };
    double m_minimum { 0 };
    double m_maximum { 1 };
    // Where on the thumb the finger grabbed it, so the thumb does not jump under the finger.
    double m_grabOffset { 0 };
    bool m_continuous { true };
    bool m_changedWhileTracking { false };
    DynamicColor m_minimumTrackColor { DynamicColor::systemBlue() };
    DynamicColor m_maximumTrackColor { DynamicColor::systemGray4() };
    DynamicColor m_thumbColor { gfx::Color::white() };
};

} // namespace ui
