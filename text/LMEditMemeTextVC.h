#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/LMToolBaseVC.h"
#include "controls/WheelPickerView.h"
#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/kit/RangeSlider.h"
#include "platform/text/Font.h"
#include "shell/AppEnumerations.h"

namespace controls {
class LMColorButton;
}
namespace ui {
class Label;
class Switch;
}

// The meme captions of the current canvas as the settings panel changes them; the canvas implements this while
// it is open. Without a canvas (no meme style) the panel changes only its own controls; an operation a canvas
// does not implement changes nothing.
class LMMemeCanvasActions {
public:
    virtual ~LMMemeCanvasActions() = default;

    virtual std::optional<shell::MEME_STYLE> memeStyle() const { return std::nullopt; }
    virtual void setMemeTextSizes(double top, double bottom) { (void)top, (void)bottom; }
    virtual void setMemeTextColor(gfx::Color top, gfx::Color bottom) { (void)top, (void)bottom; }
    virtual void setMemeTextFont(std::optional<text::Font> top, std::optional<text::Font> bottom)
    {
        (void)top, (void)bottom;
    }
    virtual void memeTextClicked() { }
    virtual void setKeepCalmDropShadow(bool on) { (void)on; }
};
// The actions of the open canvas; installing returns the token that keeps them in force.
base::Installed<std::shared_ptr<LMMemeCanvasActions>>& memeCanvasActions();

// The settings panel of a meme style's texts: font, colour, sizes (captions by style) and, for keep calm,
// the drop shadow. Changes go to the canvas at once; Cancel restores the sizes and the shadow. Main thread.
class LMEditMemeTextVC : public controls::LMToolBaseVC,
                         public controls::WheelPickerViewDataSource,
                         public controls::WheelPickerViewDelegate,
                         public kit::RangeSliderDelegate {
public:
    static constexpr std::string_view kClassName = "LMEditMemeTextVC";
    static void registerScene();
    ~LMEditMemeTextVC() override;

    // What the canvas hands over before the panel loads: its captions' sizes, face, colour and shadow.
    struct Inputs {
        double topTextSize { 0 };
        double bottomTextSize { 0 };
        double defaultTopTextSize { 0 };
        double defaultBottomTextSize { 0 };
        std::optional<text::Font> textFont {};
        std::optional<gfx::Color> textColor {};
        bool isDropShadow { false };
    };
    void setInputs(Inputs);

    void loadView() override;
    void viewDidLoad() override;

    void clickOnApply();
    void clickOnCancel();
    void onFontSelection();
    void onTextColor();
    void onChangeDropShadow();
    void updateEditTextFontName(const std::string&);
    void pickedColor(gfx::Color);

    size_t numberOfItemsInPickerView(controls::WheelPickerView&) override;
    std::optional<std::string> titleForItem(controls::WheelPickerView&, size_t) override;
    void pickerViewDidSelectItem(controls::WheelPickerView&, size_t) override;
    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;

private:
    std::optional<shell::MEME_STYLE> memeStyle;
    std::optional<text::Font> textFont;
    std::optional<gfx::Color> textColor;
    double topTextSize { 0 };
    double bottomTextSize { 0 };
    double defaultTopTextSize { 0 };
    double defaultBottomTextSize { 0 };
    bool isDropShadow { false };
    double topMaxValue { 0 };
    double bottomMaxValue { 0 };
    const std::vector<std::string> mTools { "EDIT TEXT", "BASIC" };

    Ref<controls::WheelPickerView> toolPickerView;
    Ref<ui::View> viewBasic, viewAdvanced, viewTextFont;
    Ref<ui::Label> lblFont;
    Ref<controls::LMColorButton> btnTextColor;
    Ref<ui::View> viewSize, viewTopSize, viewBottomSize, viewDropShadow;
    Ref<ui::Label> lblTopSize, lblBottomSize;
    Ref<kit::RangeSlider> topSizeSlider, bottomSizeSlider;
    Ref<ui::Switch> shadowSwitch;

    base::ObserverId m_fontObserver { 0 };
};
