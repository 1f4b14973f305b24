/*
 * Runs the registration of each screen group and gathers the two sets of hooks they return into
 * one result.
 */
#include "catalogues/screens/CatalogueScreens.h"

#include "catalogues/screens/CatalogueScreenGroups.h"

base::HookRegistrations registerCatalogueScreens()
{
    base::HookRegistrations hooks;
    hooks.add(registerTemplateChooserScreens());
    registerNavigationScreens();
    hooks.add(registerCollageScreens());
    registerMemeScreens();
    registerStickerScreens();
    return hooks;
}
