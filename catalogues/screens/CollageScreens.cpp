#include "catalogues/screens/CatalogueScreenGroups.h"

#include "catalogues/screens/LMEditCollageVC.h"
#include "platform/ui/screens/Storyboard.h"

namespace {

template<typename Screen> void registerScene(const char* storyboard)
{
    ui::Storyboard::registerScene(storyboard, Screen::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Screen>()); });
}

} // namespace

base::HookRegistrations registerCollageScreens()
{
    registerScene<LMEditCollageVC>(controls::LMToolBaseVC::kStoryboardName);
    return {};
}
