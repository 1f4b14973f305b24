/*
 * Ties a picker to the parties around it: it owns its wheel and handles, but holds the slider and
 * the delegate weakly, so either may go away first. Touches and slider changes act on the current
 * handle, so a handle has to be added before they have any effect. The delegate hears of both
 * kinds of change, value-changed targets only of touches.
 */
#pragma once

#include <optional>
#include <vector>

#include "controls/ColorWheelView.h"
#include "controls/SpectrumColorHandle.h"
#include "platform/ui/Control.h"

namespace controls {

class SpectrumBrightnessSlider;
class SpectrumColorPicker;

class SpectrumColorPickerDelegate {
public:
    virtual ~SpectrumColorPickerDelegate() = default;
    // Called once the handle has taken its new colour, which is also the last argument.
    // setCurrentHandleColor does not lead here, so a delegate may call it without being called
    // back.
    virtual void colorPickerHandleDidChange(SpectrumColorPicker&, SpectrumColorHandle&, gfx::Color) = 0;
};

// A hue and saturation wheel carrying draggable colour handles, optionally paired with a brightness slider.
// A touch on the wheel moves the current handle there at its own brightness; the slider changes the
// brightness. Sends value-changed while a touch moves the handle. Main thread only.
class SpectrumColorPicker : public ui::Control, public SpectrumControlStylable {
public:
    static Ref<SpectrumColorPicker> create(gfx::Rect frame = {});
    explicit SpectrumColorPicker(gfx::Rect frame = {});

    WeakRef<SpectrumColorPickerDelegate> delegate;
    double borderWidth() const override { return m_borderWidth; }
    void setBorderWidth(double) override;
    gfx::Color borderColor() const override { return m_borderColor; }
    void setBorderColor(gfx::Color) override;
    bool showsShadow() const override { return m_showsShadow; }
    void setShowsShadow(bool) override;
    // Null when no slider is connected or the connected one is gone. The pointer keeps nothing
    // alive, so it should not be stored.
    SpectrumBrightnessSlider* brightnessSlider() const;
    gfx::Size handleSize() const { return m_handleSize; }
    void setHandleSize(gfx::Size);
    double handleHitboxExtensionY { 10.0 };
    const std::vector<Ref<SpectrumColorHandle>>& handles() const { return m_handles; }
    // Null until the first addHandle, then the handle added last. It stays current after a touch
    // ends, so the next touch moves it again.
    SpectrumColorHandle* currentHandle() const { return m_currentHandle.get(); }
    ColorWheelView& colorWheelView() const { return *m_colorWheelView; }

    Ref<SpectrumColorHandle> addHandle(std::optional<gfx::Color>);
    // The handle must not be null, as each layout pass dereferences every entry.
    void addHandle(Ref<SpectrumColorHandle>);
    void connect(SpectrumBrightnessSlider&);
    void setCurrentHandleColor(gfx::Color);
    void brightnessSliderDidValueChange(SpectrumBrightnessSlider&);
    void updateShadowIfNeeded() override;
    void updateBorderIfNeeded();

    void layoutSubviews() override;
    bool pointInside(gfx::Point, const ui::Event*) const override;
    bool beginTracking(const ui::Touch&, const ui::Event&) override;
    bool continueTracking(const ui::Touch&, const ui::Event&) override;
    void endTracking(const ui::Touch*, const ui::Event*) override;

private:
    void relayout();
    void placeHandle(SpectrumColorHandle&, gfx::Point locationOnWheel);
    void feedSlider(gfx::Color trackColor, double brightness);
    void moveCurrentHandle(gfx::Point location, gfx::Color wheelColor);
    void animateHandleScale(SpectrumColorHandle&, bool grow);

    // Taken off the control's width on both sides to get the wheel's width; zero or less leaves
    // the background clear.
    double m_borderWidth { 6.0 };
    gfx::Color m_borderColor { gfx::Color::white() };
    bool m_showsShadow { true };
    WeakRef<SpectrumBrightnessSlider> m_brightnessSlider;
    // Given to every handle at layout, and also the margin by which pointInside extends the touch
    // area.
    gfx::Size m_handleSize { 42, 52 };
    std::vector<Ref<SpectrumColorHandle>> m_handles;
    Ref<SpectrumColorHandle> m_currentHandle;
    Ref<ColorWheelView> m_colorWheelView;
};

} // namespace controls
