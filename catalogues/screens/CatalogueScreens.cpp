#include "catalogues/screens/CatalogueScreens.h"

#include "catalogues/screens/CatalogueScreenGroups.h"

base::HookRegistrations registerCatalogueScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerTemplateChooserScreens());
    hooks.add(registerNavigationScreens());
    hooks.add(registerCollageScreens());
    hooks.add(registerMemeScreens());
    hooks.add(registerStickerScreens());
    return hooks;
}
