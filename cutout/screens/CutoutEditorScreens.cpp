/*
 * Fills the cut-out storyboard with its screens and makes the navigation controller, which starts
 * on LMNewCutoutIntroVC, the initial scene.
 */
#include "cutout/screens/CutoutEditorScreens.h"

#include "cutout/screens/LMCutoutIntroVC.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "cutout/screens/LMCutoutNavigationVC.h"
#include "cutout/screens/LMCutoutShapVC.h"
#include "cutout/screens/LMCutoutToolVC.h"
#include "cutout/screens/LMNewCutoutIntroVC.h"

namespace {

constexpr const char* kNavigationIdentifier = "LMCutoutNavigationVC";

} // namespace

base::HookRegistrations registerCutoutEditorScreens()
{
    LMCutoutBaseVC::registerScene<LMNewCutoutIntroVC>();
    LMCutoutBaseVC::registerScene<LMCutoutIntroVC>();
    LMCutoutBaseVC::registerScene<LMCutoutToolVC>();
    LMCutoutBaseVC::registerScene<LMCutoutMainVC>();
    LMCutoutBaseVC::registerScene<LMCutoutShapVC>();
    // Registered with its own factory because the navigation controller is built around another
    // controller; each call makes a fresh pair.
    ui::Storyboard::registerScene(LMCutoutBaseVC::kStoryboardName, kNavigationIdentifier, [] {
        return std::static_pointer_cast<ui::ViewController>(
            base::makeRef<LMCutoutNavigationVC>(base::makeRef<LMNewCutoutIntroVC>()));
    });
    ui::Storyboard::setInitialScene(LMCutoutBaseVC::kStoryboardName, kNavigationIdentifier);
    // The scenes went straight to the storyboard, so there are no hooks to hand back.
    return {};
}
