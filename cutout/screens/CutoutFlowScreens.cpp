#include "cutout/screens/CutoutScreenGroups.h"

base::HookRegistrations registerCutoutFlowScreens()
{
    return {};
}
