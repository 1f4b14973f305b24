#pragma once

#include <string_view>

#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

// The base of the AI screens of the "MagicAI" storyboard: the factory, the back action and the screen name
// logged when a screen appears. Main thread.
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

    void viewWillAppear(bool animated) override;

protected:
    // A screen without a name (a pop-up over another) logs nothing.
    LMAIBaseVC() = default;
    explicit LMAIBaseVC(std::string_view screenName)
        : m_screenName(screenName)
    {
    }

private:
    std::string_view m_screenName;
};
