#pragma once

#include <vector>

#include "editor/Forward.h"
#include "platform/base/Ref.h"

class LMEditorView;

// The canvas's undo history as the header serves it while no object panel owns the header: the canvas's own
// stack, its design background's and the own stacks of the objects on it, taken newest step first across all
// of them. An object's
// gestures are recorded on its own stack; through this they stay undoable once the object is let go, and
// a step is never kept twice. Made for the moment it is asked; main thread.
class LMCanvasHistory {
public:
    explicit LMCanvasHistory(const LMEditorView&);

    // One of the canvas's stacks or the stack of an object on it.
    bool includes(const LMBackupManager&) const;
    bool canUndo() const;
    bool canRedo() const;
    // Undoes the newest step of any of the stacks; nothing when none has one.
    void undo();
    // Redoes the step undone last, unless a record was added anywhere since.
    void redo();

private:
    LMBackupManager* nextToUndo() const;
    LMBackupManager* nextToRedo() const;

    std::vector<Ref<LMBackupManager>> m_managers;
};
