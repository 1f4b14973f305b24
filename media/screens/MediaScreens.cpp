#include "media/screens/MediaScreens.h"

#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/ui/screens/Storyboard.h"
#include "services/screens/LMTenorGifListCell.h"

base::HookRegistrations registerMediaScreens()
{
    std::string storyboard(controls::LMSelectPhotoBaseVC::kStoryboardName);
    ui::Storyboard::registerScene(storyboard, std::string(LMSelectPhotoVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMSelectPhotoVC>()); });
    ui::Storyboard::registerScene(storyboard, std::string(LMPhotoPickerVC::kClassName), [] {
        return std::static_pointer_cast<ui::ViewController>(
            base::makeRef<LMPhotoPickerVC>(base::makeRef<LMSelectPhotoVC>()));
    });
    ui::Storyboard::registerScene(storyboard, std::string(LMVideoTrimVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMVideoTrimVC>()); });
    base::HookRegistrations hooks;
    // The second GIF service's trending row; its picks come back through the chooser's didPickGIF.
    hooks.add(LMSelectPhotoOnlineRows::trendingGifRow().install(
        [](LMSelectPhotoVC& chooser, ui::TableView&, ui::IndexPath) -> Ref<ui::TableViewCell> {
            auto row = LMTenorGifListCell::create();
            row->delegate = WeakRef<LMTenorGifListCellDelegate>(
                std::static_pointer_cast<LMSelectPhotoVC>(chooser.shared_from_this()));
            row->isFromStartPage = chooser.isFromStartPage;
            row->updateTitleColor();
            row->updateMode();
            return row;
        }));
    return hooks;
}
