#include "platform/host/WindowScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/base/SharedLibraries.h"

namespace host {

namespace {

    // The DPI of 100 % on a desktop.
    constexpr double kBaseDpi = 96;
    // Never more than this: a setting beyond it is a typo, not a screen.
    constexpr double kLargestScale = 8;

    std::optional<double> positiveNumber(const std::optional<std::string>& text)
    {
        if (!text)
            return std::nullopt;
        double value = 0;
        auto begin = text->data();
        auto end = begin + text->size();
        auto [stop, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0)
            return std::nullopt;
        return value;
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
    if (auto forced = positiveNumber(inputs.forced)) {
        scale = *forced;
    } else if (auto toolkit = positiveNumber(inputs.toolkitScale); toolkit && *toolkit == std::floor(*toolkit)) {
        scale = *toolkit;
    } else if (auto xft = positiveNumber(inputs.xftDpi)) {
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

WindowScaleInputs sessionWindowScaleInputs(bool x11)
{
    WindowScaleInputs inputs;
    inputs.forced = environment("VANTOR_WINDOW_SCALE");
    inputs.toolkitScale = environment("GDK_SCALE");
    if (x11 && !inputs.forced && !inputs.toolkitScale)
        inputs.xftDpi = xftDpiResource();
    return inputs;
}

} // namespace host
