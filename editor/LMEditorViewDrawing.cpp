/*
 * Handles free drawing on the canvas and turns the shown canvas into a picture. A drawing surface
 * is laid over imgView by createDrawingCanvas, its strokes become an image object through
 * commitDrawing, and removeDrawingCanvas takes it away; committing doesn't remove the surface, so
 * it must come before the removal. The remaining functions read the views to report the canvas's
 * size, the photo's place and how many objects lie beneath the drawing.
 */
#include "editor/LMEditorView.h"

#include <algorithm>

#include "editor/LMCanvasObjects.h"
#include "editor/LMTransparencyPattern.h"
#include "editor/LMVideoBackground.h"
#include "editor/ViewGeometry.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FinishedBitmap.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"

Ref<ui::View> LMEditorView::createDrawingCanvas()
{
    // Removing the former surface first keeps at most one on the canvas.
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
    // The callbacks are cut before the reference is dropped, so a surface that something else
    // still holds can't report further changes.
    if (auto* surface = dynamic_cast<kit::DrawingView*>(pkCanvasView().get())) {
        surface->setDelegate(nullptr);
        surface->setDrawingDidChange(nullptr);
    }
    m_pkCanvasView = nullptr;
}

// Adds only the part of the surface that holds strokes, and passes the same bounds on as the
// object's place. An empty drawing adds no object.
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

// Returns null when the container has no area or the bitmap can't be made.
Ref<gfx::Image> LMEditorView::drawShownCanvas()
{
    // A video canvas shows its first frame, over the video holder.
    Ref<ui::ImageView> firstFrameView;
    if (m_videoBackground->isEditableVideo()) {
        if (auto frame = m_videoBackground->videoFirstFrame()) {
            firstFrameView = ui::ImageView::create(m_giphyView->frame());
            firstFrameView->setImage(frame);
            m_viewMainImageContainer->insertSubviewAbove(firstFrameView, *m_giphyView);
        }
    }
    Ref<gfx::Image> drawn;
    auto size = m_viewMainImageContainer->bounds().size;
    if (size.width > 0 && size.height > 0) {
        // The guard lives until the end of this block, so the rendering below happens within its
        // lifetime.
        LMTransparencyPatternLeftOut leftOut(m_igvTransparentBackground);
        layoutIfNeeded();
        auto bitmap = gfx::BitmapContext::create(size, ui::Screen::main().scale());
        if (bitmap.hasValue()) {
            renderKeptPicture(m_viewMainImageContainer->layer(), bitmap.value()->context());
            drawn = gfx::finishBitmap(std::move(bitmap.value()));
        }
    }
    // Reached whether or not the drawing worked, so the temporary view doesn't stay on the canvas.
    if (firstFrameView)
        firstFrameView->removeFromSuperview();
    return drawn;
}

gfx::Size LMEditorView::canvasSize() const
{
    return m_viewMainImageContainer->bounds().size;
}

std::optional<CanvasDocumentHost::PhotoPlace> LMEditorView::photoPlace() const
{
    if (!m_photoImageView)
        return std::nullopt;
    // The photo lies at the middle of the objects' view.
    return PhotoPlace { m_photoImageView->bounds().size, m_imgView->center(), m_photoImageView->alpha() };
}

// Counts the leading objects that lie beneath the drawing. With subviews photo, A, drawing, B and
// objects A, B, the drawing has index 2; A at 1 is below it and B at 3 isn't, so the result is 1.
size_t LMEditorView::objectsBelowDrawing() const
{
    // The free-drawing view's place among the objects' view's subviews; without it the drawing lies at the bottom.
    const auto& subviews = m_imgView->subviews();
    size_t drawing = 0;
    for (size_t index = 0; m_pkCanvasView && index < subviews.size(); ++index) {
        if (subviews[index] == m_pkCanvasView)
            drawing = index;
    }
    const auto& objects = m_objects->arrayObjects();
    for (size_t position = 0; position < objects.size(); ++position) {
        auto found = std::find(subviews.begin(), subviews.end(), objects[position]);
        // An object that isn't a direct subview has no index to compare. It's passed over, unless
        // the drawing is at the bottom, where nothing can lie beneath it.
        if (found == subviews.end()) {
            if (drawing == 0)
                return position;
            continue;
        }
        if (size_t(found - subviews.begin()) >= drawing)
            return position;
    }
    return objects.size();
}
