#pragma once

#include "platform/base/Hook.h"

namespace ui {

enum class UserInterfaceLayoutDirection {
    LeftToRight,
    RightToLeft,
};

// The direction every view of the app lays out in (the platform's effective user-interface layout direction):
// that of the user's language, read once, unless one is installed; the installed one holds while its
// registration lives. Main thread only.
class LayoutDirection {
public:
    using Registration = base::Installed<UserInterfaceLayoutDirection>::Registration;

    static UserInterfaceLayoutDirection current();
    static Registration install(UserInterfaceLayoutDirection);
};

} // namespace ui
