#pragma once

#include <string>

#include "platform/gfx/Rect.h"
#include "platform/ui/window/InterfaceStyle.h"

namespace ui {

enum class UserInterfaceIdiom {
    Phone,
    Pad,
};

// Raw values are the platform's; 3 and 4 are the landscape ones.
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// The device screen the app lays out for (the platform's main screen): bounds in points, a scale (pixels per
// point) that fixes every snapshot and export size, the idiom, and the system's light or dark style. The
// values are configuration, not the monitor's: 390x844 points at scale 3 (phone) by default, 820x1180 at 2
// for a pad. A window host may change the bounds when its window is resized. Main thread only.
class Screen {
public:
    struct Configuration {
        gfx::Size size;
        double scale { 1 };
        UserInterfaceIdiom idiom { UserInterfaceIdiom::Phone };

        static Configuration phone() { return { { 390, 844 }, 3, UserInterfaceIdiom::Phone }; }
        static Configuration pad() { return { { 820, 1180 }, 2, UserInterfaceIdiom::Pad }; }
    };

    static Screen& main();

    void configure(const Configuration&);
    gfx::Rect bounds() const { return { { 0, 0 }, m_configuration.size }; }
    void setSize(gfx::Size size) { m_configuration.size = size; }
    double scale() const { return m_configuration.scale; }
    UserInterfaceIdiom idiom() const { return m_configuration.idiom; }
    // Portrait unless the bounds are wider than tall.
    InterfaceOrientation orientation() const;

    // The desktop's colour scheme as last read (what "automatic" appearance follows).
    InterfaceStyle systemInterfaceStyle() const { return m_systemStyle; }
    void setSystemInterfaceStyle(InterfaceStyle);
    // Reads the desktop's scheme again: $VANTOR_INTERFACE_STYLE ("light" or "dark"), else a GTK theme name
    // ending in ":dark" or "-dark", else light.
    void refreshSystemInterfaceStyle();

private:
    Screen();

    Configuration m_configuration { Configuration::phone() };
    InterfaceStyle m_systemStyle { InterfaceStyle::Light };
};

} // namespace ui
