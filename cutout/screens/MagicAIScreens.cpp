#include "cutout/screens/CutoutScreenGroups.h"

base::HookRegistrations registerMagicAIScreens()
{
    return {};
}
