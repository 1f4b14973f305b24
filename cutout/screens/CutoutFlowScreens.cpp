#include "cutout/screens/CutoutEditorScreens.h"
#include "cutout/screens/CutoutScreenGroups.h"
#include "cutout/screens/CutoutStoreScreens.h"

base::HookRegistrations registerCutoutFlowScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerCutoutStoreScreens());
    hooks.add(registerCutoutEditorScreens());
    return hooks;
}
