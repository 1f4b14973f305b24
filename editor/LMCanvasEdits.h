#pragma once

#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"

class CanvasDocumentHost;
class LMEditorView;

// The one way a change leaves a canvas with unsaved edits: the canvas's document says so until the next save,
// and the installed observer (tests count edits with it) hears of each mark. Main thread.
void markCanvasEdited(CanvasDocumentHost& canvas);
// The same for the current canvas (LMEditorView::current()); the observer hears of it even when there is none.
void markCanvasEdited();

// Marks the canvas edited whenever a record is added to one of its undo stacks (LMCanvasHistory: its own, its
// design background's and those of the objects on it), and whenever one is undone or redone: a recorded change
// is an edit, wherever it was made, and an undo after a save changes what the save stored. The observer must be
// removed before the canvas goes.
base::ObserverId observeRecordedCanvasEdits(LMEditorView& canvas);

using CanvasEditedHook = base::Hook<void()>;
CanvasEditedHook::Registration installCanvasEditedObserverForTesting(CanvasEditedHook::Function);
