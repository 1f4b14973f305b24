/*
 * Turns the text of an SVG or CSS colour into a Color. The trimmed text is told apart by its
 * start: a '#' goes to the hex digits, "rgb(" or "rgba(" to the scanner that reads channels, and
 * the rest is looked up as a keyword by binary search. The text is lowercased once before the last
 * two, so they only deal with lower case. Each step returns none as soon as the text does not fit,
 * and no state is kept between calls.
 */
#include "platform/gfx/SvgColor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/base/Hex.h"
#include "platform/base/Strings.h"
#include "platform/gfx/SvgNumberScanner.h"

namespace gfx {

namespace {

    // A keyword and its colour packed as 0xRRGGBB. There is no room for alpha, so keywords are
    // opaque. New entries must keep the table in order, or the binary search misses names.
    struct NamedColor {
        std::string_view name;
        uint32_t rgb;
    };

    // The CSS colour keywords, sorted for binary search.
    constexpr NamedColor kNamedColors[] = {
        { "aliceblue", 0xF0F8FF },
        { "antiquewhite", 0xFAEBD7 },
        { "aqua", 0x00FFFF },
        { "aquamarine", 0x7FFFD4 },
        { "azure", 0xF0FFFF },
        { "beige", 0xF5F5DC },
        { "bisque", 0xFFE4C4 },
        { "black", 0x000000 },
        { "blanchedalmond", 0xFFEBCD },
        { "blue", 0x0000FF },
        { "blueviolet", 0x8A2BE2 },
        { "brown", 0xA52A2A },
        { "burlywood", 0xDEB887 },
        { "cadetblue", 0x5F9EA0 },
        { "chartreuse", 0x7FFF00 },
        { "chocolate", 0xD2691E },
        { "coral", 0xFF7F50 },
        { "cornflowerblue", 0x6495ED },
        { "cornsilk", 0xFFF8DC },
        { "crimson", 0xDC143C },
        { "cyan", 0x00FFFF },
        { "darkblue", 0x00008B },
        { "darkcyan", 0x008B8B },
        { "darkgoldenrod", 0xB8860B },
        { "darkgray", 0xA9A9A9 },
        { "darkgreen", 0x006400 },
        { "darkgrey", 0xA9A9A9 },
        { "darkkhaki", 0xBDB76B },
        { "darkmagenta", 0x8B008B },
        { "darkolivegreen", 0x556B2F },
        { "darkorange", 0xFF8C00 },
        { "darkorchid", 0x9932CC },
        { "darkred", 0x8B0000 },
        { "darksalmon", 0xE9967A },
        { "darkseagreen", 0x8FBC8F },
        { "darkslateblue", 0x483D8B },
        { "darkslategray", 0x2F4F4F },
        { "darkslategrey", 0x2F4F4F },
        { "darkturquoise", 0x00CED1 },
        { "darkviolet", 0x9400D3 },
        { "deeppink", 0xFF1493 },
        { "deepskyblue", 0x00BFFF },
        { "dimgray", 0x696969 },
        { "dimgrey", 0x696969 },
        { "dodgerblue", 0x1E90FF },
        { "firebrick", 0xB22222 },
        { "floralwhite", 0xFFFAF0 },
        { "forestgreen", 0x228B22 },
        { "fuchsia", 0xFF00FF },
        { "gainsboro", 0xDCDCDC },
        { "ghostwhite", 0xF8F8FF },
        { "gold", 0xFFD700 },
        { "goldenrod", 0xDAA520 },
        { "gray", 0x808080 },
        { "green", 0x008000 },
        { "greenyellow", 0xADFF2F },
        { "grey", 0x808080 },
        { "honeydew", 0xF0FFF0 },
        { "hotpink", 0xFF69B4 },
        { "indianred", 0xCD5C5C },
        { "indigo", 0x4B0082 },
        { "ivory", 0xFFFFF0 },
        { "khaki", 0xF0E68C },
        { "lavender", 0xE6E6FA },
        { "lavenderblush", 0xFFF0F5 },
        { "lawngreen", 0x7CFC00 },
        { "lemonchiffon", 0xFFFACD },
        { "lightblue", 0xADD8E6 },
        { "lightcoral", 0xF08080 },
        { "lightcyan", 0xE0FFFF },
        { "lightgoldenrodyellow", 0xFAFAD2 },
        { "lightgray", 0xD3D3D3 },
        { "lightgreen", 0x90EE90 },
        { "lightgrey", 0xD3D3D3 },
        { "lightpink", 0xFFB6C1 },
        { "lightsalmon", 0xFFA07A },
        { "lightseagreen", 0x20B2AA },
        { "lightskyblue", 0x87CEFA },
        { "lightslategray", 0x778899 },
        { "lightslategrey", 0x778899 },
        { "lightsteelblue", 0xB0C4DE },
        { "lightyellow", 0xFFFFE0 },
        { "lime", 0x00FF00 },
        { "limegreen", 0x32CD32 },
        { "linen", 0xFAF0E6 },
        { "magenta", 0xFF00FF },
        { "maroon", 0x800000 },
        { "mediumaquamarine", 0x66CDAA },
        { "mediumblue", 0x0000CD },
        { "mediumorchid", 0xBA55D3 },
        { "mediumpurple", 0x9370DB },
        { "mediumseagreen", 0x3CB371 },
        { "mediumslateblue", 0x7B68EE },
        { "mediumspringgreen", 0x00FA9A },
        { "mediumturquoise", 0x48D1CC },
        { "mediumvioletred", 0xC71585 },
        { "midnightblue", 0x191970 },
        { "mintcream", 0xF5FFFA },
        { "mistyrose", 0xFFE4E1 },
        { "moccasin", 0xFFE4B5 },
        { "navajowhite", 0xFFDEAD },
        { "navy", 0x000080 },
        { "oldlace", 0xFDF5E6 },
        { "olive", 0x808000 },
        { "olivedrab", 0x6B8E23 },
        { "orange", 0xFFA500 },
        { "orangered", 0xFF4500 },
        { "orchid", 0xDA70D6 },
        { "palegoldenrod", 0xEEE8AA },
        { "palegreen", 0x98FB98 },
        { "paleturquoise", 0xAFEEEE },
        { "palevioletred", 0xDB7093 },
        { "papayawhip", 0xFFEFD5 },
        { "peachpuff", 0xFFDAB9 },
        { "peru", 0xCD853F },
        { "pink", 0xFFC0CB },
        { "plum", 0xDDA0DD },
        { "powderblue", 0xB0E0E6 },
        { "purple", 0x800080 },
        { "rebeccapurple", 0x663399 },
        { "red", 0xFF0000 },
        { "rosybrown", 0xBC8F8F },
        { "royalblue", 0x4169E1 },
        { "saddlebrown", 0x8B4513 },
        { "salmon", 0xFA8072 },
        { "sandybrown", 0xF4A460 },
        { "seagreen", 0x2E8B57 },
        { "seashell", 0xFFF5EE },
        { "sienna", 0xA0522D },
        { "silver", 0xC0C0C0 },
        { "skyblue", 0x87CEEB },
        { "slateblue", 0x6A5ACD },
        { "slategray", 0x708090 },
        { "slategrey", 0x708090 },
        { "snow", 0xFFFAFA },
        { "springgreen", 0x00FF7F },
        { "steelblue", 0x4682B4 },
        { "tan", 0xD2B48C },
        { "teal", 0x008080 },
        { "thistle", 0xD8BFD8 },
        { "tomato", 0xFF6347 },
        { "turquoise", 0x40E0D0 },
        { "violet", 0xEE82EE },
        { "wheat", 0xF5DEB3 },
        { "white", 0xFFFFFF },
        { "whitesmoke", 0xF5F5F5 },
        { "yellow", 0xFFFF00 },
        { "yellowgreen", 0x9ACD32 },
    };

