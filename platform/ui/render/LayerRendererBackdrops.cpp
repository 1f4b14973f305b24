#include "platform/ui/render/LayerRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/TransitionAnimation.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/KeptPicture.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // The device pixels of `clipPixels` (those the clip's bounds reach) less those along each edge of the clip
    // that falls between pixels, when the clip there is a region of whole pixels: within such edges the clip lets
    // each pixel through whole or not at all. Empty when the clip is no such region (a rounded corner, a mask).
    gfx::IntRect wholeClipInside(
        gfx::GraphicsContext& context, const gfx::AffineTransform& deviceFromUser, gfx::IntRect clipPixels)
    {
        auto userFromDevice = deviceFromUser.inverted();
        if (clipPixels.isEmpty() || !userFromDevice)
            return {};
        auto whole = [&](gfx::IntRect rect) {
            if (rect.isEmpty())
                return false;
            gfx::GraphicsStateSaver saver(context);
            context.concatCTM(*userFromDevice);
            context.clipToRect(rect.toRect());
            return render::clipsWholePixels(context);
        };
        gfx::IntRect inside { clipPixels.x + 1, clipPixels.y + 1, clipPixels.width - 2, clipPixels.height - 2 };
        if (!whole(inside))
            return {};
        // Edges on whole pixels need no pixels left out.
        auto widen = [&](int left, int top, int right, int bottom) {
            gfx::IntRect wider { inside.x - left, inside.y - top, inside.width + left + right,
                inside.height + top + bottom };
            if (whole(wider))
                inside = wider;
        };
        widen(1, 0, 0, 0);
        widen(0, 1, 0, 0);
        widen(0, 0, 1, 0);
        widen(0, 0, 0, 1);
        return inside;
    }

} // namespace

size_t LayerRenderer::drawBackdrop(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, const std::vector<bool>& covered)
{
    // Leaves the kept picture for the drawings that use it.
    if (drawsEverything())
        return 0;
    Layer& layer = *node.layer;
    auto forget = [&layer] {
        LayerRenderCaches::drop(layer, &LayerRenderCaches::dropBackdrop);
        return size_t(0);
    };
    size_t below = 0;
    // Only worth it below something animating; a layer animating itself changes its own picture.
    if (!node.children.empty() && !layer.hasAnimations() && layer.hasRunningAnimationsInTree(m_time)) {
        std::vector<const void*> animations;
        while (below < node.children.size() && drawsModelValues(*node.children[below].layer, m_time, animations))
            ++below;
    }
    if (below == 0 || below == node.children.size())
        return forget();
    bool plainly = drawsPlainly(context);
    if (!plainly && !drawsPlainlyButForTheClip(context))
        return forget();
    // What animates above hides all of it.
    if (!covered.empty() && std::all_of(covered.begin(), covered.begin() + below + 1, [](bool part) { return part; }))
        return below;
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    gfx::Rect clip = context.clipBoundingBox();
    if (!userFromDevice || clip.isNull() || clip.isEmpty())
        return forget();
    // A clip with edges between pixels (a layer placed at a fraction of a pixel) blends the pixels along them
    // with each part drawn there in turn, which no picture drawn once can do: those are painted afresh, the
    // picture serves within them.
    gfx::IntRect edges, inside;
    if (!plainly) {
        if (!render::axisAligned(deviceFromUser))
            return forget();
        // Edges within a hair of a whole pixel are taken as on it, as cairo draws them.
        edges
            = gfx::IntRect::enclosing(clip.applying(deviceFromUser).insetBy(render::kWholePixel, render::kWholePixel));
        inside = wholeClipInside(context, deviceFromUser, edges);
        if (inside.isEmpty())
            return forget();
    }
    const LayerState& state = *node.state;
    gfx::Rect extent = state.bounds.unionWith(layer.contentExtent(state));
    for (size_t index = 0; index < below; ++index) {
        auto& child = node.children[index];
        extent = extent.unionWith(child.extent.applying(child.toParent));
    }
    gfx::IntRect pixels = gfx::IntRect::enclosing(extent.applying(deviceFromUser));
    pixels = render::withEdgePixels(pixels).intersection(gfx::IntRect::enclosing(clip.applying(deviceFromUser)));
    if (pixels.isEmpty())
        return forget();

    BackdropCache* kept = keptBackdrop(node, below, plainly, pixels, deviceFromUser, userToBase);
    if (!kept)
        return 0;
    auto& cache = *kept;
    m_fadeBackdrop.drawHeld();
    if (!plainly) {
        m_fadeBackdrop.touch();
        cairo_matrix_t matrix;
        cairo_get_matrix(context.cairo(), &matrix);
        // Each strip along an edge apart, so what lies away from it is not drawn there.
        for (gfx::IntRect strip : render::uncoveredPieces({ inside }, edges).value_or(std::vector<gfx::IntRect> {})) {
            gfx::GraphicsStateSaver saver(context);
            context.concatCTM(*userFromDevice);
            context.clipToRect(strip.toRect());
            // Exactly the placement the parts are drawn at elsewhere.
            cairo_set_matrix(context.cairo(), &matrix);
            paintParts(node, context, userToBase, covered, true, 0, below);
        }
        gfx::GraphicsStateSaver saver(context);
        context.concatCTM(*userFromDevice);
        context.clipToRect(inside.toRect());
        cairo_set_matrix(context.cairo(), &matrix);
        FadeOverBackdrop::drawKept(context, *cache.picture(), pixels, cache.opaque());
        return below;
    }
    // A window frame's fade over an opaque picture blends the two in one pass: the picture is drawn then.
    const Node& next = node.children[below];
    if (cache.opaque() && m_target == RenderTarget::WindowFrame && next.state->opacity < 1 && fadesOnly(*next.layer)) {
        m_fadeBackdrop.hold({ &context, cache.picture(), pixels, &next });
        return below;
    }
    m_fadeBackdrop.touch();
    // Opaque sublayers drawn after it (a sheet sliding in over the screen) replace what it would copy below them.
    std::vector<gfx::IntRect> hidden = m_occlusion.coverAbove();
    if (render::axisAligned(deviceFromUser)) {
        for (size_t index = below; index < node.children.size(); ++index)
            hidden.push_back(m_occlusion.occludingPixels(node.children[index], deviceFromUser));
    }
    BackdropCache::drawnPixels += drawKeptShowing(context, *cache.picture(), pixels, cache.opaque(), std::move(hidden));
    return below;
}

