#pragma once

#include <functional>
#include <string_view>

#include "platform/base/Ref.h"

namespace ui {
class ApplicationDelegate;
}

namespace host {

struct LaunchArguments;

// The program entry (the platform's application main): parses the command line, configures the screen,
// registers the bundle's fonts, launches the application with the delegate and runs it in a window (SDL)
// or, with --headless or a script, headless on a manual clock. Returns the process exit code: 0, 1 when a
// script failed or the window could not open (no display: a message says how to run headless), 2 for a bad
// command line. `program` names the program in its usage (printed on standard output for --help) and its
// messages.
int appMain(
    int argc, char** argv, std::string_view program, const std::function<Ref<ui::ApplicationDelegate>()>& makeDelegate);
int runApplication(const LaunchArguments&, Ref<ui::ApplicationDelegate>);

// Whether a window can be shown ($DISPLAY or $WAYLAND_DISPLAY is set).
bool displayAvailable();

} // namespace host
