/*
 * Chooses between the two variants of a colour and supplies the default system colours as such
 * pairs. The resolved() without a style asks TraitCollection for the current one at each call, so
 * its result is a plain colour that does not follow a later style change.
 */
#include "platform/ui/window/DynamicColor.h"

#include "platform/ui/window/TraitCollection.h"

namespace ui {

gfx::Color DynamicColor::resolved(InterfaceStyle style) const
{
    // Unspecified is not looked up here; it gives the light variant, like any style other than
    // Dark.
    return style == InterfaceStyle::Dark ? dark : light;
}

gfx::Color DynamicColor::resolved() const
{
    return resolved(TraitCollection::currentStyle());
}

DynamicColor DynamicColor::label()
{
    return { gfx::Color::black(), gfx::Color::white() };
}

DynamicColor DynamicColor::secondaryLabel()
{
    // The fourth value is alpha: 153 of 255 is 60 percent, so what lies behind shows through.
    return { gfx::Color::fromRGBA8(60, 60, 67, 153), gfx::Color::fromRGBA8(235, 235, 245, 153) };
}

DynamicColor DynamicColor::placeholderText()
{
    return { gfx::Color::fromRGBA8(60, 60, 67, 76), gfx::Color::fromRGBA8(235, 235, 245, 76) };
}

DynamicColor DynamicColor::systemBackground()
{
    return { gfx::Color::white(), gfx::Color::black() };
}

DynamicColor DynamicColor::secondarySystemBackground()
{
    return { gfx::Color::fromRGBA8(242, 242, 247), gfx::Color::fromRGBA8(28, 28, 30) };
}

DynamicColor DynamicColor::separator()
{
    // The variants differ in opacity too: 74 of 255 is about 29 percent in light, 153 is 60
    // percent in dark.
    return { gfx::Color::fromRGBA8(60, 60, 67, 74), gfx::Color::fromRGBA8(84, 84, 88, 153) };
}

DynamicColor DynamicColor::systemFill()
{
    return { gfx::Color::fromRGBA8(120, 120, 128, 51), gfx::Color::fromRGBA8(120, 120, 128, 92) };
}

DynamicColor DynamicColor::systemBlue()
{
    return { gfx::Color::fromRGBA8(0, 122, 255), gfx::Color::fromRGBA8(10, 132, 255) };
}

DynamicColor DynamicColor::systemGreen()
{
    return { gfx::Color::fromRGBA8(52, 199, 89), gfx::Color::fromRGBA8(48, 209, 88) };
}

DynamicColor DynamicColor::systemRed()
{
    return { gfx::Color::fromRGBA8(255, 59, 48), gfx::Color::fromRGBA8(255, 69, 58) };
}

DynamicColor DynamicColor::systemGray()
{
    // Both variants are equal, so isFixed() is true and toString() prints one colour.
    return { gfx::Color::fromRGBA8(142, 142, 147), gfx::Color::fromRGBA8(142, 142, 147) };
}

DynamicColor DynamicColor::systemGray4()
{
    return { gfx::Color::fromRGBA8(209, 209, 214), gfx::Color::fromRGBA8(58, 58, 60) };
}

std::string DynamicColor::toString() const
{
    if (isFixed())
        return light.toString();
    return "{light " + light.toString() + ", dark " + dark.toString() + "}";
}

} // namespace ui
