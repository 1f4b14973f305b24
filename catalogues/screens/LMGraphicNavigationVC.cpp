/*
 * Builds the sticker browser's navigation stack, falling back to a second root screen when the
 * storyboard cannot supply the first, and rewinds the stack after dismissal.
 */
#include "catalogues/screens/LMGraphicNavigationVC.h"

#include "catalogues/screens/LMStickerSubMenuVC.h"
#include "editor/LMPhotoEditBaseVC.h"

Ref<LMGraphicNavigationVC> LMGraphicNavigationVC::make()
{
    Ref<ui::ViewController> root;
    if (auto storyboard = ui::Storyboard::named(LMPhotoEditBaseVC::kStoryboardName))
        root = storyboard->instantiateViewController(kCatalogueClassName);
    if (!root)
        root = controls::LMToolBaseVC::instantiate<LMStickerSubMenuVC>(LMStickerSubMenuVC::kClassName);
    auto navigation = base::makeRef<LMGraphicNavigationVC>(std::move(root));
    // Its screens draw their own back buttons.
    navigation->setNavigationBarHidden(true);
    return navigation;
}

void LMGraphicNavigationVC::viewDidDisappear(bool animated)
{
    LMCatalogueNavigationVC::viewDidDisappear(animated);
    // Disappearing can also mean being covered by another screen, so only a real dismissal
    // rewinds. No animation is needed out of sight.
    if (isBeingDismissed() && viewControllers().size() > 1)
        popToRootViewController(false);
}
