#pragma once

#include "cutout/screens/LMCutoutBaseVC.h"
#include "cutout/screens/LMCutoutPreviewVideo.h"
#include "shell/CutoutInputs.h"
#include "shell/EditorInputs.h"

namespace ui {
class Button;
class View;
}

// A storyboard-only scene: the looping preview, and OK leads to the painted cut-out of the photo handed to
// it. Main thread only.
class LMCutoutIntroVC final : public LMCutoutBaseVC, public shell::LMCutoutToolInputReceiver {
public:
    static constexpr const char* kClassName = "LMCutoutIntroVC";

    bool isFromHome { false };
    Ref<gfx::Image> image;
    WeakRef<shell::LMCutoutToolDelegate> delegate;
    LMCutoutPreviewVideo preview;
    Ref<ui::View> viewVideo;

    void applyCutoutToolInputs(const shell::LMCutoutToolInputs&) override;

    void onBack();
    void onOk();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    Ref<ui::Button> m_backButton;
    Ref<ui::Button> m_okButton;
};
