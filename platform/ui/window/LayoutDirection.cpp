/*
 * Answers which way the interface runs: an installed direction wins, otherwise the locale of the
 * user's messages decides.
 */
#include "platform/ui/window/LayoutDirection.h"

#include "platform/base/LanguageDirection.h"

namespace ui {

namespace {

    base::Installed<UserInterfaceLayoutDirection>& installedDirections()
    {
        static base::Installed<UserInterfaceLayoutDirection> directions;
        return directions;
    }

} // namespace

UserInterfaceLayoutDirection LayoutDirection::current()
{
    if (auto* installed = installedDirections().current())
        return *installed;
    // Worked out once, on the first call that finds nothing installed, so a later locale change is
    // not seen, while an installed direction is checked on each call.
    static const UserInterfaceLayoutDirection fromLanguage = base::isRightToLeftLocale(base::userMessagesLocaleName())
        ? UserInterfaceLayoutDirection::RightToLeft
        : UserInterfaceLayoutDirection::LeftToRight;
    return fromLanguage;
}

LayoutDirection::Registration LayoutDirection::install(UserInterfaceLayoutDirection direction)
{
    return installedDirections().install(direction);
}

} // namespace ui
