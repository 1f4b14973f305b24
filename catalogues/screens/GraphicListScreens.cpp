#include "catalogues/screens/GraphicListScreens.h"

#include "catalogues/screens/LMGraphicListVC.h"
#include "catalogues/screens/LMStickerSearchVC.h"

base::HookRegistrations registerGraphicListScreens()
{
    LMPhotoEditBaseVC::registerScene<LMGraphicListVC>();
    LMPhotoEditBaseVC::registerScene<LMStickerSearchVC>();
    return {};
}
