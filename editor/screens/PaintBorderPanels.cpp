#include "editor/screens/PaintBorderPanels.h"

#include "editor/screens/LMBorderDetailsSubmenuVC.h"
#include "editor/screens/LMBordersSubMenuVC.h"
#include "editor/screens/LMEditCustomBorderVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMEditPaintVC.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"

namespace {

template<typename T> void registerPanel()
{
    ui::Storyboard::registerScene(controls::LMToolBaseVC::kStoryboardName, T::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<T>()); });
}

template<typename T> void pushPanel(LMEditMainVC& main)
{
    if (!main.navBottomTool())
        return;
    if (auto panel = controls::LMToolBaseVC::instantiate<T>(T::kClassName))
        main.navBottomTool()->pushViewController(panel, false);
}

} // namespace

void registerPaintBorderPanels()
{
    registerPanel<LMEditPaintVC>();
    registerPanel<LMBordersSubMenuVC>();
    registerPanel<LMBorderDetailsSubmenuVC>();
    registerPanel<LMEditCustomBorderVC>();
}

void openPaintPanel(LMEditMainVC& main)
{
    pushPanel<LMEditPaintVC>(main);
}

void openBorderPicker(LMEditMainVC& main)
{
    pushPanel<LMBordersSubMenuVC>(main);
}
