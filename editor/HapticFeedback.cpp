#include "editor/HapticFeedback.h"

#include "shell/DeviceFeedback.h"

namespace {

std::function<void()>& handler()
{
    static std::function<void()> s_handler;
    return s_handler;
}

}

void vibrateDevice()
{
    if (handler()) {
        handler()();
        return;
    }
    shell::DeviceFeedback::current().vibrate();
}

void setVibrationHandler(std::function<void()> newHandler)
{
    handler() = std::move(newHandler);
}
