/*
 * Registers the graphic list scenes first, then the sticker catalogue and its panel.
 */
#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/GraphicListScreens.h"
#include "catalogues/screens/StickerCatalogueScreens.h"

void registerStickerScreens()
{
    registerGraphicListScreens();
    registerStickerCatalogueScreens();
}
