/*
 * Registers the paint and border panels as scenes and opens two of them from the editing screen.
 * Both openers go through pushPanel, which makes the panel by its class name and pushes it on the
 * bottom tool navigation. The other two panels are only registered here.
 */
#include "editor/screens/PaintBorderPanels.h"

#include "editor/StoryboardScenes.h"
#include "editor/screens/LMBorderDetailsSubmenuVC.h"
#include "editor/screens/LMBordersSubMenuVC.h"
#include "editor/screens/LMEditCustomBorderVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMEditPaintVC.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"

namespace {

template<typename T> void pushPanel(LMEditMainVC& main)
{
    // Without a tool navigation no panel is made, and a panel that can't be made is not pushed, so
    // a tap then changes nothing.
    if (!main.navBottomTool())
        return;
    if (auto panel = controls::LMToolBaseVC::instantiate<T>(T::kClassName))
        main.navBottomTool()->pushViewController(panel, false);
}

} // namespace

void registerPaintBorderPanels()
{
    scenes::registerScene<LMEditPaintVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMBordersSubMenuVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMBorderDetailsSubmenuVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMEditCustomBorderVC>(controls::LMToolBaseVC::kStoryboardName);
}

void openPaintPanel(LMEditMainVC& main)
{
    pushPanel<LMEditPaintVC>(main);
}

void openBorderPicker(LMEditMainVC& main)
{
    pushPanel<LMBordersSubMenuVC>(main);
}
