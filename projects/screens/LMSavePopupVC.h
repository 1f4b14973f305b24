#pragma once

#include <string_view>

#include "editor/LMPhotoEditBaseVC.h"

namespace ui {
class View;
class VisualEffectView;
}

// The one-time popup telling that projects are saved automatically. Loading it records that it was shown.
class LMSavePopupVC : public LMPhotoEditBaseVC {
public:
    static constexpr std::string_view kClassName = "LMSavePopupVC";
    static constexpr std::string_view kShowedKey = "AppIsShowedAutoSavedPopup";

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void onClose();

private:
    WeakRef<ui::View> viewBackground;
    WeakRef<ui::VisualEffectView> viewBlurEffect;
};
