#pragma once

#include <functional>
#include <string_view>

#include "platform/base/Ref.h"
#include "platform/host/WindowScale.h"

namespace ui {
class ApplicationDelegate;
}

namespace host {

struct LaunchArguments;

// What a program needs of the data home (base::Paths): to keep work there, or only to read what is there.
enum class HomeUse {
    Keeps,
    Reads,
};

// The program entry (the platform's application main): parses the command line, checks that the data home serves
// `use` (else it says why, in a message box too when it would have opened a window, and ends with 1), configures
// the screen, registers the bundle's fonts, launches the application with the delegate and runs it in a window
// (SDL) or, with --headless or a script, headless on a manual clock. Returns the process exit code: 0, 1 when a
// script failed, the window could not open (no display: a message says how to run headless) or the home cannot
// serve, 2 for a bad command line.
// `program` names the program in its usage (printed on standard output for --help) and its messages;
// `windowTitle` is its window's title.
int appMain(int argc, char** argv, std::string_view program,
    const std::function<Ref<ui::ApplicationDelegate>()>& makeDelegate, HomeUse use = HomeUse::Keeps,
    WindowPlace place = WindowPlace::Centred, std::string_view windowTitle = "Vantor");
int runApplication(const LaunchArguments&, Ref<ui::ApplicationDelegate>);

// Whether a window can be shown ($DISPLAY or $WAYLAND_DISPLAY is set).
bool displayAvailable();

} // namespace host
