#pragma once

#include "cutout/screens/LMCutoutPhotoVC.h"
#include "cutout/screens/LMCutoutPreviewVideo.h"
#include "shell/EditorInputs.h"

namespace ui {
class Button;
class ImageView;
class View;
}

// A storyboard-only scene: the looping preview, a choice between the painted (custom) and the shape
// cut-out, then a photo, which opens the chosen cut-out screen. Main thread only.
class LMCutoutToolVC final : public LMCutoutPhotoVC, public shell::LMSelectPhotoVCDelegate {
public:
    static constexpr const char* kClassName = "LMCutoutToolVC";
    static constexpr const char* kCustomSegue = "GoToCutOutMainVC";
    static constexpr const char* kShapeSegue = "GoToCutOutShapeVC";

    LMCutoutToolVC()
        : LMCutoutPhotoVC(kClassName)
    {
    }

    // The photo picked here, which the chosen cut-out screen gets.
    Ref<gfx::Image> selectedImage;
    bool mIsCustomMode { false };
    LMCutoutPreviewVideo preview;

    void onBackAction();
    void onCustom() { selectMode(true); }
    void onShape() { selectMode(false); }
    void onSelectPhoto();
    void selectPhotoControllerDidChooseImage(
        ui::ViewController&, const Ref<gfx::Image>&, const std::optional<std::string>& url) override;
    // Pushes the screen the segue leads to, with this screen's inputs and the picked photo.
    void performSegue(const char* identifier);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    Ref<ui::View> viewVideo;
    Ref<ui::ImageView> igvCustom;
    Ref<ui::ImageView> igvRadioCustom;
    Ref<ui::ImageView> igvShape;
    Ref<ui::ImageView> igvRadioShape;

    void selectMode(bool custom);

    Ref<ui::Button> m_backButton;
    Ref<ui::View> m_customOption;
    Ref<ui::View> m_shapeOption;
    Ref<ui::Button> m_selectPhotoButton;
};
