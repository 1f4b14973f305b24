/*
 * Fills the storyboard factory, which is shared through static calls, with the shell's screens. A
 * registration takes a storyboard name, a scene identifier and a function that makes a new
 * controller on demand, and two of the storyboards also get an initial scene. The save pop-ups go
 * through LMPhotoEditBaseVC::registerScene instead, which takes just the class.
 */
#include "shell/screens/ShellScenes.h"

#include "platform/ui/screens/Storyboard.h"
#include "shell/screens/LMHomeToolSourceVC.h"
#include "shell/screens/LMOnboardingVC.h"
#include "shell/screens/LMSidePanelBaseVC.h"
#include "shell/screens/LMStartBaseVC.h"
#include "shell/screens/LMUserAuthVC.h"
#include "shell/screens/MNEmojiHomeVC.h"
#include "shell/screens/MNHomeVC.h"
#include "shell/screens/MNSideMenuVC.h"
#include "shell/screens/SavePopups.h"

namespace shell::screens {

void registerShellScenes()
{
    using ui::Storyboard;
    Storyboard::registerScene("Main", "MNSideBaseVC", [] { return base::makeRef<MNSideBaseVC>(); });
    Storyboard::registerScene("Main", "MNStartVC", [] { return base::makeRef<MNStartVC>(); });
    Storyboard::registerScene("Main", "MNSideMenuVC", [] { return base::makeRef<MNSideMenuVC>(); });
    Storyboard::registerScene("Main", "MNHomeVC", [] { return base::makeRef<MNHomeVC>(); });
    Storyboard::registerScene("Main", "MNEmojiHomeVC", [] { return base::makeRef<MNEmojiHomeVC>(); });
    // The initial scene is named by a plain string, so it has to match the identifier registered
    // above letter for letter; the compiler does not check it. The same goes for LaunchScreen
    // below.
    Storyboard::setInitialScene("Main", "MNSideBaseVC");
    Storyboard::registerScene("LaunchScreen", "LaunchScreenVC", [] { return base::makeRef<LaunchScreenVC>(); });
    Storyboard::setInitialScene("LaunchScreen", "LaunchScreenVC");
    LMPhotoEditBaseVC::registerScene<LMFeedbackVC>();
    LMPhotoEditBaseVC::registerScene<LMShareAppPopupVC>();
    LMPhotoEditBaseVC::registerScene<LMRateAppPopupVC>();
    Storyboard::registerScene("UserAuth", "LMUserAuthVC", [] { return base::makeRef<LMUserAuthVC>(); });
    Storyboard::registerScene("Onboarding", "LMOnboardingVC", [] { return base::makeRef<LMOnboardingVC>(); });
    Storyboard::registerScene("EditSource", "LMHomeToolSourceVC", [] { return base::makeRef<LMHomeToolSourceVC>(); });
}

} // namespace shell::screens
