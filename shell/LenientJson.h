#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/Url.h"

namespace shell {

// The forgiving readers the web catalogue's records use: the service sends numbers as text now and then,
// and booleans where numbers belong. Any thread.
namespace lenient {

    // A text as it is; a number or boolean as its text form ("5", "1.5", "true"); anything else "".
    std::string text(const base::Json* value);
    // A number truncated toward zero, a boolean as 0 or 1, a text holding a whole decimal number; else 0.
    std::int64_t integer(const base::Json* value);
    // A number, a boolean as 0 or 1, or a text holding a decimal number, taken at single precision; else 0.
    double singleNumber(const base::Json* value);
    // Only JSON numbers and booleans: the integer when the value is one, else nullopt.
    std::optional<std::int64_t> numericInteger(const base::Json* value);
    // An http or https address with a host; nullopt for empty or malformed text.
    std::optional<base::Url> webAddress(const std::string& text);

} // namespace lenient

} // namespace shell
