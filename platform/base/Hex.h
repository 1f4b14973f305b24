#pragma once

#include <optional>

namespace base {

// Reading hexadecimal text, as colours, UUIDs and percent-escapes spell it. Any thread.

// The value of one hex digit, either case ('7' → 7, 'b' and 'B' → 11); nullopt for any other character.
constexpr std::optional<int> hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// The byte two hex digits spell, high digit first ("7f" → 127); nullopt when either is not a hex digit.
constexpr std::optional<int> hexByteValue(char high, char low)
{
    auto highValue = hexDigitValue(high);
    auto lowValue = hexDigitValue(low);
    if (!highValue || !lowValue)
        return std::nullopt;
    return *highValue * 16 + *lowValue;
}

} // namespace base
