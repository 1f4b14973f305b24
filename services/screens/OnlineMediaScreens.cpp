#include "services/screens/OnlineMediaScreens.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "services/screens/LMBackgroundImagesVC.h"
#include "services/screens/LMFeaturedGifListCell.h"
#include "services/screens/LMGiphyGifListCell.h"
#include "services/screens/LMImageListVC.h"
#include "services/screens/LMSelectGIFVC.h"
#include "services/screens/LMSelectGiphyGifVC.h"
#include "services/screens/LMSelectTenorGifVC.h"
#include "services/screens/LMStockImagesCell.h"
#include "services/screens/LMTenorGifListCell.h"

namespace {

template<typename Screen> void registerSelectPhotoScene()
{
    ui::Storyboard::registerScene(std::string(controls::LMSelectPhotoBaseVC::kStoryboardName),
        std::string(Screen::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Screen>()); });
}

template<typename Row> void registerRow(controls::LM_LIST_CELL_TYPE kind)
{
    controls::LMHomeRowRegistry::registerRow(
        kind, [] { return std::static_pointer_cast<controls::LMBaseListCell>(Row::create()); });
}

} // namespace

void registerOnlineMediaScreens()
{
    registerSelectPhotoScene<LMSelectGiphyGifVC>();
    registerSelectPhotoScene<LMSelectTenorGifVC>();
    registerSelectPhotoScene<LMImageListVC>();
    registerSelectPhotoScene<LMSelectGIFVC>();
    registerSelectPhotoScene<LMBackgroundImagesVC>();
    using Kind = controls::LM_LIST_CELL_TYPE;
    registerRow<LMTenorGifListCell>(Kind::_tenor_gif);
    registerRow<LMGiphyGifListCell>(Kind::_giphy_gif);
    registerRow<LMFeaturedGifListCell>(Kind::_featured_gif);
    registerRow<LMStockImagesCell>(Kind::_stock_image);
}
