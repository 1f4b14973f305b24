/*
 * Reads JSON values of uncertain type into plain text, numbers and addresses, giving a fallback
 * instead of an error. Each reader tests the value's type in turn, and a null pointer, as for an
 * absent field, counts as no value. The integer readers share truncated(), which keeps every
 * double inside the 64-bit range.
 */
#include "shell/LenientJson.h"

#include <cmath>
#include <limits>

#include "platform/base/Strings.h"

namespace shell::lenient {

namespace {

    std::int64_t truncated(double number)
    {
        // NaN fails both comparisons below and would reach the cast, which is undefined for it.
        if (std::isnan(number))
            return 0;
        // The bound is 2^63, the first double past the largest int64. Casting it or more is
        // undefined, so 1e19 gives the maximum instead.
        if (number >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (number <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(number);
    }

} // namespace

std::string text(const base::Json* value)
{
    if (!value)
        return {};
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_boolean())
        return value->get<bool>() ? "true" : "false";
    if (value->is_number_integer())
        return value->dump();
    if (value->is_number_float()) {
        double number = value->get<double>();
        // A whole float loses its fraction, so 5.0 reads "5", while 1.5 goes to dump(). Below 1e15
        // the conversion to an integer is exact.
        if (number == std::floor(number) && std::fabs(number) < 1e15)
            return std::to_string(static_cast<std::int64_t>(number));
        return value->dump();
    }
    return {};
}

std::optional<std::int64_t> numericInteger(const base::Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // An unsigned value above the signed maximum would turn negative in a plain conversion, so it
    // is clamped first.
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float())
        return truncated(value->get<double>());
    return std::nullopt;
}

std::int64_t integer(const base::Json* value)
{
    // Text is parsed here and not in numericInteger(), so "7" is 7 as an id but counts as no
    // number for sequence().
    if (auto number = numericInteger(value))
        return *number;
    if (value && value->is_string()) {
        if (auto parsed = base::parseWholeDouble(value->get_ref<const std::string&>()))
            return truncated(*parsed);
    }
    return 0;
}

double singleNumber(const base::Json* value)
{
    if (!value)
        return 0;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // Narrowing to float and back makes the number 0.1 equal to the text "0.1", which is parsed as
    // a float below.
    if (value->is_number())
        return static_cast<double>(static_cast<float>(value->get<double>()));
    if (value->is_string()) {
        if (auto parsed = base::parseWholeFloat(value->get_ref<const std::string&>()))
            return static_cast<double>(*parsed);
    }
    return 0;
}

std::optional<base::Url> webAddress(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    auto url = base::Url::parse(text);
    if (!url || !url->scheme() || !url->host() || url->host()->empty())
        return std::nullopt;
    return url;
}

} // namespace shell::lenient
