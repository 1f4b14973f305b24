#pragma once

#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

namespace gfx::detail {

// Shortest text that reads back as the same number, for toString() in test failure messages.
inline std::string formatNumber(double value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Joins the pieces by appending, which also keeps GCC 12's -Wrestrict false alarm on `"x" + string` away.
inline std::string concat(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces)
        text.append(piece);
    return text;
}

} // namespace gfx::detail
