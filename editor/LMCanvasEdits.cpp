#include "editor/LMCanvasEdits.h"

#include "editor/LMCanvasDocument.h"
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

void markCanvasEdited(LMEditorView& canvas)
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

CanvasEditedHook::Registration installCanvasEditedObserver(CanvasEditedHook::Function observer)
{
    return canvasEditedObserver().install(std::move(observer));
}
