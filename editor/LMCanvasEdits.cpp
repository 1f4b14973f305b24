/*
 * Gives edits one path: both forms of markCanvasEdited set the document's unsaved flag and then
 * call one shared hook, and the backup notification leads into the same function.
 */
#include "editor/LMCanvasEdits.h"

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasHistory.h"
#include "editor/LMEditorView.h"

namespace {

CanvasEditedHook& canvasEditedObserver()
{
    static CanvasEditedHook hook;
    return hook;
}

void reportCanvasEdited()
{
    if (canvasEditedObserver())
        canvasEditedObserver()();
}

} // namespace

void markCanvasEdited(CanvasDocumentHost& canvas)
{
    canvas.document().setHasEdits(true);
    reportCanvasEdited();
}

void markCanvasEdited()
{
    if (auto canvas = LMEditorView::current())
        canvas->document().setHasEdits(true);
    reportCanvasEdited();
}

base::ObserverId observeRecordedCanvasEdits(LMEditorView& canvas)
{
    return base::NotificationCenter::defaultCenter().addObserver(
        LMDidUpdateBackupForUndoRedoNotification, [&canvas](const base::Notification& notification) {
            // The pointer form of any_cast yields null when the notification carries another type,
            // so such notices are dropped; includes then filters out managers that are not among
            // this canvas's stacks.
            auto* manager = std::any_cast<Ref<LMBackupManager>>(&notification.object);
            if (manager && *manager && LMCanvasHistory(canvas).includes(**manager))
                markCanvasEdited(canvas);
        });
}

CanvasEditedHook::Registration installCanvasEditedObserverForTesting(CanvasEditedHook::Function observer)
{
    return canvasEditedObserver().install(std::move(observer));
}
