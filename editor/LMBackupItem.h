#pragma once

#include <any>
#include <cstdint>

#include "editor/LMBackupType.h"
#include "platform/base/Ref.h"

// One undo record: the kind of edit and the values before and after it. Made once and then only moved
// between the undo and redo stacks of one LMBackupManager, which flips isUndo; it is never copied, so it
// keeps its identity through any number of undo and redo steps. Held in a Ref; main thread.
class LMBackupItem {
public:
    // isUndo starts true. An empty std::any is a value that is none.
    static Ref<LMBackupItem> create(LMBackupType, std::any previous, std::any after);

    LMBackupItem(LMBackupType type, std::any previous, std::any after)
        : type(type)
        , previous(std::move(previous))
        , after(std::move(after))
    {
    }
    LMBackupItem(const LMBackupItem&) = delete;
    LMBackupItem& operator=(const LMBackupItem&) = delete;

    // previous when isUndo is true, else after.
    const std::any& value() const { return isUndo ? previous : after; }

    LMBackupType type;
    // The direction of the next application: true applies previous (undo), false applies after (redo).
    bool isUndo { true };
    std::any previous;
    std::any after;
    // When the record last moved onto a stack (added, undone or redone), counted across every manager: the
    // canvas's history takes the newest step of several stacks by it.
    uint64_t order { 0 };
};
