#include "editor/screens/LMEditMainVC.h"

#include "editor/LMDrawingToolPicker.h"
#include "editor/LMEditorView.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/Button.h"

namespace {

kit::DrawingView* drawingSurfaceOf(const Ref<LMEditorView>& canvas)
{
    return canvas ? dynamic_cast<kit::DrawingView*>(canvas->pkCanvasView().get()) : nullptr;
}

void setDrawButtonEnabled(ui::Button& button, bool enabled)
{
    button.setEnabled(enabled);
    button.setAlpha(enabled ? 1.0 : 0.5);
}

} // namespace

void LMEditMainVC::startDrawing()
{
    auto canvas = mEditorView.lock();
    if (!canvas)
        return;
    auto surface = std::dynamic_pointer_cast<kit::DrawingView>(canvas->createDrawingCanvas());
    if (!surface)
        return;
    surface->setDrawingDidChange([this] { refreshDrawMenu(); });

    pkToolPicker = LMDrawingToolPicker::create();
    pkToolPicker->addObserver(surface);
    pkToolPicker->setVisibilityObserver([this](LMDrawingToolPicker& picker) { fitAboveToolPicker(picker); });

    viewMainHeader->setHidden(true);
    viewDrawMenu->setHidden(false);
    viewToolsContainer->setHidden(true);
    // The palette docks when the surface takes the input; its visibility change fits the canvas above it.
    pkToolPicker->setVisible(true, view());
    refreshDrawMenu();
}

void LMEditMainVC::endDrawing()
{
    auto canvas = mEditorView.lock();
    if (canvas)
        canvas->removeDrawingCanvas();
    if (pkToolPicker) {
        pkToolPicker->setVisibilityObserver(nullptr);
        pkToolPicker->setVisible(false, view());
        pkToolPicker = nullptr;
    }
    viewMainHeader->setHidden(false);
    viewDrawMenu->setHidden(true);
    viewToolsContainer->setHidden(false);
    resetEditorPosition(true);
}

void LMEditMainVC::onDrawDone()
{
    if (auto canvas = mEditorView.lock())
        canvas->commitDrawing();
    endDrawing();
}

void LMEditMainVC::onDrawCancel()
{
    endDrawing();
}

void LMEditMainVC::onDrawUndo()
{
    if (auto* surface = drawingSurfaceOf(mEditorView.lock()); surface && surface->canUndo())
        surface->undo();
    refreshDrawMenu();
}

void LMEditMainVC::onDrawRedo()
{
    if (auto* surface = drawingSurfaceOf(mEditorView.lock()); surface && surface->canRedo())
        surface->redo();
    refreshDrawMenu();
}

void LMEditMainVC::clearDrawing()
{
    // Clearing empties the stroke history too: it cannot be undone.
    if (auto* surface = drawingSurfaceOf(mEditorView.lock()))
        surface->clear();
    refreshDrawMenu();
}

void LMEditMainVC::fitAboveToolPicker(LMDrawingToolPicker& picker)
{
    auto obscured = picker.frameObscuredInView(view());
    double panelHeight = 0;
    if (obscured.isNull()) {
        btnDrawUndo->setHidden(true);
        btnDrawRedo->setHidden(true);
    } else {
        btnDrawUndo->setHidden(false);
        btnDrawRedo->setHidden(false);
        panelHeight = obscured.size.height;
    }
    fitEditorAbovePanel(true, panelHeight);
}

void LMEditMainVC::refreshDrawMenu()
{
    auto* surface = drawingSurfaceOf(mEditorView.lock());
    setDrawButtonEnabled(*btnDrawUndo, surface && surface->canUndo());
    setDrawButtonEnabled(*btnDrawRedo, surface && surface->canRedo());
    if (surface) {
        auto drawn = surface->drawingBounds();
        setDrawButtonEnabled(*btnDrawClear, !drawn.isNull() && !drawn.isEmpty());
    }
}
