#pragma once

#include <optional>
#include <string>

#include "platform/gfx/IntRect.h"
#include "platform/gfx/Size.h"

namespace host {

// What the window's scale (window pixels per point) is chosen from.
struct WindowScaleInputs {
    // $VANTOR_WINDOW_SCALE: a positive number wins over everything, held to 0.5 .. 4.
    std::optional<std::string> forced;
    // $GDK_SCALE: the whole-number scale the user gave the desktop's toolkits.
    std::optional<std::string> toolkitScale;
    // The X resource Xft.dpi: the desktop's text and interface DPI, 96 at 100 %.
    std::optional<std::string> xftDpi;
    // The monitor's diagonal DPI as the display server reports it from its physical size.
    std::optional<double> monitorDpi;
    // The window in points, and the display's usable area in pixels when known.
    gfx::Size points;
    std::optional<gfx::Size> usable;
};

// The scale as a desktop sets it: $VANTOR_WINDOW_SCALE, else $GDK_SCALE (1 .. 4), else Xft.dpi over 96 (48 .. 384),
// else the monitor's DPI over 96 (the last two in quarter steps, never below 1), at most 4; then lowered so the
// window fits 95 % of the usable area, and never below a quarter. A setting that is not a positive number is passed
// over, and one beyond its bounds held to them; either is said once on the console (base::numberSetting).
double windowScale(const WindowScaleInputs&);

// Where a program's window opens on the desktop's usable area (in its pixels).
enum class WindowPlace {
    Centred,
    // Left of where a centred window of the same size opens, a gap between them: the sticker browser, whose "+" starts
    // the app, then does not lie under the app's window. Held inside the area (against its left edge when there is
    // no room beside).
    BesideTheApp,
};
gfx::IntPoint windowOrigin(WindowPlace, gfx::IntRect usable, gfx::IntSize window);

// The inputs of this session: the environment, and Xft.dpi from the X server's resources when `x11` (read through
// the X library SDL itself uses; nothing when it cannot be opened).
WindowScaleInputs sessionWindowScaleInputs(bool x11);

} // namespace host
