#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ContentsPlacement.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/render/LayerRenderer.h"

namespace ui {

namespace {

    // Where the contents image goes inside the bounds for a gravity.
    gfx::Rect contentsRect(const LayerState& state, const gfx::Image& image)
    {
        // The image's shown pixels at the layer's contents scale.
        gfx::Size pixels = image.size() * image.scale();
        gfx::Size natural = pixels * (1 / std::max(state.contentsScale, 1e-6));
        if (natural.width <= 0 || natural.height <= 0)
            return gfx::Rect::null();
        return placeContents(state.bounds, natural, state.contentsGravity);
    }

} // namespace

void Layer::drawContent(gfx::GraphicsContext& context, const LayerState& state, gfx::ResampledCopiesAllowed copies)
{
    if (state.contents) {
        gfx::Rect rect = contentsRect(state, *state.contents);
        // Contents are drawn frame after frame at one size: resampled once.
        if (!rect.isNull() && !rect.isEmpty())
            context.drawImageResampledOnce(*state.contents, rect, copies);
    }
    gfx::GraphicsStateSaver saver(context);
    context.clipToRect(state.bounds);
    draw(context);
}

gfx::Rect Layer::contentExtent(const LayerState& state) const
{
    if (state.contents)
        return state.bounds.unionWith(contentsRect(state, *state.contents));
    return state.bounds;
}

void Layer::renderInContext(gfx::GraphicsContext& context, RenderTarget target)
{
    renderInContext(context, currentMediaTime(), target);
}

void Layer::renderInContext(gfx::GraphicsContext& context, double time, RenderTarget target)
{
    LayerRenderer(time, target).render(*this, context);
}

} // namespace ui
