/*
 * Checks stored effect records, shortens overlong ones and reads the numbers in them.
 * boundEffectSteps edits a record only once isApplicableEffect has accepted it, and
 * storedEffectStrength goes through storedNumber, so an unreadable strength becomes 1.
 */
#include "photoedit/EffectRecord.h"

#include <cmath>

#include "platform/base/Strings.h"
#include "shell/AppUtils.h"

bool isApplicableEffect(const base::Json& effect)
{
    auto* steps = base::member(effect, "Effect");
    return steps && base::isArrayOfObjects(*steps);
}

std::size_t boundEffectSteps(base::Json& effect)
{
    if (!isApplicableEffect(effect))
        return 0;
    auto& steps = effect["Effect"];
    // Taken before the cut, so the caller can compare it with the limit and word the message with
    // the original number.
    auto count = steps.size();
    if (count > kMaxEffectSteps)
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(kMaxEffectSteps), steps.end());
    return count;
}

std::string effectStepsCutMessage(std::size_t storedSteps)
{
    return "This effect has " + std::to_string(storedSteps) + " steps; only the first "
        + std::to_string(kMaxEffectSteps) + " are applied.";
}

std::optional<double> storedNumber(const base::Json* value)
{
    if (!value || !(value->is_number() || value->is_string()))
        return std::nullopt;
    if (value->is_string() && !base::parseWholeFloat(value->get_ref<const std::string&>()))
        return std::nullopt;
    double number = shell::AppUtils::cgFloatValue(value);
    // A number beyond the range of a 32-bit float, such as 1e39, is refused here as infinite.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

double storedEffectStrength(const base::Json& effect)
{
    return storedNumber(base::member(effect, "zoom")).value_or(1.0);
}
