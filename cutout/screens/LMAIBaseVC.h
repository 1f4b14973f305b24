#pragma once

#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

// The base of the AI screens of the "MagicAI" storyboard: the factory and the back action. None of them
// reports a screen view. Main thread.
class LMAIBaseVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "MagicAI";

    // A new screen of the class registered under its own name, or null when it is not registered.
    template<typename T> static Ref<T> instantiate()
    {
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        return storyboard ? storyboard->instantiate<T>(T::kClassName) : nullptr;
    }

    // Pops this screen, animated, when it is on a navigation stack.
    void onBack();

protected:
    LMAIBaseVC() = default;
};
