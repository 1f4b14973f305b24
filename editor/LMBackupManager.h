#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Forward.h"
#include "platform/base/Ref.h"

// Posted after every record added and every undo or redo that moved one; the object is the manager
// (Ref<LMBackupManager>).
inline const std::string LMDidUpdateBackupForUndoRedoNotification = "LM_didUpdateBackupForUndoRedo";

// Applies a record that undo or redo moved: item.value() into the delegate's own state, without recording.
class LMBackupManagerDelegate {
public:
    virtual ~LMBackupManagerDelegate() = default;
    virtual void applyBackupItem(LMBackupManager&, LMBackupItem&) = 0;
};

// Told after a record was applied, so an open panel can refresh what it shows of the changed value.
class LMBackupManagerNotifyDelegate {
public:
    virtual ~LMBackupManagerNotifyDelegate() = default;
    virtual void didApplyBackupItem(LMBackupManager&, LMBackupItem&) = 0;
};

// The undo and redo stacks of one owner (each canvas object has one, the canvas two). It only moves records
// and calls out; it knows nothing of record kinds. Unbounded, memory only. Held in a Ref by its owner;
// main thread.
class LMBackupManager : public std::enable_shared_from_this<LMBackupManager> {
public:
    static Ref<LMBackupManager> create();

    // Appends to the undo stack, empties the redo stack and posts the notification.
    void addBackup(Ref<LMBackupItem>);
    // Moves the top undo record to the redo stack (isUndo true), then the delegate, the notify delegate and
    // the notification; nothing at all with an empty undo stack.
    void undo();
    // The mirror of undo (isUndo false); the rest of the redo stack stays.
    void redo();

    // The order of the newest record added to any manager (0 before the first); a record undone before it
    // belongs to an abandoned line of edits.
    static uint64_t latestAddedOrder();

    bool canUndo() const { return !pathArray.empty(); }
    bool canRedo() const { return !bufferArray.empty(); }

    // The undo stack; the last element is the top.
    std::vector<Ref<LMBackupItem>> pathArray;
    // The redo stack; the last element is the top.
    std::vector<Ref<LMBackupItem>> bufferArray;
    WeakRef<LMBackupManagerDelegate> delegate;
    WeakRef<LMBackupManagerNotifyDelegate> notifyDelegate;

private:
    // Moves the newest record of `from` onto `to`, applies it (undoing when `isUndo`) and posts.
    void step(std::vector<Ref<LMBackupItem>>& from, std::vector<Ref<LMBackupItem>>& to, bool isUndo);
    void post();
};
