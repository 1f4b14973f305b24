#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/GraphicListScreens.h"
#include "catalogues/screens/StickerCatalogueScreens.h"

base::HookRegistrations registerStickerScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerGraphicListScreens());
    registerStickerCatalogueScreens();
    return hooks;
}
