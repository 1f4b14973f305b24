#pragma once

#include <cstdint>
#include <limits>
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
    // A record's "sequence": its integer, or the largest one when there is none, so such records sort last.
    inline std::int64_t sequence(const base::Json* value)
    {
        return numericInteger(value).value_or(std::numeric_limits<std::int64_t>::max());
    }

    // The fields every catalogue category carries besides its list: id, name, tag and sequence.
    template<class Category> void readCategoryFields(Category& category, const base::Json& object)
    {
        category.id = integer(base::member(object, "id"));
        category.name = text(base::member(object, "name"));
        category.tag = text(base::member(object, "tag"));
        category.sequence = sequence(base::member(object, "sequence"));
    }

} // namespace lenient

} // namespace shell
