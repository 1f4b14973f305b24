#pragma once

#include "controls/LMToolBaseVC.h"
#include "platform/gfx/Color.h"
#include "platform/kit/RangeSlider.h"

class LMEditorView;
namespace controls {
class LMColorButton;
}

// The custom border panel: widths and colours of the canvas's outer and inner border lines and the corner
// radius of its picture, shown on the canvas as they change (no undo records). Cancel removes the whole
// border, the frame image included; OK keeps it. Main thread.
class LMEditCustomBorderVC : public controls::LMToolBaseVC, public kit::RangeSliderDelegate {
public:
    static constexpr const char* kClassName = "LMEditCustomBorderVC";
    // A canvas without an outer line gets one this wide when the panel opens.
    static constexpr double kStartingOuterWidth = 4;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void onColorOuter();
    void onColorInner();
    void pickedColor(bool outer, gfx::Color);
    void clickOnCancelButton();
    void clickOnOKButton();

    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;

private:
    WeakRef<LMEditorView> mEditorView;
    Ref<controls::LMColorButton> viewColorOuter;
    Ref<controls::LMColorButton> viewColorInner;
    Ref<kit::RangeSlider> sliderOuter;
    Ref<kit::RangeSlider> sliderInner;
    Ref<kit::RangeSlider> sliderCorner;
};
