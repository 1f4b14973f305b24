#pragma once

#include <optional>

#include "controls/LMToolBaseVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Color.h"
#include "platform/kit/RangeSlider.h"
#include "shell/EditorInputs.h"

class CollageView;
class LMEditorView;

namespace controls {
class LMColorButton;
}
namespace ui {
class Button;
class Label;
} // namespace ui

// The collage panel of a collage editing screen: spacing and corner rounding of the cells (while the layout
// allows them), the colour between the cells, a background picture behind them, and a layout change that
// keeps the photos. Its state lives in the canvas's collage view and in AppData; it reads it again after every
// layout change. A bottom tool panel ("EditorTool"). Main thread only.
class LMEditCollageVC final : public controls::LMToolBaseVC,
                              public kit::RangeSliderDelegate,
                              public shell::LMSelectPhotoVCDelegate {
public:
    static constexpr const char* kClassName = "LMEditCollageVC";
    static constexpr const char* kAddBackgroundImage = "collage_add_background";
    static constexpr const char* kDeleteBackgroundImage = "collage_delete_background";

    ~LMEditCollageVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void refreshControls();
    void updateBackgroundButton();
    void sliderDidChange(kit::RangeSlider&, double value);
    void backBtnClicked();
    void openChangeLayout();
    void toggleBackgroundImage();
    void openFrameColorPicker();
    void applyFrameColor(gfx::Color);

    // kit::RangeSliderDelegate.
    void rangeSliderDidChange(kit::RangeSlider&, double selectedMinimum, double selectedMaximum) override;

    // shell::LMSelectPhotoVCDelegate: the chosen background picture.
    void selectPhotoControllerDidChooseImage(
        ui::ViewController&, const Ref<gfx::Image>&, const std::optional<std::string>& url) override;

private:
    CollageView* collageView() const;
    void markEdited() const;

    // The editing screen whose tool area shows this panel.
    WeakRef<ui::ViewController> mainVC;
    WeakRef<LMEditorView> mEditorView;
    bool hasBackgroundImage { false };
    // Stands in for the constraint that centres the frame-colour control while the sliders are hidden.
    bool layoutHCenterColorActive { false };

    Ref<ui::View> viewSpacing;
    Ref<kit::RangeSlider> spacingSlider;
    Ref<ui::View> viewCorner;
    Ref<kit::RangeSlider> cornerSlider;
    Ref<ui::View> viewFrameColor;
    Ref<controls::LMColorButton> btnColor;
    Ref<ui::Button> btnChangeLayout;
    Ref<ui::Button> btnAddBGImage;

    Ref<ui::Label> m_lblTitle;
    std::optional<base::ObserverId> m_collageInfoObserver;
};
