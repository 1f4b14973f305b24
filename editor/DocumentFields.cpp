/*
 * Reads typed members out of JSON records, turning absent or mistyped ones into a fallback instead
 * of an error. The numeric readers all pass through bounded, so callers get finite values, and
 * placement builds a whole ObjectPlacement from the single-member readers.
 */
#include "editor/DocumentFields.h"

#include <algorithm>
#include <cmath>

#include "shell/AppUtils.h"

namespace document_fields {

double bounded(double value)
{
    // NaN is tested first because std::clamp would hand it back unchanged; infinities clamp to the
    // limits.
    return std::isnan(value) ? 0 : std::clamp(value, -kLargestNumber, kLargestNumber);
}

double number(const base::Json& record, std::string_view key)
{
    return bounded(shell::AppUtils::cgFloatValue(base::member(record, key)));
}

std::optional<double> numberIfNumber(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return bounded(value->get<double>());
}

double scale(const base::Json& record, std::string_view key)
{
    // Narrows what number has already bounded: 250000 becomes 100000 there and 1000 here, and a
    // negative scale keeps its sign.
    return std::clamp(number(record, key), -kLargestScale, kLargestScale);
}

bool flag(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<bool> optionalBool(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<std::string> optionalString(const base::Json& record, std::string_view key)
{
    auto* value = base::member(record, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

ObjectPlacement placement(const base::Json& record, double missingAlpha)
{
    ObjectPlacement read;
    read.id = optionalString(record, "id");
    read.x = number(record, "x");
    read.y = number(record, "y");
    read.width = number(record, "width");
    read.height = number(record, "height");
    read.rotation = number(record, "rotation");
    // Presence decides, not readability: an "alpha" that is there but can't be read gives number's
    // 0, not missingAlpha.
    read.alpha = base::member(record, "alpha") ? number(record, "alpha") : missingAlpha;
    read.flipHorizontal = flag(record, "flipHorizontal");
    read.flipVertical = flag(record, "flipVertical");
    read.locked = flag(record, "locked");
    read.permLocked = flag(record, "permLocked");
    return read;
}

}
