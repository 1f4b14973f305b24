#pragma once

#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Path.h"

namespace gfx {

// How an SVG fill or stroke is painted: not at all, with a colour, or with a paint server (gradient,
// pattern) named by id, which keeps the fallback colour the document gave (black when it gave none).
struct SvgPaint {
    enum class Kind {
        None,
        Color,
        Reference,
    };

    Kind kind { Kind::None };
    Color color;
    std::string reference;

    static SvgPaint none() { return {}; }
    static SvgPaint solid(Color color) { return { Kind::Color, color, {} }; }

    bool isNone() const { return kind == Kind::None; }
    bool operator==(const SvgPaint&) const = default;
};

// The computed presentation of one SVG element: inherited properties already resolved. Lengths are in
// the element's user units, except in an SvgLayer, where the stroke width is in document pixels.
struct SvgStyle {
    SvgPaint fill { SvgPaint::solid(Color(0, 0, 0)) };
    SvgPaint stroke;
    double strokeWidth { 1 };
    double fillOpacity { 1 };
    double strokeOpacity { 1 };
    // Of this element and its content as a whole; not inherited.
    double opacity { 1 };
    FillRule fillRule { FillRule::NonZero };
    bool visible { true };
    // What "currentColor" stands for.
    Color currentColor { 0, 0, 0 };

    bool operator==(const SvgStyle&) const = default;
};

} // namespace gfx
