#pragma once

#include <string>
#include <vector>

namespace gfx {

// The colour space a colour was made in. It matters for equality and for the component list: a grey
// colour (white + alpha) has two components, an RGB colour four.
enum class ColorSpace {
    Gray,
    RGB,
};

struct HSBA {
    double hue { 0 };
    double saturation { 0 };
    double brightness { 0 };
    double alpha { 1 };
};

// An sRGB colour with straight (not premultiplied) components, normally 0..1; values outside are kept, as
// extended-range colours are, and clamped only when drawn. Colours are equal when their colour space and
// components are.
struct Color {
    ColorSpace space { ColorSpace::RGB };
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };

    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1)
        : red(red)
        , green(green)
        , blue(blue)
        , alpha(alpha)
    {
    }

    static constexpr Color fromWhite(double white, double alpha = 1)
    {
        Color color(white, white, white, alpha);
        color.space = ColorSpace::Gray;
        return color;
    }
    // Hue 0..1 around the circle starting at red.
    static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1);
    // Bytes 0..255 per channel (straight alpha).
    static constexpr Color fromRGBA8(int r, int g, int b, int a = 255)
    {
        return { r / 255.0, g / 255.0, b / 255.0, a / 255.0 };
    }

    static constexpr Color clear() { return fromWhite(0, 0); }
    static constexpr Color black() { return fromWhite(0); }
    static constexpr Color white() { return fromWhite(1); }
    static constexpr Color gray() { return fromWhite(0.5); }
    static constexpr Color darkGray() { return fromWhite(1.0 / 3); }
    static constexpr Color lightGray() { return fromWhite(2.0 / 3); }

    bool operator==(const Color&) const = default;

    HSBA hsb() const;
    // Two components (white, alpha) for a grey colour, four (red, green, blue, alpha) otherwise.
    std::vector<double> components() const;
    [[nodiscard]] Color withAlpha(double newAlpha) const
    {
        Color color = *this;
        color.alpha = newAlpha;
        return color;
    }

    std::string toString() const;
};

} // namespace gfx
