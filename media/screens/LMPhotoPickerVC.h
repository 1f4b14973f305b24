#pragma once

#include <string_view>

#include "platform/ui/screens/NavigationController.h"
#include "shell/EditorInputs.h"

class LMSelectPhotoVC;

// The navigation controller the photo chooser is presented in, its root the chooser. The chooser's inputs
// given to it go to that root. Main thread only.
class LMPhotoPickerVC final : public ui::NavigationController,
                              public shell::LMSelectPhotoInputReceiver,
                              private ui::NavigationControllerDelegate {
public:
    static constexpr std::string_view kClassName = "LMPhotoPickerVC";

    // From the "SelectPhoto" storyboard; null when the chooser is not registered there.
    static Ref<LMPhotoPickerVC> instantiate();
    explicit LMPhotoPickerVC(Ref<ui::ViewController> root);

    WeakRef<LMSelectPhotoVC> selectPhotoVC;

    void applySelectPhotoInputs(const shell::LMSelectPhotoInputs&) override;
    void viewDidLoad() override;

private:
    void navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool animated) override;
};
