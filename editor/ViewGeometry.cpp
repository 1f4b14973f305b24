#include "editor/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/UIViewExtensions.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderTarget.h"

namespace {

// How far the handles keep from an edge of the container before they move to the other side.
constexpr double kEdgeMargin = 50;
// Distance of a handle centre from the object's edge.
constexpr double kHandleGap = 20;

struct HandleFrames {
    gfx::Rect untransformed;
    gfx::Rect transformed;
    double rotation;
    gfx::AffineTransform transform;
    gfx::Point centre;
};

HandleFrames handleFrames(const ui::View& constView)
{
    // Reading the untransformed frame means putting the identity in place for a moment.
    auto& view = const_cast<ui::View&>(constView);
    HandleFrames frames;
    frames.transform = view.transform();
    view.setTransform(gfx::AffineTransform::identity());
    frames.untransformed = view.frame();
    view.setTransform(frames.transform);
    frames.transformed = view.frame();
    frames.rotation = std::fabs(std::atan2(frames.transform.b, frames.transform.a));
    frames.centre = view.center();
    return frames;
}

gfx::Point mapThroughTransform(gfx::Point point, const HandleFrames& frames)
{
    gfx::Point relative { point.x - frames.centre.x, point.y - frames.centre.y };
    gfx::Point mapped = frames.transform.apply(relative);
    return { mapped.x + frames.centre.x, mapped.y + frames.centre.y };
}

} // namespace

Ref<ui::View> makeIdentifiedView(gfx::Rect frame, std::string identifier)
{
    auto view = ui::View::create(frame);
    view->setAccessibilityIdentifier(std::move(identifier));
    return view;
}

namespace {

// The pair of handle centres set across one axis of the object (y for the vertical pair, x for the horizontal
// one): both beyond its far edge when its near edge is out of reach, both before its near edge when the far
// edge is, else one at each edge; within the parent when both are. Rotated past a quarter turn, the tests flip.
std::pair<gfx::Point, gfx::Point> handleCenters(const ui::View& view, bool hasDeleteHandle, bool vertical)
{
    auto frames = handleFrames(view);
    const auto& f = frames.untransformed;
    const auto& g = frames.transformed;
    double r = frames.rotation;
    constexpr double quarter = std::numbers::pi / 2;
    auto lower = [&](const gfx::Rect& rect) { return vertical ? rect.minY() : rect.minX(); };
    auto upper = [&](const gfx::Rect& rect) { return vertical ? rect.maxY() : rect.maxX(); };
    auto point = [&](double across, double along) {
        return vertical ? gfx::Point { across, along } : gfx::Point { along, across };
    };
    double extent = 0;
    if (auto* parent = view.superview())
        extent = vertical ? parent->bounds().height() : parent->bounds().width();
    double limit = view.superview() ? extent - kEdgeMargin : -kEdgeMargin;
    double mid = vertical ? f.origin.x + f.width() * 0.5 : f.origin.y + f.height() * 0.5;
    double paired = hasDeleteHandle ? mid + kHandleGap : mid;
    gfx::Point first, second;
    if ((lower(g) < kEdgeMargin && r < quarter) || (lower(g) > kEdgeMargin && r > quarter)) {
        first = point(mid - kHandleGap, upper(f) + kHandleGap);
        second = point(paired, upper(f) + kHandleGap);
    } else if ((upper(g) > limit && r < quarter) || (lower(g) < limit && r > quarter)) {
        first = point(mid - kHandleGap, lower(f) - kHandleGap);
        second = point(paired, lower(f) - kHandleGap);
    } else {
        first = point(mid, lower(f) - kHandleGap);
        second = point(mid, upper(f) + kHandleGap);
    }
    first = mapThroughTransform(first, frames);
    second = mapThroughTransform(second, frames);
    // With neither edge in reach (an object about as wide or tall as its parent, or wider), the handles would go
    // past the parent's far side, off the screen: they stay just inside it.
    if (view.superview() && lower(g) < kEdgeMargin && upper(g) > limit) {
        auto keepInside = [&](gfx::Point& p) {
            double& along = vertical ? p.y : p.x;
            along = std::clamp(along, kHandleGap, std::max(kHandleGap, extent - kHandleGap));
        };
        keepInside(first);
        keepInside(second);
    }
    return { first, second };
}

}

std::pair<gfx::Point, gfx::Point> handlePointsAboveBelow(const ui::View& view, bool hasDeleteHandle)
{
    return handleCenters(view, hasDeleteHandle, true);
}

std::pair<gfx::Point, gfx::Point> handlePointsBeside(const ui::View& view, bool hasDeleteHandle)
{
    return handleCenters(view, hasDeleteHandle, false);
}

void setAnchorPointKeepingPosition(ui::View& view, gfx::Point anchorPoint)
{
    view.layer().setAnchorPointKeepingPosition(anchorPoint);
}

void setAnchorPointKeepingPosition(ui::Layer& layer, gfx::Point anchorPoint)
{
    layer.setAnchorPointKeepingPosition(anchorPoint);
}

Ref<gfx::Image> snapshotImage(ui::View& view)
{
    view.layoutIfNeeded();
    return controls::UIViewExtensions::renderLayerImage(view.layer(), view.bounds());
}

void drawWholeHierarchy(ui::View& view, gfx::GraphicsContext& context)
{
    view.layoutIfNeeded();
    auto bounds = view.bounds();
    context.save();
    context.translate(-bounds.origin.x, -bounds.origin.y);
    view.layer().renderInContext(context, ui::RenderTarget::Picture);
    context.restore();
}

void renderKeptPicture(ui::Layer& layer, gfx::GraphicsContext& context)
{
    ui::LayerRenderer renderer(ui::currentMediaTime(), ui::RenderTarget::Picture);
    renderer.render(layer, context, ui::LayerRenderer::OwnShadow::LeftOut);
}

LMImagePathKind imagePathKind(std::optional<std::string_view> path)
{
    if (!path)
        return LMImagePathKind::none;
    if (path->starts_with("https://") || path->starts_with("http://"))
        return LMImagePathKind::web;
    if (path->starts_with("data:image/svg+xml"))
        return LMImagePathKind::inlineSvg;
    if (path->starts_with("data/"))
        return LMImagePathKind::dataFile;
    return LMImagePathKind::none;
}
