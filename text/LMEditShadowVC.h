#pragma once

#include <optional>

#include "controls/LMToolBaseVC.h"
#include "editor/LMShadowValue.h"
#include "platform/gfx/Color.h"
#include "platform/kit/RangeSlider.h"

namespace controls {
class LMColorButton;
}

class LMEditShadowVCDelegate {
public:
    virtual ~LMEditShadowVCDelegate() = default;
    virtual void shadowColorDidChange(gfx::Color) = 0;
    virtual void shadowValueDidChange(LMShadowValue, double value) = 0;
    // The end of a drag, with the slider's value when the drag began.
    virtual void shadowValueDidEnd(LMShadowValue, double begin) = 0;
};

// The drop-shadow panel of one canvas object: colour, distance, angle, opacity and blur radius. It starts from
// the five values its owner copies in, reports every change live to the delegate and, at the end of each
// drag, the value the slider had when the drag began. A distance of 0 dims and disables the other controls.
// Main thread.
class LMEditShadowVC : public controls::LMToolBaseVC, public kit::RangeSliderDelegate {
public:
    static constexpr std::string_view kClassName = "LMEditShadowVC";
    static void registerScene();
    // An object's shadow as the panel starts from it.
    struct Shadow {
        gfx::Color color;
        double distance { 0 };
        double angle { 0 };
        double opacity { 0 };
        double radius { 0 };
    };
    // The panel for an object's shadow, pushed without animation on `host`'s navigation; null when it cannot
    // be made.
    static Ref<LMEditShadowVC> pushFor(
        ui::ViewController& host, const Shadow& shadow, Ref<LMEditShadowVCDelegate> delegate)
    {
        auto panel = make();
        if (!panel)
            return nullptr;
        panel->setInputs(std::move(delegate), shadow);
        panel->pushOn(host);
        return panel;
    }

    // What the owner hands over before the panel loads.
    void setInputs(Ref<LMEditShadowVCDelegate>, const Shadow&);
    // Shows a value the owner changed (by undo or redo) without reporting it back.
    void showShadowColor(gfx::Color);
    void showShadowValue(LMShadowValue, double value);

    void loadView() override;
    void viewDidLoad() override;

    void onShadowColor();
    void onDone();
    void updateControlsEnabled();
    void pickedColor(gfx::Color);

    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    void rangeSliderDidStartTouches(kit::RangeSlider&) override;
    void rangeSliderDidEndTouches(kit::RangeSlider&) override;

private:
    Ref<LMEditShadowVCDelegate> delegate;
    std::optional<gfx::Color> shadowColor;
    double shadowDistance { 0 };
    double shadowAngle { 0 };
    double shadowOpacity { 0 };
    double shadowRadius { 0 };
    double beginValue { 0 };

    Ref<controls::LMColorButton> btnShadowColor;
    Ref<kit::RangeSlider> distanceSlider;
    Ref<kit::RangeSlider> radiusSlider;
    Ref<kit::RangeSlider> angleSlider;
    Ref<kit::RangeSlider> opacitySlider;
    Ref<ui::View> viewRadiusSliderContainer;
    Ref<ui::View> viewAngleSliderContainer;
    Ref<ui::View> viewOpacitySliderContainer;

    static Ref<LMEditShadowVC> make();
    void pushOn(ui::ViewController& host);
    // The value a slider of the panel edits; none for another slider.
    std::optional<LMShadowValue> valueOf(const kit::RangeSlider&) const;
};
