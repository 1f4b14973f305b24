#include "editor/LMEditorView.h"

#include "editor/LMCanvasObjects.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/window/Screen.h"

Ref<ui::View> LMEditorView::createDrawingCanvas()
{
    removeDrawingCanvas();
    // The surface shares imgView's coordinates, so a drawing lands where it was drawn.
    auto surface = kit::DrawingView::create(frame());
    surface->setAccessibilityIdentifier("pkCanvasView");
    surface->setBackgroundColor(gfx::Color::clear());
    surface->setUserInteractionEnabled(true);
    imgView()->addSubview(surface);
    m_pkCanvasView = surface;
    return surface;
}

void LMEditorView::removeDrawingCanvas()
{
    if (!pkCanvasView())
        return;
    pkCanvasView()->resignFirstResponder();
    pkCanvasView()->removeFromSuperview();
    if (auto* surface = dynamic_cast<kit::DrawingView*>(pkCanvasView().get())) {
        surface->setDelegate(nullptr);
        surface->setDrawingDidChange(nullptr);
    }
    m_pkCanvasView = nullptr;
}

void LMEditorView::commitDrawing()
{
    auto* surface = dynamic_cast<kit::DrawingView*>(pkCanvasView().get());
    if (!surface)
        return;
    auto bounds = surface->drawingBounds();
    if (bounds.isNull() || bounds.isEmpty())
        return;
    auto picture = surface->image(bounds, ui::Screen::main().scale());
    if (!picture)
        return;
    m_objects->addGraphicImage(picture, false, false, std::nullopt, bounds);
}
