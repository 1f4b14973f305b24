/*
 * Runs freehand drawing over the canvas: a drawing surface and a tool palette appear, and the draw
 * menu replaces the header and the tools. startDrawing opens the session; Done commits the strokes
 * before endDrawing takes everything down, while Cancel goes straight to the taking down. The
 * palette reference doubles as the sign that a session is under way. Undo, redo and clear look the
 * surface up through the canvas and then refresh the menu's buttons.
 */
#include "editor/screens/LMEditMainVC.h"

#include "editor/LMDrawingToolPicker.h"
#include "editor/LMEditorView.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/Button.h"

namespace {

// Gives null when the canvas is gone, has no drawing view or holds one of another type, so callers
// test the result. The pointer does not own the surface and should not be kept.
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
    auto canvas = m_editorView.lock();
    if (!canvas)
        return;
    auto surface = std::dynamic_pointer_cast<kit::DrawingView>(canvas->createDrawingCanvas());
    if (!surface)
        return;
    surface->setDrawingDidChange([this] { refreshDrawMenu(); });

    m_pkToolPicker = LMDrawingToolPicker::create();
    m_pkToolPicker->addObserver(surface);
    m_pkToolPicker->setVisibilityObserver([this](LMDrawingToolPicker& picker) { fitAboveToolPicker(picker); });

    m_viewMainHeader->setHidden(true);
    m_viewDrawMenu->setHidden(false);
    m_viewToolsContainer->setHidden(true);
    // The palette docks when the surface takes the input; its visibility change fits the canvas above it.
    m_pkToolPicker->setVisible(true, view());
    refreshDrawMenu();
}

void LMEditMainVC::endDrawing()
{
    auto canvas = m_editorView.lock();
    if (canvas)
        canvas->removeDrawingCanvas();
    // The observer is removed before the palette is hidden; otherwise the hiding could fit the
    // canvas to the palette again while resetEditorPosition brings it back.
    if (m_pkToolPicker) {
        m_pkToolPicker->setVisibilityObserver(nullptr);
        m_pkToolPicker->setVisible(false, view());
        m_pkToolPicker = nullptr;
    }
    m_viewMainHeader->setHidden(false);
    m_viewDrawMenu->setHidden(true);
    m_viewToolsContainer->setHidden(false);
    resetEditorPosition(true);
}

void LMEditMainVC::onDrawDone()
{
    if (auto canvas = m_editorView.lock())
        canvas->commitDrawing();
    endDrawing();
}

void LMEditMainVC::onDrawCancel()
{
    endDrawing();
}

void LMEditMainVC::keepDrawingUnderWay()
{
    if (m_pkToolPicker)
        onDrawDone();
}

void LMEditMainVC::onDrawUndo()
{
    if (auto* surface = drawingSurfaceOf(m_editorView.lock()); surface && surface->canUndo())
        surface->undo();
    refreshDrawMenu();
}

void LMEditMainVC::onDrawRedo()
{
    if (auto* surface = drawingSurfaceOf(m_editorView.lock()); surface && surface->canRedo())
        surface->redo();
    refreshDrawMenu();
}

void LMEditMainVC::clearDrawing()
{
    // Clearing empties the stroke history too: it cannot be undone.
    if (auto* surface = drawingSurfaceOf(m_editorView.lock()))
        surface->clear();
    refreshDrawMenu();
}

void LMEditMainVC::fitAboveToolPicker(LMDrawingToolPicker& picker)
{
    // A null rectangle means that the palette covers none of the view, so the canvas gets the full
    // room; one 200 points high takes 200 from it.
    auto obscured = picker.frameObscuredInView(view());
    double panelHeight = 0;
    if (obscured.isNull()) {
        m_btnDrawUndo->setHidden(true);
        m_btnDrawRedo->setHidden(true);
    } else {
        m_btnDrawUndo->setHidden(false);
        m_btnDrawRedo->setHidden(false);
        panelHeight = obscured.size.height;
    }
    fitEditorAbovePanel(true, panelHeight);
}

void LMEditMainVC::refreshDrawMenu()
{
    auto* surface = drawingSurfaceOf(m_editorView.lock());
    setDrawButtonEnabled(*m_btnDrawUndo, surface && surface->canUndo());
    setDrawButtonEnabled(*m_btnDrawRedo, surface && surface->canRedo());
    if (surface) {
        // Null or empty bounds mean nothing is drawn, so there is nothing to clear.
        auto drawn = surface->drawingBounds();
        setDrawButtonEnabled(*m_btnDrawClear, !drawn.isNull() && !drawn.isEmpty());
    }
}
