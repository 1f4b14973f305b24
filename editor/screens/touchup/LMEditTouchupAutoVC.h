#pragma once

#include "controls/LMToolBaseVC.h"
#include "platform/kit/RangeSlider.h"

class LMTouchupToolView;

// The automatic fix's panel: size, edge and smooth of the beauty filter over the whole picture; OK applies it,
// Back drops it. Main thread.
class LMEditTouchupAutoVC : public controls::LMToolBaseVC, public kit::RangeSliderDelegate {
public:
    static constexpr const char* kClassName = "LMEditTouchupAutoVC";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void clickOnBack();
    void clickOnOk();

    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;

private:
    WeakRef<LMTouchupToolView> mTouchupToolView;
    Ref<kit::RangeSlider> sizeSlider;
    Ref<kit::RangeSlider> edgeSlider;
    Ref<kit::RangeSlider> smoothSlider;
};