bool LayerRenderer::drawsModelValues(const Layer& layer, double time, std::vector<const void*>& animations)
{
    if (!layer.hasRunningAnimationsInTree(time))
        return true;
    auto still = [&](const Layer& each, auto& self) -> bool {
        bool changes = false;
        each.forEachAnimation([&](const Animation& animation) {
            // One ended but kept changes how its layer draws from when it ran (a slide's landing).
            changes = changes || time >= animation.endTime() || dynamic_cast<const TransitionAnimation*>(&animation);
            animations.push_back(&animation);
        });
        if (changes || (each.hasAnimations() && each.presentationAt(time) != each.model()))
            return false;
        if (each.mask() && !self(*each.mask(), self))
            return false;
        return std::all_of(each.sublayers().begin(), each.sublayers().end(),
            [&](const Ref<Layer>& sublayer) { return self(*sublayer, self); });
    };
    return still(layer, still);
}

BackdropCache* LayerRenderer::keptBackdrop(Node& node, size_t below, bool plainly, const gfx::IntRect& pixels,
    const gfx::AffineTransform& deviceFromUser, const gfx::AffineTransform& userToBase)
{
    Layer& layer = *node.layer;
    BackdropCache::Key key;
    // The subtree's version without the changes of what is drawn above the picture: each change below those
    // sublayers counts once in theirs and once in the layer's.
    key.treeVersion = layer.treeVersion();
    for (size_t index = below; index < node.children.size(); ++index)
        key.treeVersion -= node.children[index].layer->treeVersion();
    for (size_t index = 0; index < below; ++index) {
        key.sublayers.push_back(node.children[index].layer);
        drawsModelValues(*node.children[index].layer, m_time, key.animations);
    }
    key.deviceFromUser = deviceFromUser;
    key.userToBase = userToBase;
    key.deviceRect = pixels;
    auto& cache = layer.ensureRenderCaches().ensureBackdrop();
    if (!cache.holds(key)) {
        // A window frame's fade takes the picture from its first frame on: it will ask again every frame.
        const Node& fading = node.children[below];
        bool fadeTakesIt
            = plainly && m_target == RenderTarget::WindowFrame && fading.state->opacity < 1 && fadesOnly(*fading.layer);
        if (!cache.askedFor(key) && !fadeTakesIt) {
            // The first frame to ask for it: perhaps a single change, so drawn directly.
            cache.want(std::move(key));
            return nullptr;
        }
        auto paint = [&](gfx::GraphicsContext& pictureContext) {
            CoverReset kept(*this);
            // Only still sublayers may leave parts out: what animates above may move away while this is kept.
            paintParts(node, pictureContext, userToBase, coveredParts(node, pictureContext, below), true, 0, below);
        };
        // The fade reads the picture's flat spans: found in the pass that checks its alpha.
        if (!cache.redraw(std::move(key), paint, fadeTakesIt)) {
            layer.renderCaches()->dropBackdrop();
            return nullptr;
        }
        m_fadeBackdrop.countPicture();
    }
    return &cache;
}

std::uint64_t LayerRenderer::drawKeptShowing(gfx::GraphicsContext& context, const gfx::Image& picture,
    const gfx::IntRect& pixels, bool opaque, std::vector<gfx::IntRect> hidden)
{
    auto userFromDevice = context.ctm().inverted();
    if (!userFromDevice)
        return 0;
    gfx::IntRect shown
        = pixels.intersection(gfx::IntRect::enclosing(context.clipBoundingBox().applying(context.ctm())));
    // A pixel in from each side: a sublayer of a covering layer may slide to whole pixels, half a pixel off its
    // place, and leave its edge row partly clear.
    for (auto& rect : hidden)
        rect = { rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2 };
    std::erase_if(hidden, [&](gfx::IntRect rect) { return rect.isEmpty() || rect.intersection(shown).isEmpty(); });
    render::keepLargest(hidden, render::kMaxOccluders);
    auto rest = hidden.empty() ? std::nullopt : render::uncoveredPieces(hidden, shown);
    if (!rest) {
        FadeOverBackdrop::drawKept(context, picture, pixels, opaque);
        return std::uint64_t(render::area(shown));
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(context.cairo(), &matrix);
    std::uint64_t drawn = 0;
    for (gfx::IntRect piece : *rest) {
        drawn += std::uint64_t(render::area(piece));
        gfx::GraphicsStateSaver saver(context);
        context.concatCTM(*userFromDevice);
        context.clipToRect(piece.toRect());
        cairo_set_matrix(context.cairo(), &matrix);
        FadeOverBackdrop::drawKept(context, picture, pixels, opaque);
    }
    return drawn;
}

} // namespace ui
