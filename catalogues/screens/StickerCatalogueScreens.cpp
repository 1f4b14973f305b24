#include "catalogues/screens/StickerCatalogueScreens.h"

#include "catalogues/screens/LMGraphicCategoryListVC.h"

void registerStickerCatalogueScreens()
{
    LMPhotoEditBaseVC::registerScene<LMGraphicCategoryListVC>();
}
