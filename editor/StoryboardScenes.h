#pragma once

#include <string>
#include <string_view>

#include "platform/base/Assert.h"
#include "platform/base/Ref.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

// The one way a screen class goes into a storyboard and comes out again: registered under its class name
// (T::kClassName), a new T for every instantiation. Main thread.
namespace scenes {

template<typename T> void registerScene(std::string_view storyboard)
{
    ui::Storyboard::registerScene(std::string(storyboard), std::string(T::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<T>()); });
}

// A new screen of exactly the class T. A class without its scene is a build fault, not a run-time case.
template<typename T> Ref<T> instantiate(std::string_view storyboard)
{
    auto board = ui::Storyboard::named(storyboard);
    VANTOR_ASSERT(board.has_value());
    auto screen = board->template instantiate<T>(T::kClassName);
    VANTOR_ASSERT(screen != nullptr);
    return screen;
}

} // namespace scenes
