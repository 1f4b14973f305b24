#pragma once

#include "platform/kit/SidePanelController.h"

namespace shell::screens {

// The side-panel container with the app's options: a left panel 300 points wide that no swipe opens,
// square panel corners, no right panel.
class LMSidePanelBaseVC : public kit::SidePanelController {
public:
    LMSidePanelBaseVC();

protected:
    void stylePanel(ui::View&) override;
};

// The app's first screen: the side menu on the left, the start screen in the centre (inside a navigation
// controller), both from the storyboard it came from, and the launch cover that fades out over a second.
class MNSideBaseVC final : public LMSidePanelBaseVC {
public:
    static constexpr double kCoverFadeDuration = 1.0;

    void viewDidLoad() override;

private:
    WeakRef<ui::View> splashView;

    void awakeFromStoryboard();
    void showLaunchCover();
};

// The launch screen's cover: the app's name on its background.
class LaunchScreenVC final : public ui::ViewController {
public:
    void loadView() override;
};

} // namespace shell::screens
