#include "platform/host/WindowScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/NumberSetting.h"
#include "platform/base/SharedLibraries.h"

namespace host {

namespace {

    // The DPI of 100 % on a desktop.
    constexpr double kBaseDpi = 96;
    // Below half size the phone's text cannot be read; beyond four times no screen needs it, and the window
    // would not fit one.
    constexpr double kSmallestScale = 0.5;
    constexpr double kLargestScale = 4;

    std::optional<std::string_view> textOf(const std::optional<std::string>& text)
    {
        if (!text)
            return std::nullopt;
        return std::string_view(*text);
    }

    // A DPI in quarter steps of 100 %, at least 100 %.
    double scaleForDpi(double dpi)
    {
        return std::max(1.0, std::round(dpi / kBaseDpi * 4) / 4);
    }

    std::optional<std::string> environment(const char* name)
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            return std::nullopt;
        return std::string(value);
    }

    // The X library: opened when a window is made on X11, where SDL has already mapped it.
    struct XDisplay;
    constexpr const char* kXLibraries[] = { "libX11.so.6" };
    constexpr const char* kXFunctions[] = { "XOpenDisplay", "XGetDefault", "XCloseDisplay" };

    std::optional<std::string> xftDpiResource()
    {
        static const auto* functions = new base::LoadedFunctions(kXLibraries, kXFunctions, "the X library");
        if (!functions->load().hasValue())
            return std::nullopt;
        auto open = reinterpret_cast<XDisplay* (*)(const char*)>(functions->function(0));
        auto getDefault = reinterpret_cast<char* (*)(XDisplay*, const char*, const char*)>(functions->function(1));
        auto close = reinterpret_cast<int (*)(XDisplay*)>(functions->function(2));
        XDisplay* display = open(nullptr);
        if (!display)
            return std::nullopt;
        std::optional<std::string> dpi;
        // The resource database the desktop loaded into the server (xrdb, or its settings daemon).
        if (const char* value = getDefault(display, "Xft", "dpi"))
            dpi = std::string(value);
        close(display);
        return dpi;
    }

} // namespace

double windowScale(const WindowScaleInputs& inputs)
{
    double scale = 1;
    if (auto forced
        = base::numberSetting({ "VANTOR_WINDOW_SCALE", kSmallestScale, kLargestScale, false }, textOf(inputs.forced))) {
        scale = *forced;
    } else if (auto toolkit
        = base::numberSetting({ "GDK_SCALE", 1, kLargestScale, true }, textOf(inputs.toolkitScale))) {
        scale = *toolkit;
    } else if (auto xft = base::numberSetting(
                   { "Xft.dpi", kBaseDpi * kSmallestScale, kBaseDpi * kLargestScale, false }, textOf(inputs.xftDpi))) {
        scale = scaleForDpi(*xft);
    } else if (inputs.monitorDpi && *inputs.monitorDpi > 0) {
        scale = scaleForDpi(*inputs.monitorDpi);
    }
    scale = std::min(scale, kLargestScale);
    if (inputs.usable && inputs.points.width > 0 && inputs.points.height > 0 && inputs.usable->width > 0
        && inputs.usable->height > 0) {
        double fit = std::min(
            inputs.usable->width * 0.95 / inputs.points.width, inputs.usable->height * 0.95 / inputs.points.height);
        scale = std::min(scale, fit);
    }
    return std::max(0.25, scale);
}

gfx::IntPoint windowOrigin(WindowPlace place, gfx::IntRect usable, gfx::IntSize window)
{
    // What keeps two windows side by side apart, in pixels.
    constexpr int kGap = 24;
    gfx::IntPoint centred { usable.x + (usable.width - window.width) / 2,
        usable.y + (usable.height - window.height) / 2 };
    if (place == WindowPlace::Centred)
        return centred;
    int x = centred.x - kGap - window.width;
    return { std::max(usable.x, x), centred.y };
}

WindowScaleInputs sessionWindowScaleInputs(bool x11)
{
    WindowScaleInputs inputs;
    inputs.forced = environment("VANTOR_WINDOW_SCALE");
    inputs.toolkitScale = environment("GDK_SCALE");
    // Read even when a setting above it is given: that setting may be one that is passed over.
    if (x11)
        inputs.xftDpi = xftDpiResource();
    return inputs;
}

} // namespace host
