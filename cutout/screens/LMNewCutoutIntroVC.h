#pragma once

#include "cutout/SubjectLifter.h"
#include "cutout/screens/LMCutoutBaseVC.h"
#include "shell/CutoutInputs.h"
#include "shell/EditorInputs.h"

namespace ui {
class Button;
class ImageView;
class Label;
}

// The first screen of the cut-out flow: explains the tool once and leads to the photo chooser. Loading it
// records that the intro was seen, so the canvas skips it from then on. It begins the subject model's load and
// holds the model while it lives (the flow is open). Main thread only.
class LMNewCutoutIntroVC final : public LMCutoutBaseVC, public shell::LMCutoutFlowInputReceiver {
public:
    static constexpr const char* kClassName = "LMNewCutoutIntroVC";

    bool isFromStartPage { false };
    WeakRef<shell::LMSelectPhotoVCDelegate> selectPhotoDelegate;

    void applyCutoutFlowInputs(const shell::LMCutoutFlowInputs&) override;

    void onBack();
    void onSelectImage();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    Ref<ui::Button> m_backButton;
    Ref<ui::ImageView> m_picture;
    Ref<ui::Label> m_title;
    Ref<ui::Label> m_message;
    Ref<ui::Button> m_selectButton;
    // Keeps the subject model while the cut-out flow is open.
    cutout::SubjectLifter::ModelHold m_modelHold;
};
