#pragma once

#include <utility>

#include "controls/WheelColorHandle.h"
#include "platform/ui/Control.h"

namespace ui {
class GradientLayer;
}

namespace controls {

class WheelColorPicker;

// The rounded gradient track of the brightness slider.
class SliderTrackView : public ui::View {
public:
    static Ref<SliderTrackView> create(gfx::Rect frame = {});
    explicit SliderTrackView(gfx::Rect frame = {});

    std::pair<gfx::Color, gfx::Color> gradientValues() const { return m_gradientValues; }
    void setGradientValues(std::pair<gfx::Color, gfx::Color>);
    ui::GradientLayer& gradient() const { return *m_gradient; }
    void layoutSubviews() override;

private:
    std::pair<gfx::Color, gfx::Color> m_gradientValues { gfx::Color::white(), gfx::Color::black() };
    Ref<ui::GradientLayer> m_gradient;
};

// The brightness slider of the colour wheel: value 0 is the track colour at full brightness (left), 1 is
// black (right). Sends touch-down, value-changed on every move and touch-up-inside. Main thread only.
class WheelBrightnessSlider : public ui::Control, public WheelControlStylable {
public:
    static Ref<WheelBrightnessSlider> create(gfx::Rect frame = {});
    explicit WheelBrightnessSlider(gfx::Rect frame = {});

    double currentValue() const { return m_currentValue; }
    void setCurrentValue(double);
    gfx::Color trackColor() const { return m_trackColor; }
    void setTrackColor(gfx::Color);
    SliderHandleView& handle() const { return *m_handle; }
    SliderTrackView& sliderTrackViewForTesting() const { return *m_track; }
    gfx::Color handleColor() const { return m_handle->handleColor(); }

    void connect(WheelColorPicker&);
    static double value(double brightness);
    void updateHandle(double value);
    void updateTrack(gfx::Color);
    void positionHandle(double value);
    // The usable track width; at or below 0 the track is too narrow to slide on.
    double usableWidth() const;
    gfx::Rect handleHitFrame() const;
    void updateShadowIfNeeded() override;

    void layoutSubviews() override;
    bool pointInside(gfx::Point, const ui::Event*) const override;
    bool beginTracking(const ui::Touch&, const ui::Event&) override;
    bool continueTracking(const ui::Touch&, const ui::Event&) override;
    // A drag that began tracking ends with touch-up-inside wherever the finger lifts.
    bool isTouchUpInside(const ui::Touch&, bool endsTracking) const override;

private:
    void relayout();
    void styleDidChange() override { relayout(); }
    void layoutTrack();

    double m_currentValue { 0 };
    gfx::Color m_trackColor { gfx::Color::white() };
    Ref<SliderHandleView> m_handle;
    Ref<SliderTrackView> m_track;
};

} // namespace controls
