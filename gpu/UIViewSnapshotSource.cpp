/*
 * Draws a view's layer tree into a graphics context. drawHierarchy fits the view into a rect and
 * leaves the drawing to renderLayer, which draws at the view's own size.
 */
#include "gpu/UIViewSnapshotSource.h"

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/render/RenderTarget.h"

UIViewSnapshotSource::UIViewSnapshotSource(Ref<ui::View> view)
    : m_view(std::move(view))
{
}

gfx::Rect UIViewSnapshotSource::bounds() const
{
    return m_view->bounds();
}

double UIViewSnapshotSource::contentScaleFactor() const
{
    return m_view->contentScaleFactor();
}

bool UIViewSnapshotSource::drawHierarchy(gfx::GraphicsContext& context, gfx::Rect rect)
{
    auto viewBounds = m_view->bounds();
    // Empty bounds would make the scale below divide by zero.
    if (viewBounds.isEmpty() || rect.isEmpty())
        return false;
    gfx::GraphicsStateSaver saver(context);
    // Moving comes before scaling so that the rect's origin is not scaled: a 100 x 50 view drawn
    // into a 200 x 100 rect at (10, 20) ends at (210, 120).
    context.translate(rect.minX(), rect.minY());
    context.scale(rect.width() / viewBounds.width(), rect.height() / viewBounds.height());
    renderLayer(context);
    return true;
}

void UIViewSnapshotSource::renderLayer(gfx::GraphicsContext& context)
{
    // The layer draws in its bounds space, whose origin need not be the top left.
    auto viewBounds = m_view->bounds();
    gfx::GraphicsStateSaver saver(context);
    context.translate(-viewBounds.minX(), -viewBounds.minY());
    m_view->layer().renderInContext(context, ui::RenderTarget::Picture);
}