    // Reads the digits after the '#' into one number, then picks the channels out of it by how
    // many digits there were. An empty string or any other length than 3, 4, 6 or 8 gives none.
    std::optional<Color> parseHex(std::string_view digits)
    {
        uint32_t value = 0;
        for (char c : digits) {
            auto digit = base::hexDigitValue(c);
            if (!digit)
                return std::nullopt;
            // More than eight digits wrap around harmlessly, being unsigned, and are refused by
            // length below.
            value = value * 16 + static_cast<uint32_t>(*digit);
        }
        // Times 17 repeats a hex digit: 0x8 becomes 0x88, as 8 * 17 = 136. So "f80" gives 255,
        // 136, 0, the same as "ff8800".
        auto nibble = [&](int shift) { return static_cast<int>((value >> shift) & 0xF) * 17; };
        auto byte = [&](int shift) { return static_cast<int>((value >> shift) & 0xFF); };
        switch (digits.size()) {
        case 3:
            return Color::fromRGBA8(nibble(8), nibble(4), nibble(0));
        case 4:
            // The fourth digit is alpha and sits lowest, so the colour digits lie one place higher
            // than in the three-digit form.
            return Color::fromRGBA8(nibble(12), nibble(8), nibble(4), nibble(0));
        case 6:
            return Color::fromRGBA8(byte(16), byte(8), byte(0));
        case 8:
            return Color::fromRGBA8(byte(24), byte(16), byte(8), byte(0));
        default:
            return std::nullopt;
        }
    }

