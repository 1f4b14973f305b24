/*
 * Registers four scenes through their own registerScene and a maker for the _meme_image home row,
 * which calls LMMemeListCell::create each time and returns the cell as its base type.
 */
#include "catalogues/screens/CatalogueScreenGroups.h"

#include "catalogues/screens/LMLocalStickerVC.h"
#include "catalogues/screens/LMMemeListCell.h"
#include "catalogues/screens/LMMemeMenuVC.h"
#include "catalogues/screens/LMMemeStyleListVC.h"
#include "catalogues/screens/LMTemplatesOldVC.h"

void registerMemeScreens()
{
    LMMemeStyleListVC::registerScene();
    LMMemeMenuVC::registerScene();
    LMLocalStickerVC::registerScene();
    LMTemplatesOldVC::registerScene();
    controls::LMHomeRowRegistry::registerRow(controls::LM_LIST_CELL_TYPE::_meme_image,
        [] { return std::static_pointer_cast<controls::LMBaseListCell>(LMMemeListCell::create()); });
}
