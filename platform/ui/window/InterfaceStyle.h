#pragma once

namespace ui {

// Light or dark appearance. Raw values are the platform's (0 unspecified, 1 light, 2 dark), which settings
// store; unspecified means "follow the system".
enum class InterfaceStyle {
    Unspecified = 0,
    Light = 1,
    Dark = 2,
};

} // namespace ui
