/*
 * Turns hex text and JSON values into colours and colours back into text or an integer. On the way
 * in, colorFromJsonValue hands its value to colorFromHexString, which pads the text to a full
 * RRGGBBAA form, lets scanHex read it and splits the low 32 bits into four bytes. On the way out,
 * the three writers scale each component through componentByte, so they agree on how fractions are
 * cut. Nothing is kept between calls.
 */
#include "shell/HexColor.h"

#include <limits>

#include "platform/base/Hex.h"
#include "platform/base/Strings.h"

namespace shell {

namespace {

    // Skips "#" characters, then reads the longest run of hex digits; more digits than 64 bits hold
    // saturate, as the platform's scanner does.
    std::uint64_t scanHex(std::string_view text)
    {
        size_t index = 0;
        while (index < text.size() && text[index] == '#')
            ++index;
        std::uint64_t value = 0;
        bool overflowed = false;
        for (; index < text.size(); ++index) {
            auto digit = base::hexDigitValue(text[index]);
            if (!digit)
                break;
            // Tested before the shift, which would push the top digit out. The flag sticks, so 17
            // significant digits end as all ones and the colour comes out opaque white; leading
            // zeros do not count.
            if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
                overflowed = true;
            value = (value << 4) | static_cast<std::uint64_t>(*digit);
        }
        return overflowed ? std::numeric_limits<std::uint64_t>::max() : value;
    }

    int componentByte(double component)
    {
        return static_cast<int>(component * 255);
    }

} // namespace

gfx::Color colorFromHexString(std::optional<std::string_view> text)
{
    std::string normalised;
    if (!text) {
        normalised = "00000000";
    } else {
        std::string_view rest = *text;
        // Dropped before the length is measured, so "#abc" counts as three digits.
        if (!rest.empty() && rest.front() == '#')
            rest.remove_prefix(1);
        if (rest.size() == 3 || rest.size() == 4) {
            for (char c : rest)
                normalised.append(2, c);
        } else {
            normalised = rest;
        }
        // "FF8000" becomes "FF8000ff", opaque orange. Empty text becomes "ff", opaque black,
        // unlike the transparent black of absent text.
        if (normalised.size() < 8)
            normalised += "ff";
    }
    auto value = static_cast<std::uint32_t>(scanHex(normalised) & 0xFFFFFFFFu);
    return gfx::Color::fromRGBA8(static_cast<int>((value >> 24) & 0xFF), static_cast<int>((value >> 16) & 0xFF),
        static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

gfx::Color colorFromJsonValue(const base::Json* value)
{
    if (value && value->is_number_integer()) {
        // Both branches keep the low 32 bits, so -1 reads as FFFFFFFF. Six digits at least keep
        // small numbers clear of the doubling: 0x123 becomes "000123", not "112233".
        auto number = value->is_number_unsigned() ? static_cast<std::uint32_t>(value->get<std::uint64_t>())
                                                  : static_cast<std::uint32_t>(value->get<std::int64_t>());
        return colorFromHexString(base::formatted("%06X", number));
    }
    if (value && value->is_string())
        return colorFromHexString(value->get_ref<const std::string&>());
    return colorFromHexString(std::nullopt);
}

std::string hexString(const gfx::Color& color)
{
    return base::formatted("#%02X%02X%02X%02X", componentByte(color.red), componentByte(color.green),
        componentByte(color.blue), componentByte(color.alpha));
}

std::string hexStringRGB(const gfx::Color& color)
{
    auto components = color.components();
    if (components.size() != 4 && components.size() >= 2)
        components = { components[0], components[0], components[0], components[1] };
    // Reached with too few components only when the colour has none or one, as a white and alpha
    // pair was widened above.
    if (components.size() < 3)
        return {};
    return base::formatted(
        "#%02X%02X%02X", componentByte(components[0]), componentByte(components[1]), componentByte(components[2]));
}

std::int64_t rgbIntValue(const gfx::Color& color)
{
    // Red 1, green 0.5 and blue 0 give 255 * 65536 + 127 * 256 + 0 = 16744192, which is 0xFF7F00.
    return static_cast<std::int64_t>(componentByte(color.red)) * 65536 + componentByte(color.green) * 256
        + componentByte(color.blue);
}

} // namespace shell
