/*
 * Creates undo records under shared ownership, moving both values in.
 */
#include "editor/LMBackupItem.h"

Ref<LMBackupItem> LMBackupItem::create(LMBackupType type, std::any previous, std::any after)
{
    return std::make_shared<LMBackupItem>(type, std::move(previous), std::move(after));
}
