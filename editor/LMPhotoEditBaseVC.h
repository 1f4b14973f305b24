#pragma once

#include <string_view>

#include "platform/base/Assert.h"
#include "platform/base/Ref.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

// The base of the screens of the "PhotoEdit" storyboard (the editing screen, the save screen, text entry,
// the sticker lists and the one-time pop-ups). Its one job is the factory: instantiate<T>() makes a new T
// from the scene whose identifier is T's class name. Screens are built in code; each subclass names itself
// in kClassName and registers its scene once with registerScene<T>(). Main thread.
class LMPhotoEditBaseVC : public ui::ViewController {
public:
    static constexpr std::string_view kStoryboardName = "PhotoEdit";

    // A new screen of exactly the class T from "PhotoEdit" (a new storyboard object each call). A class
    // without its scene is a build fault, not a run-time case.
    template<typename T> static Ref<T> instantiate()
    {
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        VANTOR_ASSERT(storyboard.has_value());
        auto screen = storyboard->template instantiate<T>(T::kClassName);
        VANTOR_ASSERT(screen != nullptr);
        return screen;
    }

    template<typename T> static void registerScene()
    {
        ui::Storyboard::registerScene(std::string(kStoryboardName), std::string(T::kClassName),
            [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<T>()); });
    }
};
