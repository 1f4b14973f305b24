#include "cutout/screens/CutoutScreenGroups.h"

#include "cutout/screens/CutoutEditorScreens.h"

base::HookRegistrations registerCutoutFlowScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerCutoutEditorScreens());
    return hooks;
}
