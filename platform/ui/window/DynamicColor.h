#pragma once

#include <string>

#include "platform/gfx/Color.h"
#include "platform/ui/window/InterfaceStyle.h"

namespace ui {

// A colour with a light and a dark variant, resolved when it is used (at draw time) against the current
// interface style. Fixed colours have the same value in both. A plain value.
struct DynamicColor {
    gfx::Color light;
    gfx::Color dark;

    constexpr DynamicColor() = default;
    constexpr DynamicColor(gfx::Color color)
        : light(color)
        , dark(color)
    {
    }
    constexpr DynamicColor(gfx::Color light, gfx::Color dark)
        : light(light)
        , dark(dark)
    {
    }

    bool operator==(const DynamicColor&) const = default;
    bool isFixed() const { return light == dark; }

    gfx::Color resolved(InterfaceStyle) const;
    // Against TraitCollection::currentStyle().
    gfx::Color resolved() const;
    [[nodiscard]] DynamicColor withAlpha(double alpha) const
    {
        return { light.withAlpha(alpha), dark.withAlpha(alpha) };
    }

    // The system colours controls use by default.
    static DynamicColor label();
    static DynamicColor secondaryLabel();
    static DynamicColor placeholderText();
    static DynamicColor systemBackground();
    static DynamicColor secondarySystemBackground();
    static DynamicColor separator();
    static DynamicColor systemFill();
    static DynamicColor systemBlue();
    static DynamicColor systemGreen();
    static DynamicColor systemRed();
    static DynamicColor systemGray();
    static DynamicColor systemGray4();

    std::string toString() const;
};

} // namespace ui
