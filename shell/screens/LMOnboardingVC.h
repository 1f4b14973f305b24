#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {
class Label;
class View;
} // namespace ui

namespace shell::screens {

// The one-time welcome screen ("Onboarding" storyboard): a phone layout on the app's background, or on a
// tablet a card over the dimmed start screen. Main thread only.
class LMOnboardingVC final : public ui::ViewController {
public:
    static Ref<LMOnboardingVC> instantiate();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void onStart();

    static std::string greeting();

private:
    Ref<ui::View> viewPhoneMode;
    Ref<ui::Label> lblWelcome;
    Ref<ui::View> viewPadMode;
    Ref<ui::Label> lblWelcome_Pad;
};

} // namespace shell::screens
