#pragma once

#include <array>
#include <cstddef>

// The number values of an object's drop shadow, as the shadow panel edits them and the objects record them for
// undo.
enum class LMShadowValue { distance, angle, opacity, radius };

// The entry for `which` of a table in the order of the enumeration.
template<typename T> T shadowEntry(LMShadowValue which, const std::array<T, 4>& table)
{
    return table[static_cast<std::size_t>(which)];
}
