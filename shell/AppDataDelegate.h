#pragma once

#include "platform/ui/Forward.h"

namespace shell {

// What AppData and the AI screens may ask of the application delegate. Every operation is optional: the
// default answers false, meaning "not implemented", and the caller then goes on without it.
class AppDataDelegate {
public:
    virtual ~AppDataDelegate() = default;

    // Presents the onboarding screen from `screen`; true when this delegate handled the request.
    virtual bool showOnboardingScreenIn(ui::ViewController* screen)
    {
        (void)screen;
        return false;
    }
    // Presents the sign-in screen from `screen`; true when this delegate handled the request.
    virtual bool showUserAuthScreenIn(ui::ViewController* screen)
    {
        (void)screen;
        return false;
    }
};

} // namespace shell
