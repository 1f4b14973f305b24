/*
 * Ties screen class names to factories in the storyboard registry, so that a screen can be created
 * by name through its storyboard. The launch entry point runs the editor registration as one of
 * its steps and adds the AI screens under a second storyboard name. Scene registrations have no
 * handle to keep, while the lifting hook goes into the returned object and depends on the caller
 * holding it.
 */
#include "cutout/screens/CutoutScreens.h"

#include "cutout/LMCutoutHelper.h"

#include "cutout/screens/LMAIBaseVC.h"
#include "cutout/screens/LMAICreateStickerVC.h"
#include "cutout/screens/LMAICreateVC.h"
#include "cutout/screens/LMAICustomAlertVC.h"
#include "cutout/screens/LMAIResultVC.h"
#include "cutout/screens/LMAIStyleListVC.h"
#include "cutout/screens/LMCutoutIntroVC.h"
#include "cutout/screens/LMCutoutListCell.h"
#include "cutout/screens/LMCutoutListVC.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "cutout/screens/LMCutoutNavigationVC.h"
#include "cutout/screens/LMCutoutShapVC.h"
#include "cutout/screens/LMCutoutToolVC.h"
#include "cutout/screens/LMNewCutoutIntroVC.h"
#include "cutout/screens/LMNewCutoutToolVC.h"
#include "shell/CutoutInputs.h"

namespace {

constexpr const char* kNavigationIdentifier = "LMCutoutNavigationVC";

// Screen needs a kClassName and a constructor without arguments. The factory makes a new screen
// per call and casts it to the base controller, the type the registry deals in.
template<typename Screen> void registerMagicAIScene()
{
    ui::Storyboard::registerScene(LMAIBaseVC::kStoryboardName, std::string(Screen::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Screen>()); });
}

} // namespace

void registerCutoutEditorScreens()
{
    LMCutoutBaseVC::registerScene<LMNewCutoutIntroVC>();
    LMCutoutBaseVC::registerScene<LMCutoutIntroVC>();
    LMCutoutBaseVC::registerScene<LMCutoutToolVC>();
    LMCutoutBaseVC::registerScene<LMCutoutMainVC>();
    LMCutoutBaseVC::registerScene<LMCutoutShapVC>();
    // Registered by hand because its constructor takes a root screen; each creation gets a
    // navigation controller with its own new LMNewCutoutIntroVC.
    ui::Storyboard::registerScene(LMCutoutBaseVC::kStoryboardName, kNavigationIdentifier, [] {
        return std::static_pointer_cast<ui::ViewController>(
            base::makeRef<LMCutoutNavigationVC>(base::makeRef<LMNewCutoutIntroVC>()));
    });
    // Must use the same key as the registration above, or the initial scene would name one that
    // was never registered.
    ui::Storyboard::setInitialScene(LMCutoutBaseVC::kStoryboardName, kNavigationIdentifier);
}

base::HookRegistrations registerCutoutScreens()
{
    base::HookRegistrations hooks;
    hooks.add(shell::installCutoutLiftingPreparer([] { LMCutoutHelper::prepareLifting(); }));
    LMCutoutBaseVC::registerScene<LMNewCutoutToolVC>();
    LMCutoutListVC::registerScene();
    registerCutoutListRow();
    registerCutoutEditorScreens();
    registerMagicAIScene<LMAICustomAlertVC>();
    registerMagicAIScene<LMAICreateVC>();
    registerMagicAIScene<LMAICreateStickerVC>();
    registerMagicAIScene<LMAIStyleListVC>();
    registerMagicAIScene<LMAIResultVC>();
    return hooks;
}
