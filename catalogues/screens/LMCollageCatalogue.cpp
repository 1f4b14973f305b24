/*
 * Turns loosely typed catalogue records into item numbers and names, and a screen width into a
 * grid item size. Missing or mistyped fields give an empty result instead of an error, so callers
 * can pass a record unchecked.
 */
#include "catalogues/screens/LMCollageCatalogue.h"

#include <algorithm>
#include <cmath>

namespace LMCollageCatalogue {

std::vector<int> itemNumbers(const base::Json* category, std::optional<int> limit)
{
    std::vector<int> numbers;
    if (!category || !category->is_object())
        return numbers;
    auto* count = base::member(*category, "ItemCount");
    if (!count || !count->is_number_integer() || count->get<std::int64_t>() < 1)
        return numbers;
    // Clamped while still 64 bits wide, so the int loop below cannot overflow.
    auto last = std::min<std::int64_t>(count->get<std::int64_t>(), kMaximumItemCount);
    if (limit)
        last = std::min<std::int64_t>(last, *limit);
    for (int number = 1; number <= last; ++number)
        numbers.push_back(number);
    auto* exclude = base::member(*category, "Exclude");
    if (!exclude || !exclude->is_array())
        return numbers;
    // Exclusion comes after the limit and nothing is refilled: a count of 12, a limit of 9 and
    // exclusions 2 and 4 leave 1, 3, 5, 6, 7, 8, 9.
    std::erase_if(numbers, [exclude](int number) {
        return std::any_of(exclude->begin(), exclude->end(), [number](const base::Json& entry) {
            return entry.is_number_integer() && entry.get<std::int64_t>() == number;
        });
    });
    return numbers;
}

std::string catalogueKey(shell::LM_APP_TARGET target)
{
    return shell::rawValue(target) == "cover" ? "CoverCollages" : "Collages";
}

gfx::Size gridItemSize(double shorterSide, bool phone)
{
    double columns = phone ? 3 : 6;
    // A phone 390 points wide gives (390 - 20 - 20) / 3 = 116.67, so 116 wide and 87 high;
    // rounding down keeps all columns on one line.
    double width = std::floor((shorterSide - 20 - (columns - 1) * 10) / columns);
    return { width, std::floor(width * 3 * 0.25) };
}

std::string categoryName(const base::Json* category)
{
    if (!category || !category->is_object())
        return {};
    auto* name = base::member(*category, "Name");
    return name && name->is_string() ? name->get<std::string>() : std::string();
}

} // namespace LMCollageCatalogue
