#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/render/LayerRenderer.h"

namespace ui {

namespace {

    // Where the contents image goes inside the bounds for a gravity.
    gfx::Rect contentsRect(const LayerState& state, const gfx::Image& image)
    {
        gfx::Rect bounds = state.bounds;
        // The image's shown pixels at the layer's contents scale.
        gfx::Size pixels = image.size() * image.scale();
        gfx::Size natural = pixels * (1 / std::max(state.contentsScale, 1e-6));
        if (natural.width <= 0 || natural.height <= 0)
            return gfx::Rect::null();

        auto placed = [&](gfx::Size size, double xFraction, double yFraction) {
            return gfx::Rect(bounds.minX() + (bounds.width() - size.width) * xFraction,
                bounds.minY() + (bounds.height() - size.height) * yFraction, size.width, size.height);
        };
        switch (state.contentsGravity) {
        case ContentsGravity::Resize:
            return bounds;
        case ContentsGravity::ResizeAspect:
        case ContentsGravity::ResizeAspectFill: {
            double fitX = bounds.width() / natural.width;
            double fitY = bounds.height() / natural.height;
            double factor
                = state.contentsGravity == ContentsGravity::ResizeAspect ? std::min(fitX, fitY) : std::max(fitX, fitY);
            return placed(natural * factor, 0.5, 0.5);
        }
        case ContentsGravity::Center:
            return placed(natural, 0.5, 0.5);
        case ContentsGravity::Top:
            return placed(natural, 0.5, 0);
        case ContentsGravity::Bottom:
            return placed(natural, 0.5, 1);
        case ContentsGravity::Left:
            return placed(natural, 0, 0.5);
        case ContentsGravity::Right:
            return placed(natural, 1, 0.5);
        case ContentsGravity::TopLeft:
            return placed(natural, 0, 0);
        case ContentsGravity::TopRight:
            return placed(natural, 1, 0);
        case ContentsGravity::BottomLeft:
            return placed(natural, 0, 1);
        case ContentsGravity::BottomRight:
            return placed(natural, 1, 1);
        }
        return bounds;
    }

} // namespace

void Layer::drawContent(gfx::GraphicsContext& context, const LayerState& state)
{
    if (state.contents) {
        gfx::Rect rect = contentsRect(state, *state.contents);
        if (!rect.isNull() && !rect.isEmpty())
            context.drawImage(*state.contents, rect);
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

void Layer::renderInContext(gfx::GraphicsContext& context)
{
    renderInContext(context, currentMediaTime());
}

void Layer::renderInContext(gfx::GraphicsContext& context, double time)
{
    LayerRenderer(time).render(*this, context);
}

} // namespace ui
