#pragma once

#include <string_view>

#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/AppEnumerations.h"

namespace controls {

// The base of the screens of the "SelectPhoto" storyboard (photo chooser, image wizard, trim screen,
// image search): where a picking screen's result goes. Main thread only.
class LMSelectPhotoBaseVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "SelectPhoto";

    shell::LM_MODE editMode { shell::LM_MODE::_DESIGN };
    // True: results open the editor (the start page's road); false: they go to the screen's delegate.
    bool isFromStartPage { false };

    // A new screen of the class registered under `identifier` (the class's own name), or null.
    template<typename T> static Ref<T> instantiate(std::string_view identifier)
    {
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        return storyboard ? storyboard->instantiate<T>(identifier) : nullptr;
    }
};

} // namespace controls
