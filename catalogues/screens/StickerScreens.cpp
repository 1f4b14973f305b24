#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/StickerCatalogueScreens.h"

base::HookRegistrations registerStickerScreens()
{
    registerStickerCatalogueScreens();
    return {};
}
