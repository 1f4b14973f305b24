#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/GraphicListScreens.h"

base::HookRegistrations registerStickerScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerGraphicListScreens());
    return hooks;
}
