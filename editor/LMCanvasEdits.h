#pragma once

#include "platform/base/Hook.h"

class LMEditorView;

// The one way a change leaves a canvas with unsaved edits: the canvas's document says so until the next save,
// and the installed observer (tests count edits with it) hears of each mark. Main thread.
void markCanvasEdited(LMEditorView& canvas);
// The same for the current canvas (LMEditorView::current()); the observer hears of it even when there is none.
void markCanvasEdited();

using CanvasEditedHook = base::Hook<void()>;
CanvasEditedHook::Registration installCanvasEditedObserver(CanvasEditedHook::Function);
