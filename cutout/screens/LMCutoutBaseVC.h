#pragma once

#include <string>
#include <string_view>

#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

// The base of the screens of the "Cutout" storyboard, made by name through instantiate. Main thread only.
class LMCutoutBaseVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "Cutout";

    // A new screen of the class registered under `identifier` (the class's own name), or null.
    template<typename T> static Ref<T> instantiate(std::string_view identifier)
    {
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        return storyboard ? storyboard->instantiate<T>(identifier) : nullptr;
    }

    // Registers T under its class name.
    template<typename T> static void registerScene()
    {
        ui::Storyboard::registerScene(kStoryboardName, std::string(T::kClassName),
            [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<T>()); });
    }

    // Whether a swipe from the left edge may take this screen back; a screen that paints up to that edge says
    // no, and its own Back button stays.
    virtual bool allowsEdgeSwipeBack() const { return true; }
};
