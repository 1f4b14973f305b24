/*
 * Holds one process-wide screen whose size, scale and idiom come from configuration, and works out
 * its light or dark style from environment variables. The constructor reads the style once; a
 * later change in the environment counts only after another refresh.
 */
#include "platform/ui/window/Screen.h"

#include <cstdlib>
#include <string_view>

#include "platform/base/Strings.h"

namespace ui {

Screen::Screen()
{
    refreshSystemInterfaceStyle();
}

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

void Screen::configure(const Configuration& configuration)
{
    m_configuration = configuration;
}

InterfaceOrientation Screen::orientation() const
{
    // A square counts as portrait; 844x390 gives LandscapeRight, and LandscapeLeft is never
    // returned.
    if (m_configuration.size.width > m_configuration.size.height)
        return InterfaceOrientation::LandscapeRight;
    return InterfaceOrientation::Portrait;
}

void Screen::setSystemInterfaceStyle(InterfaceStyle style)
{
    m_systemStyle = style == InterfaceStyle::Unspecified ? InterfaceStyle::Light : style;
}

void Screen::refreshSystemInterfaceStyle()
{
    if (const char* forced = std::getenv("VANTOR_INTERFACE_STYLE")) {
        std::string value = base::lowercased(forced);
        // Any other value, such as "auto", falls through to the GTK theme.
        if (value == "dark" || value == "light") {
            setSystemInterfaceStyle(value == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
            return;
        }
    }
    if (const char* theme = std::getenv("GTK_THEME")) {
        std::string value = base::lowercased(theme);
        std::string_view view(value);
        if (view.ends_with(":dark") || view.ends_with("-dark")) {
            setSystemInterfaceStyle(InterfaceStyle::Dark);
            return;
        }
    }
    setSystemInterfaceStyle(InterfaceStyle::Light);
}

} // namespace ui
