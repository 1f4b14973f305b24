/*
 * Gathers the store screens' hook registrations into one set for the caller.
 */
#include "cutout/screens/CutoutScreenGroups.h"
#include "cutout/screens/CutoutStoreScreens.h"

base::HookRegistrations registerCutoutFlowScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerCutoutStoreScreens());
    return hooks;
}
