#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/window/DynamicColor.h"

namespace kit {

class RangeSlider;

// What a range slider tells its delegate while the user drags a handle. Setting values from code tells
// nothing.
class RangeSliderDelegate {
public:
    virtual ~RangeSliderDelegate() = default;
    virtual void rangeSliderDidChange(RangeSlider&, double /*selectedMinimum*/, double /*selectedMaximum*/) { }
    virtual void rangeSliderDidStartTouches(RangeSlider&) { }
    virtual void rangeSliderDidEndTouches(RangeSlider&) { }
};

// A track between a minimum and a maximum with a lower and an upper handle (the value slider of the tool
// panels). Hiding the lower handle makes it a one-value slider whose value is the selected maximum, which is
// how every panel uses it. A touch on a handle grabs it where it is; a touch elsewhere on the track moves the
// nearer handle under the finger. Dragging a handle reports each change to the delegate (and sends value-changed);
// with stepping on, values snap to multiples of the step from the minimum. Values set from code are read
// back clamped into [minimum, maximum] (lower never above upper) whatever order the settings came in, so a
// panel may set the selected value before the bounds. Main thread only.
class RangeSlider final : public ui::Control {
public:
    static constexpr double kDefaultHandleDiameter = 16;
    static constexpr double kTrackHeight = 2;
    // A handle can be grabbed this far outside its circle.
    static constexpr double kHandleSlop = 14;

    static Ref<RangeSlider> create(gfx::Rect frame = {});
    explicit RangeSlider(gfx::Rect frame = {});

    // Must outlive the slider or clear itself first.
    RangeSliderDelegate* delegate() const { return m_delegate; }
    void setDelegate(RangeSliderDelegate* delegate) { m_delegate = delegate; }

    double minValue() const { return m_minValue; }
    void setMinValue(double);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double);
    double selectedMinimum() const;
    void setSelectedMinimum(double);
    double selectedMaximum() const;
    void setSelectedMaximum(double);

    void setLeftHandleHidden(bool);
    void setEnableStep(bool);
    double step() const { return m_step; }
    void setStep(double);

    // Places the handles again for the current settings (every setter runs it too).
    void refresh();

    // Geometry in bounds space: the x of a value along the track and back.
    double positionForValue(double) const;
    double valueForPosition(double x) const;
    gfx::Point lowerHandleCenter() const;
    gfx::Point upperHandleCenter() const;

    bool beginTracking(const ui::Touch&, const ui::Event&) override;
    bool continueTracking(const ui::Touch&, const ui::Event&) override;
    void endTracking(const ui::Touch*, const ui::Event*) override;
    void cancelTracking(const ui::Event*) override;
    gfx::Size intrinsicContentSize() const override { return { kNoIntrinsicMetric, 44 }; }
    void layoutSubviews() override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    enum class Handle {
        None,
        Lower,
        Upper,
    };

    double trackStart() const;
    double trackEnd() const;
    double upperBound() const;
    double clamped(double) const;
    double stepped(double) const;
    void moveHandle(double x);
    void finishTouches();

    RangeSliderDelegate* m_delegate { nullptr };
    double m_minValue { 0 };
    double m_maxValue { 100 };
    // As set; read back through clamped().
    double m_selectedMinimum { 10 };
    double m_selectedMaximum { 90 };
    double m_step { 0.1 };
    double m_handleDiameter { kDefaultHandleDiameter };
    double m_selectedMultiplier { 1.7 };
    // Where on the handle the finger grabbed it, so the handle does not jump under the finger.
    double m_grabOffset { 0 };
    Handle m_activeHandle { Handle::None };
    bool m_leftHandleHidden { false };
    bool m_enableStep { false };
    // The track outside the selected span, the span itself, and the handles.
    ui::DynamicColor m_tintColor { ui::DynamicColor::systemGray4() };
    ui::DynamicColor m_spanColor { ui::DynamicColor::systemBlue() };
    ui::DynamicColor m_handleColor { gfx::Color::white() };
};

} // namespace kit
