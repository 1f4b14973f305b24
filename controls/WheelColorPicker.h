#pragma once

#include <optional>
#include <vector>

#include "controls/ColorWheelView.h"
#include "controls/WheelColorHandle.h"
#include "platform/ui/Control.h"

namespace controls {

class WheelBrightnessSlider;
class WheelColorPicker;

class WheelColorPickerDelegate {
public:
    virtual ~WheelColorPickerDelegate() = default;
    virtual void colorPickerHandleDidChange(WheelColorPicker&, WheelColorHandle&, gfx::Color) = 0;
};

// A hue and saturation wheel carrying draggable colour handles, optionally paired with a brightness slider.
// A touch on the wheel moves the current handle there at its own brightness; the slider changes the
// brightness. Sends value-changed while a touch moves the handle. Main thread only.
class WheelColorPicker : public ui::Control, public WheelControlStylable {
public:
    static Ref<WheelColorPicker> create(gfx::Rect frame = {});
    explicit WheelColorPicker(gfx::Rect frame = {});

    WeakRef<WheelColorPickerDelegate> delegate;
    WheelBrightnessSlider* brightnessSlider() const;
    gfx::Size handleSize() const { return m_handleSize; }
    // Every handle takes this size at the next layout, its tip still on its colour.
    void setHandleSizeForTesting(gfx::Size);
    double handleHitboxExtensionY { 10.0 };
    const std::vector<Ref<WheelColorHandle>>& handles() const { return m_handles; }
    WheelColorHandle* currentHandleForTesting() const { return m_currentHandle.get(); }
    ColorWheelView& colorWheelViewForTesting() const { return *m_colorWheelView; }

    Ref<WheelColorHandle> addHandle(std::optional<gfx::Color>);
    void addHandle(Ref<WheelColorHandle>);
    void connect(WheelBrightnessSlider&);
    void setCurrentHandleColor(gfx::Color);
    void brightnessSliderDidValueChange(WheelBrightnessSlider&);
    void updateShadowIfNeeded() override;
    void updateBorderIfNeeded();

    void layoutSubviews() override;
    bool pointInside(gfx::Point, const ui::Event*) const override;
    bool beginTracking(const ui::Touch&, const ui::Event&) override;
    bool continueTracking(const ui::Touch&, const ui::Event&) override;
    void endTracking(const ui::Touch*, const ui::Event*) override;
    // A drag that began tracking ends with touch-up-inside wherever the finger lifts.
    bool isTouchUpInside(const ui::Touch&, bool endsTracking) const override;

private:
    void relayout();
    void styleDidChange() override { relayout(); }
    void placeHandle(WheelColorHandle&, gfx::Point locationOnWheel);
    void feedSlider(gfx::Color trackColor, double brightness);
    void moveCurrentHandle(gfx::Point location, gfx::Color wheelColor);
    void animateHandleScale(WheelColorHandle&, bool grow);

    WeakRef<WheelBrightnessSlider> m_brightnessSlider;
    gfx::Size m_handleSize { 42, 52 };
    std::vector<Ref<WheelColorHandle>> m_handles;
    Ref<WheelColorHandle> m_currentHandle;
    Ref<ColorWheelView> m_colorWheelView;
};

} // namespace controls
