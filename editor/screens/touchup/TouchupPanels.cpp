/*
 * Moves between the touch-up menu and its panels: registers the three screens, creates them by
 * class name, pushes them, and pops a panel once its work is dropped or applied. The menu goes
 * onto the main screen's bottom navigation, while a panel goes onto whichever navigation the
 * caller passes.
 */
#include "editor/screens/touchup/TouchupPanels.h"

#include "editor/LMEditorView.h"
#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "editor/StoryboardScenes.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/touchup/LMEditTouchupAutoVC.h"
#include "editor/screens/touchup/LMEditTouchupBrushVC.h"
#include "editor/screens/touchup/LMEditTouchupVC.h"
#include "photoedit/LMTouchupItem.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"

void registerTouchupPanels()
{
    scenes::registerScene<LMEditTouchupVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMEditTouchupAutoVC>(controls::LMToolBaseVC::kStoryboardName);
    scenes::registerScene<LMEditTouchupBrushVC>(controls::LMToolBaseVC::kStoryboardName);
}

void openTouchupMenu(LMEditMainVC& main)
{
    // Checked first, so no menu is created when there is nowhere to push it.
    if (!main.navBottomTool())
        return;
    if (auto menu = controls::LMToolBaseVC::instantiate<LMEditTouchupVC>(LMEditTouchupVC::kClassName))
        main.navBottomTool()->pushViewController(menu, false);
}

void openTouchupPanel(ui::NavigationController& navigation, const Ref<LMTouchupItem>& item)
{
    if (item && item->type == LM_TOUCHUP_TYPE::_AUTO) {
        if (auto panel = controls::LMToolBaseVC::instantiate<LMEditTouchupAutoVC>(LMEditTouchupAutoVC::kClassName))
            navigation.pushViewController(panel, true);
        // Returns even when the panel could not be created, so an automatic item never falls
        // through to the brush panel.
        return;
    }
    if (auto panel = controls::LMToolBaseVC::instantiate<LMEditTouchupBrushVC>(LMEditTouchupBrushVC::kClassName)) {
        // Handed over before the push, so the panel has its item by the time it is shown.
        panel->touchupItem = item;
        navigation.pushViewController(panel, true);
    }
}

Ref<LMEditMainVC> currentEditMainVC()
{
    auto canvas = LMEditorView::current();
    auto* host = canvas ? dynamic_cast<LMEditMainVC*>(canvas->host()) : nullptr;
    // The cast is sound because dynamic_cast has already proved the type; the caller gets a
    // reference that shares ownership of the screen.
    return host ? std::static_pointer_cast<LMEditMainVC>(host->shared_from_this()) : nullptr;
}

void cancelTouchupPanel(ui::ViewController& panel, const WeakRef<LMTouchupToolView>& tool)
{
    // The tool may be gone by now; the panel is popped either way.
    if (auto alive = tool.lock())
        alive->mOverlayView->clearFilters();
    if (auto* navigation = panel.navigationController())
        navigation->popViewController(false);
}

void finishTouchupPanel(ui::ViewController& panel, bool animated)
{
    if (auto canvas = LMEditorView::current())
        canvas->applyTouchupResult();
    // Comes last because the pop may release the panel, which is not touched afterwards.
    if (auto* navigation = panel.navigationController())
        navigation->popViewController(animated);
}
