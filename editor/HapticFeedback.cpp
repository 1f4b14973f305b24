/*
 * Vibrates through the installed handler when there is one, otherwise through the device's own
 * feedback; both functions share the hook in vibrationHandler.
 */
#include "editor/HapticFeedback.h"

#include "shell/DeviceFeedback.h"

namespace {

base::Hook<void()>& vibrationHandler()
{
    static base::Hook<void()> s_handler;
    return s_handler;
}

}

void vibrateDevice()
{
    if (auto& handler = vibrationHandler()) {
        handler();
        return;
    }
    shell::DeviceFeedback::current().vibrate();
}

base::Hook<void()>::Registration installVibrationHandler(std::function<void()> handler)
{
    return vibrationHandler().install(std::move(handler));
}