    // "rgb(255, 0, 0)", "rgb(100%, 0%, 0%)", "rgba(255 0 0 / 0.5)".
    std::optional<Color> parseFunctional(std::string_view arguments)
    {
        SvgNumberScanner scanner(arguments);
        // Alpha starts at 1, so three numbers give an opaque colour.
        double channels[4] = { 0, 0, 0, 1 };
        int count = 0;
        scanner.skipWhitespace();
        // Stops after four values; a fifth leaves the scanner short of the end, which is refused
        // after the loop.
        while (!scanner.atEnd() && count < 4) {
            auto number = scanner.readNumber();
            if (!number)
                return std::nullopt;
            bool percent = scanner.consume('%');
            // Plain colour numbers run from 0 to 255 but plain alpha from 0 to 1. In "255 0 0 /
            // 0.5" red is 255 / 255 = 1 and alpha stays 0.5, while a percentage is divided by 100
            // in either place, so "50%" is 0.5.
            double scale = count < 3 ? 255.0 : 1.0;
            double value = percent ? *number / 100.0 : *number / scale;
            // Out of range values are clamped rather than refused: 300 becomes 1 and -20 becomes
            // 0.
            channels[count++] = std::clamp(value, 0.0, 1.0);
            scanner.skipWhitespace();
            // At most one separator is taken, and none is needed, so values parted by spaces alone
            // are read too.
            if (!scanner.consume(','))
                scanner.consume('/');
            scanner.skipWhitespace();
        }
        // Fewer than three values is no colour: "0, 128" gives none, and so do empty brackets.
        if (!scanner.atEnd() || count < 3)
            return std::nullopt;
        return Color(channels[0], channels[1], channels[2], channels[3]);
    }

} // namespace

std::optional<Color> parseSvgColor(std::string_view text)
{
    text = SvgNumberScanner::trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.front() == '#')
        return parseHex(text.substr(1));
    // Kept in a local string because the argument view and the keyword search below both read from
    // it.
    std::string lower = base::asciiLowercased(text);
    if (lower.starts_with("rgb(") || lower.starts_with("rgba(")) {
        // Also makes sure that the length worked out below cannot go under zero, as a ')' must
        // follow the '('.
        if (lower.back() != ')')
            return std::nullopt;
        // For "rgb(1,2,3)" the bracket is at 3 and the length is 10, so 5 characters from index 4
        // are passed on: "1,2,3".
        size_t open = lower.find('(');
        return parseFunctional(std::string_view(lower).substr(open + 1, lower.size() - open - 2));
    }
    // Handled apart from the table, whose entries carry no alpha.
    if (lower == "transparent")
        return Color(0, 0, 0, 0);
    // Finds the first keyword not less than the text, which need not be equal to it.
    auto found = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), lower,
        [](const NamedColor& entry, const std::string& name) { return entry.name < name; });
    // "blu" lands on "blue" and "none" on "oldlace", so the name has to be compared before the
    // entry is used.
    if (found == std::end(kNamedColors) || found->name != lower)
        return std::nullopt;
    // Unpacks 0xRRGGBB: orange, 0xFFA500, gives 255, 165, 0.
    return Color::fromRGBA8((found->rgb >> 16) & 0xFF, (found->rgb >> 8) & 0xFF, found->rgb & 0xFF);
}

} // namespace gfx
