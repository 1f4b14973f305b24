/*
 * Gives ui::Storyboard a factory for each of these screens, filed under LMAIBaseVC's storyboard
 * name and the screen's own kClassName.
 */
#include "cutout/screens/CutoutScreenGroups.h"

#include "cutout/screens/LMAIBaseVC.h"
#include "cutout/screens/LMAICreateStickerVC.h"
#include "cutout/screens/LMAICreateVC.h"
#include "cutout/screens/LMAICustomAlertVC.h"
#include "cutout/screens/LMAIResultVC.h"
#include "cutout/screens/LMAIStyleListVC.h"

namespace {

template<typename Screen> void registerMagicAIScene()
{
    ui::Storyboard::registerScene(LMAIBaseVC::kStoryboardName, std::string(Screen::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Screen>()); });
}

} // namespace

base::HookRegistrations registerMagicAIScreens()
{
    registerMagicAIScene<LMAICustomAlertVC>();
    registerMagicAIScene<LMAICreateVC>();
    registerMagicAIScene<LMAICreateStickerVC>();
    registerMagicAIScene<LMAIStyleListVC>();
    registerMagicAIScene<LMAIResultVC>();
    // Empty, because the scenes were handed to the storyboard and no registration object was made
    // here.
    return {};
}
