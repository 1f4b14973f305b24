/*
 * Adds the catalogue and the pack panel to the scene registry, where they are found by storyboard
 * and class name; the panel's factory makes a new instance per call.
 */
#include "catalogues/screens/StickerCatalogueScreens.h"

#include "catalogues/screens/LMGraphicCategoryListVC.h"
#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"
#include "platform/ui/screens/Storyboard.h"

void registerStickerCatalogueScreens()
{
    LMPhotoEditBaseVC::registerScene<LMGraphicCategoryListVC>();
    ui::Storyboard::registerScene(controls::LMToolBaseVC::kStoryboardName, LMStickerDetailsSubmenuVC::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMStickerDetailsSubmenuVC>()); });
}
