#pragma once

#include <array>
#include <cstddef>

#include "editor/LMBackupItem.h"

// The number values of an object's drop shadow, as the shadow panel edits them and the objects record them for
// undo.
enum class LMShadowValue { distance, angle, opacity, radius };

// The entry for `which` of a table in the order of the enumeration.
template<typename T> T shadowEntry(LMShadowValue which, const std::array<T, 4>& table)
{
    return table[static_cast<std::size_t>(which)];
}

// The undo record of one shadow value going from `previous` to its value `now` (the four in the enumeration's
// order); `kinds` names each value's record kind.
inline Ref<LMBackupItem> shadowValueBackup(
    LMShadowValue which, double previous, const std::array<double, 4>& now, const std::array<LMBackupType, 4>& kinds)
{
    return LMBackupItem::create(shadowEntry(which, kinds), previous, shadowEntry(which, now));
}
