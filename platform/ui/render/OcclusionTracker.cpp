/*
 * Works out which parts of a layer tree need no drawing because opaque layers paint over them
 * later. `findOpaqueArea` gives each node one opaque rectangle from its background, contents and
 * children, so children must be done before their parent. `occludingPixels` turns that rectangle
 * into whole device pixels, rounding inwards, while `coveredParts` rounds what a part may touch
 * outwards, so doubt leads to drawing. What lies above the current layer is held in
 * `m_coverAbove`, which `coverSublayer` replaces before a sublayer is drawn.
 */
#include "platform/ui/render/OcclusionTracker.h"

#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"
#include "platform/ui/render/SlidePainter.h"

namespace ui {

void OcclusionTracker::findOpaqueArea(RenderNode& node, bool transition, const gfx::AffineTransform& toDevice) const
{
    // Cleared first so that each early return leaves the node with no opaque area rather than an
    // earlier one.
    node.opaqueArea.reset();
    const LayerState& state = *node.state;
    if (state.opacity < 1 || node.mask || transition)
        return;
    // A rounded rectangle holds its bounds inset by the radius.
    gfx::Rect inner
        = state.cornerRadius > 0 ? state.bounds.insetBy(state.cornerRadius, state.cornerRadius) : state.bounds;
    if (inner.isNull() || inner.isEmpty())
        return;
    // A single rectangle is kept, the largest found, never a union: two opaque children of 50 by
    // 100 side by side yield one area of 5000, not 10000.
    std::optional<gfx::Rect> best;
    auto areaOf = [](gfx::Rect rect) { return rect.size.width * rect.size.height; };
    if (state.backgroundColor && state.backgroundColor->alpha >= 1)
        best = inner;
    if (auto contents = render::opaqueContentsRect(*node.layer, state)) {
        // Contents may reach past the bounds when the layer does not clip, so they are cut to the
        // inner rectangle only when it does.
        gfx::Rect rect = state.masksToBounds ? contents->intersection(inner) : *contents;
        if (!rect.isNull() && !rect.isEmpty() && (!best || areaOf(rect) > areaOf(*best)))
            best = rect;
    }
    // A sublayer that slides is drawn landed on whole device pixels, up to half a pixel from where its place puts
    // it: it surely covers its area short of a whole device pixel on each side, in this layer's space.
    auto fromDevice = toDevice.inverted();
    for (auto& child : node.children) {
        // Under rotation or skew the area would no longer be a rectangle, and its bounding box
        // would claim corners that are not covered.
        if (!child.opaqueArea || !render::axisAligned(child.toParent))
            continue;
        gfx::Rect rect = child.opaqueArea->applying(child.toParent);
        if (child.animates && SlidePainter::slidesOnly(child, m_time)) {
            if (!fromDevice)
                continue;
            // The inverse turns one device pixel into layer units: at a scale of 2, `a` is 0.5 and
            // `c` is 0, so each side gives up 0.5. Summing both terms keeps this right when the
            // layer itself is turned on the device.
            rect = rect.insetBy(
                std::abs(fromDevice->a) + std::abs(fromDevice->c), std::abs(fromDevice->b) + std::abs(fromDevice->d));
        }
        if (state.masksToBounds)
            rect = rect.intersection(inner);
        if (rect.isNull() || rect.isEmpty())
            continue;
        if (!best || areaOf(rect) > areaOf(*best))
            best = rect;
    }
    node.opaqueArea = best;
}

gfx::IntRect OcclusionTracker::knownOpaquePixels(
    const RenderNode& child, const gfx::AffineTransform& deviceFromUser) const
{
    if (!child.opaqueArea || !render::axisAligned(child.toParent))
        return {};
    // An area from 10.4 to 20.6 wholly covers pixels 11 up to 20, a width of 9; for a sliding
    // layer this shrinks to 12 up to 19, a width of 7.
    gfx::IntRect pixels = render::innerPixels(child.opaqueArea->applying(child.toParent).applying(deviceFromUser));
    // A sliding layer is drawn at whole pixels, up to half a pixel from where its place puts it.
    if (!pixels.isEmpty() && SlidePainter::slidesOnly(child, m_time))
        pixels = { pixels.x + 1, pixels.y + 1, pixels.width - 2, pixels.height - 2 };
    return pixels.isEmpty() ? gfx::IntRect {} : pixels;
}

gfx::IntRect OcclusionTracker::occludingPixels(
    const RenderNode& child, const gfx::AffineTransform& deviceFromUser) const
{
    gfx::IntRect pixels = knownOpaquePixels(child, deviceFromUser);
    // A sliding layer is drawn at rounded positions, so its transform cannot prove that it lands
    // where the kept picture did.
    if (!child.keptOpaque || SlidePainter::slidesOnly(child, m_time))
        return pixels;
    // Where the kept picture was drawn, to a hair.
    auto [drawnAt, kept] = *child.keptOpaque;
    gfx::AffineTransform now = child.toParent.concatenating(deviceFromUser);
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    if (!near(now.a, drawnAt.a) || !near(now.b, drawnAt.b) || !near(now.c, drawnAt.c) || !near(now.d, drawnAt.d)
        || !near(now.tx, drawnAt.tx) || !near(now.ty, drawnAt.ty))
        return pixels;
    // Either rectangle alone is surely opaque; the larger is taken because their union need not be
    // a rectangle.
    return render::area(kept) > render::area(pixels) ? kept : pixels;
}

std::vector<bool> OcclusionTracker::coveredParts(const RenderNode& node, const gfx::AffineTransform& deviceFromUser,
    const gfx::Rect& clip, bool siblings, size_t occluders) const
{
    if (clip.isNull() || clip.isEmpty())
        return {};
    gfx::IntRect clipPixels = gfx::IntRect::enclosing(clip.applying(deviceFromUser));
    // The pixels a part may touch, within what the clip lets through.
    auto touched = [&](gfx::Rect extent) {
        gfx::IntRect pixels = gfx::IntRect::enclosing(extent.applying(deviceFromUser));
        // Returned before edges are added, since `withEdgePixels` would grow an empty rectangle to
        // 4 pixels a side.
        if (pixels.isEmpty())
            return pixels;
        return render::withEdgePixels(pixels).intersection(clipPixels);
    };
    // A copy, so the siblings added below do not leak into the cover of layers drawn later.
    std::vector<gfx::IntRect> opaque = m_coverAbove;
    auto coveredByOpaque
        = [&](gfx::IntRect pixels) { return !opaque.empty() && render::coveredByUnion(opaque, pixels); };
    std::vector<bool> covered(node.children.size() + 1, false);
    bool any = false;
    // Runs from the last child drawn to the first, so each is tested only against what is painted
    // over it. Slot 0 belongs to the layer itself, hence `index + 1`.
    for (size_t index = node.children.size(); index-- > 0;) {
        auto& child = node.children[index];
        if (coveredByOpaque(touched(child.extent.applying(child.toParent)))) {
            covered[index + 1] = true;
            any = true;
            // A covered child adds no occluder, as its pixels already lie under the ones
            // collected.
            continue;
        }
        // Children from `occluders` on can still be found covered, but hide nothing themselves.
        if (!siblings || index >= occluders)
            continue;
        gfx::IntRect pixels = occludingPixels(child, deviceFromUser);
        if (pixels.isEmpty())
            continue;
        opaque.push_back(pixels);
        // Bounds the cost of the union test; an occluder dropped here can only cause a part to be
        // drawn needlessly.
        render::keepLargest(opaque, 2 * render::kMaxOccluders);
    }
    const LayerState& state = *node.state;
    // Tested last because the layer's own background and content lie beneath all its sublayers.
    if (coveredByOpaque(touched(state.bounds.unionWith(node.layer->contentExtent(state))))) {
        covered[0] = true;
        any = true;
    }
    if (!any)
        return {};
    return covered;
}

void OcclusionTracker::coverSublayer(const std::vector<gfx::IntRect>& above, const gfx::IntRect* later, size_t count)
{
    m_coverAbove = above;
    // `later` must not point into `m_coverAbove`, whose contents the assignment above has just
    // replaced.
    m_coverAbove.insert(m_coverAbove.end(), later, later + count);
    render::keepLargest(m_coverAbove, 2 * render::kMaxOccluders);
}

} // namespace ui
