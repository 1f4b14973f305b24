#pragma once

#include "cutout/screens/LMCutoutPhotoVC.h"
#include "cutout/screens/LMCutoutPreviewVideo.h"
#include "shell/EditorInputs.h"

namespace ui {
class Button;
class View;
}

// A storyboard-only scene: the looping preview, and OK leads to the painted cut-out of the photo handed to
// it. Main thread only.
class LMCutoutIntroVC final : public LMCutoutPhotoVC {
public:
    static constexpr const char* kClassName = "LMCutoutIntroVC";

    LMCutoutIntroVC()
        : LMCutoutPhotoVC(kClassName)
    {
    }

    LMCutoutPreviewVideo preview;

    void onBack();
    void onOk();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    Ref<ui::View> viewVideo;

    Ref<ui::Button> m_backButton;
    Ref<ui::Button> m_okButton;
};
