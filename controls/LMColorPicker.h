#pragma once

#include <functional>

#include "controls/LMColorPanelVC.h"
#include "controls/LMEnterColorHexVC.h"
#include "controls/WheelBrightnessSlider.h"
#include "controls/WheelColorPicker.h"
#include "platform/kit/RangeSlider.h"

namespace ui {
class Button;
}

namespace controls {

class LMColorPicker;

// Who hears the colours of a colour wheel panel; each report is optional.
class LMColorPickerDelegate {
public:
    virtual ~LMColorPickerDelegate() = default;
    // Each new colour, and the opening colour on Cancel.
    virtual void colorPickerHandler(LMColorPicker&, gfx::Color) { }
    // The chosen colour on Apply, after the panel closed.
    virtual void didApplyHandler(LMColorPicker&, gfx::Color) { }
};

// The colour wheel panel: one handle on a hue and saturation wheel, a brightness slider, an opacity
// slider, a swatch, the hex button that opens the hex entry and the canvas eyedropper. Reports each colour
// to its delegate's `colorPickerHandler`, the opening colour on Cancel and the chosen one to
// `didApplyHandler` on Apply. Main thread only.
class LMColorPicker : public LMColorPanelVC,
                      public WheelColorPickerDelegate,
                      private kit::RangeSliderDelegate,
                      private LMEnterColorHexVCDelegate {
public:
    static constexpr const char* kIdentifier = "LMColorPicker";
    static constexpr double kPanelHeight = 300;

    LMColorPicker()
        : LMColorPanelVC(kIdentifier)
    {
    }

    // The colour the panel opens on, reported back on Cancel; set before the panel loads.
    void setOrgColor(gfx::Color color) { orgColor = color; }
    // Held weakly: a creator that went away hears nothing. Set before the panel loads.
    void setDelegate(WeakRef<LMColorPickerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void updateColor(gfx::Color, bool notify);
    void onCancel();
    void onApply();
    void onChooseColorFromImage();
    void onColorHex();
    void colorPickerHandleDidChange(WheelColorPicker&, WheelColorHandle&, gfx::Color) override;
    void eyeDropperDidPickColor(gfx::Color) override;

private:
    // A typed colour is a new colour, reported on.
    void onSubmit(LMEnterColorHexVC&, gfx::Color color) override { updateColor(color, true); }

    WeakRef<LMColorPickerDelegate> m_delegate;
    // The editing screen whose navigation controller shows this panel (none when shown elsewhere).
    WeakRef<LMToolPanelHost> mEditMainVC;
    gfx::Color currentColor { gfx::Color::white() };
    double opacity { 1.0 };
    gfx::Color orgColor { gfx::Color::white() };
    Ref<ui::View> viewChooseColor;
    Ref<ui::View> viewCurrentColor;
    Ref<ui::Button> btnColorHex;
    Ref<WheelColorPicker> colorPicker;
    Ref<WheelBrightnessSlider> brightnessSlider;
    Ref<kit::RangeSlider> opacitySlider;
    bool isFromPhotoEditPanel { true };

    void setupColorPicker();
    void cancel();
    void apply();
    void startEyeDropper();
    // The hex entry dialog, shown by the editing screen; nothing without one.
    void showHexEntry();
    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
};

} // namespace controls
