/*
 * Ties three screens to their storyboards: two go through the photo editing base class's helper,
 * the colour panel is registered directly on the tool storyboard.
 */
#include "catalogues/screens/GraphicListScreens.h"

#include "catalogues/screens/LMGraphicListVC.h"
#include "catalogues/screens/LMSVGColorVC.h"
#include "catalogues/screens/LMStickerSearchVC.h"

void registerGraphicListScreens()
{
    LMPhotoEditBaseVC::registerScene<LMGraphicListVC>();
    LMPhotoEditBaseVC::registerScene<LMStickerSearchVC>();
    ui::Storyboard::registerScene(controls::LMToolBaseVC::kStoryboardName, std::string(LMSVGColorVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMSVGColorVC>()); });
}
