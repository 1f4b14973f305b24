#include "catalogues/screens/GraphicListScreens.h"

#include "catalogues/screens/LMGraphicListVC.h"

base::HookRegistrations registerGraphicListScreens()
{
    LMPhotoEditBaseVC::registerScene<LMGraphicListVC>();
    return {};
}
