#include "cutout/screens/CutoutScreens.h"

#include "cutout/screens/CutoutScreenGroups.h"

base::HookRegistrations registerCutoutScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerCutoutFlowScreens());
    hooks.add(registerMagicAIScreens());
    return hooks;
}
