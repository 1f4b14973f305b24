#include "media/screens/MediaScreens.h"

#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/ui/screens/Storyboard.h"

void registerMediaScreens()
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
}
