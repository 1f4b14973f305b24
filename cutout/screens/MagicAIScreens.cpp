#include "cutout/screens/CutoutScreenGroups.h"

#include "cutout/screens/LMAIBaseVC.h"
#include "cutout/screens/LMAICustomAlertVC.h"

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
    return {};
}
