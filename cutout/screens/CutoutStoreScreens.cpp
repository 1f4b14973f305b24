/*
 * Registers three cut-out chooser and list pieces without installing a hook, so the returned
 * registrations are empty.
 */
#include "cutout/screens/CutoutStoreScreens.h"

#include "cutout/screens/LMCutoutListCell.h"
#include "cutout/screens/LMCutoutListVC.h"
#include "cutout/screens/LMNewCutoutToolVC.h"

base::HookRegistrations registerCutoutStoreScreens()
{
    LMNewCutoutToolVC::registerScene();
    LMCutoutListVC::registerScene();
    registerCutoutListRow();
    return {};
}
