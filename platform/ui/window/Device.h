#pragma once

#include <string>

#include "platform/ui/window/Screen.h"

namespace ui {

// The device the app runs on (the platform's current device). The model name never starts with "iPhone",
// so features keyed to that model (haptics) stay off. Main thread only.
class Device {
public:
    static Device& current();

    std::string model() const { return "Linux"; }
    UserInterfaceIdiom userInterfaceIdiom() const { return Screen::main().idiom(); }
    InterfaceOrientation orientation() const { return Screen::main().orientation(); }

private:
    Device() = default;
};

} // namespace ui
