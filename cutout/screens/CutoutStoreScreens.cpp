#include "cutout/screens/CutoutStoreScreens.h"

#include "cutout/screens/LMNewCutoutToolVC.h"

base::HookRegistrations registerCutoutStoreScreens()
{
    LMNewCutoutToolVC::registerScene();
    return {};
}
