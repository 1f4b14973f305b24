#pragma once

#include <string_view>

#include "editor/StoryboardScenes.h"

// The base of the screens of the "PhotoEdit" storyboard (the editing screen, the save screen, text entry,
// the sticker lists and the one-time pop-ups). Its one job is the factory: instantiate<T>() makes a new T
// from the scene whose identifier is T's class name. Screens are built in code; each subclass names itself
// in kClassName and registers its scene once with registerScene<T>(). Main thread.
class LMPhotoEditBaseVC : public ui::ViewController {
public:
    static constexpr std::string_view kStoryboardName = "PhotoEdit";

    // A new screen of exactly the class T from "PhotoEdit" (a new storyboard object each call). A class
    // without its scene is a build fault, not a run-time case.
    template<typename T> static Ref<T> instantiate() { return scenes::instantiate<T>(kStoryboardName); }
    template<typename T> static void registerScene() { scenes::registerScene<T>(kStoryboardName); }
};
