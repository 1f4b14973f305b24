#include "platform/ui/render/SlidePainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/RenderGeometry.h"
#include "platform/ui/render/SlideCache.h"

namespace ui {

namespace {

    // Sliding layers bigger than this many device pixels are painted each frame rather than kept.
    constexpr double kMaxSlidePixels = 4096.0 * 4096.0;
    // A kept picture of a sliding layer is mended in the rows a change touches, drawn whole across with at least
    // this many rows more on either side: where the rows drawn end cuts a curved edge or a stroke's corner, cairo
    // rasterises nearby rows a level apart from drawing the whole picture.
    constexpr int kMendMargin = 16;
    // Changes reaching more than this share of a sliding layer's rows paint its picture afresh.
    constexpr double kMaxMendShare = 0.5;

    // Animations that move a layer, its subtree drawn as it was.
    bool changesPlaceOnly(const Animation& animation)
    {
        if (auto* group = dynamic_cast<const AnimationGroup*>(&animation))
            return std::all_of(group->animations().begin(), group->animations().end(),
                [](const Ref<Animation>& member) { return changesPlaceOnly(*member); });
        auto moves = [](const std::string& key) {
            return key == "position" || key == "position.x" || key == "position.y" || key == "bounds"
                || key == "anchorPoint" || key == "transform" || key == "transform.translation"
                || key == "transform.translation.x" || key == "transform.translation.y";
        };
        if (auto* basic = dynamic_cast<const BasicAnimation*>(&animation))
            return moves(basic->keyPath());
        if (auto* keyframes = dynamic_cast<const KeyframeAnimation*>(&animation))
            return moves(keyframes->keyPath());
        return false;
    }

} // namespace

bool SlidePainter::slidesOnly(const RenderNode& node, double time)
{
    const Layer& layer = *node.layer;
    if (!layer.hasAnimations() || node.mask
        || layer.anyAnimation([](const Animation& animation) { return !changesPlaceOnly(animation); }))
        return false;
    return std::none_of(node.children.begin(), node.children.end(),
        [time](const RenderNode& child) { return child.layer->hasRunningAnimationsInTree(time); });
}

gfx::AffineTransform SlidePainter::landed(gfx::AffineTransform toDevice)
{
    // The frame's walk and the renderer's context work the placement out along different paths, a hair apart: a
    // layer half a pixel in must land on the same pixel in both, so a hair is taken as none before rounding.
    constexpr double kHair = 1.0 / (1 << 20);
    auto land = [](double value) { return std::floor(std::round(value / kHair) * kHair + 0.5); };
    if (render::axisAligned(toDevice)) {
        toDevice.tx = land(toDevice.tx);
        toDevice.ty = land(toDevice.ty);
    }
    return toDevice;
}

void SlidePainter::landOnWholePixels(gfx::GraphicsContext& context)
{
    gfx::AffineTransform ctm = context.ctm();
    gfx::AffineTransform land = landed(ctm);
    cairo_matrix_t matrix;
    cairo_get_matrix(context.cairo(), &matrix);
    matrix.x0 += land.tx - ctm.tx;
    matrix.y0 += land.ty - ctm.ty;
    cairo_set_matrix(context.cairo(), &matrix);
}

std::optional<SlidePainter::Placed> SlidePainter::place(
    RenderNode& node, const gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, bool plainly)
{
    Layer& layer = *node.layer;
    auto forget = [&layer]() -> std::optional<Placed> {
        LayerRenderCaches::drop(layer, &LayerRenderCaches::dropSlide);
        return std::nullopt;
    };
    if (!slidesOnly(node) || !node.opaqueArea || !plainly)
        return forget();
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    if (!userFromDevice || !render::axisAligned(deviceFromUser) || deviceFromUser.tx != std::round(deviceFromUser.tx)
        || deviceFromUser.ty != std::round(deviceFromUser.ty))
        return forget();
    // Opaque over every pixel it can touch, the picture replaces what is below it as painting the subtree
    // there would; anywhere else it would blend in another order.
    gfx::IntRect pixels = gfx::IntRect::enclosing(node.extent.applying(deviceFromUser));
    if (pixels.isEmpty() || render::area(pixels) > kMaxSlidePixels
        || !render::containsRect(render::innerPixels(node.opaqueArea->applying(deviceFromUser)), pixels))
        return forget();
    int originX = int(deviceFromUser.tx), originY = int(deviceFromUser.ty);
    SlideCache::Key key { layer.treeVersion(), deviceFromUser.a, deviceFromUser.b, deviceFromUser.c, deviceFromUser.d,
        node.state->bounds, { pixels.x - originX, pixels.y - originY, pixels.width, pixels.height } };
    auto& cache = layer.ensureRenderCaches().ensureSlide();
    if (!cache.holds(key)) {
        gfx::AffineTransform fromOrigin = deviceFromUser;
        fromOrigin.tx -= originX;
        fromOrigin.ty -= originY;
        // Changed within, as drawn at the same size and scale: only the rows the changes touch are painted again.
        bool mended = false;
        if (cache.mayMend(key)) {
            std::vector<gfx::IntRect> changed;
            findChanges(node, fromOrigin, cache, changed);
            mended = mend(node, cache, pixels, deviceFromUser, userToBase, changed);
        }
        auto paint = [&](gfx::GraphicsContext& pictureContext) { m_paintPicture(node, pictureContext, userToBase); };
        if (!mended && !cache.redraw(pixels, deviceFromUser, paint))
            return forget();
        cache.startRecording(key);
        recordParts(node, fromOrigin, cache);
    }
    return Placed { cache, pixels };
}

void SlidePainter::recordParts(const RenderNode& node, const gfx::AffineTransform& toDevice, SlideCache& cache)
{
    SlideCache::Part part { node.layer->weak_from_this(), node.layer->treeVersion(),
        render::reachedPixels(node.extent, toDevice), {} };
    part.sublayers.reserve(node.children.size());
    for (auto& child : node.children)
        part.sublayers.push_back(child.layer);
    cache.record(node.layer, std::move(part));
    cache.noteStroke(render::strokeReach(*node.state) * render::linearScale(toDevice));
    // A mask cut by the rows is drawn from resampled copies; a wide shadow is blurred from what the rows hold.
    if (node.mask
        || (render::castsShadow(*node.state)
            && render::area(render::reachedPixels(node.extent, toDevice)) > render::kMaxCachedShadowPixels / 4))
        cache.noteUncut(render::reachedPixels(node.extent, toDevice));
    for (auto& child : node.children)
        recordParts(child, child.toParent.concatenating(toDevice), cache);
}

void SlidePainter::findChanges(const RenderNode& node, const gfx::AffineTransform& toDevice, const SlideCache& cache,
    std::vector<gfx::IntRect>& changed)
{
    gfx::IntRect now = render::reachedPixels(node.extent, toDevice);
    auto recorded = [&cache](const RenderNode& part) { return cache.recorded(part.layer); };
    const SlideCache::Part* part = recorded(node);
    // Where it was is not known: all of the picture.
    if (!part) {
        changed.push_back(cache.key()->relativeRect);
        return;
    }
    if (part->treeVersion == node.layer->treeVersion() && part->pixels == now)
        return;
    // Every change below a sublayer counts once in its version and once in this layer's: what this layer's
    // version counts beyond its sublayers' changes is its own drawing, its sublayers' places or which they are,
    // and repaints all it reaches. So does any change under its shadow, which follows its whole outline, or its
    // mask.
    bool within = part->pixels == now && part->sublayers.size() == node.children.size()
        && !render::castsShadow(*node.state) && !node.mask;
    std::uint64_t changes = node.layer->treeVersion() - part->treeVersion;
    std::uint64_t changesBelow = 0;
    for (size_t index = 0; within && index < node.children.size(); ++index) {
        const RenderNode& child = node.children[index];
        const SlideCache::Part* childPart = recorded(child);
        within = childPart && part->sublayers[index] == child.layer;
        if (within)
            changesBelow += child.layer->treeVersion() - childPart->treeVersion;
    }
    if (!within || changes != changesBelow) {
        changed.push_back(part->pixels.unionWith(now));
        return;
    }
    for (auto& child : node.children)
        findChanges(child, child.toParent.concatenating(toDevice), cache, changed);
}

bool SlidePainter::mend(RenderNode& node, SlideCache& cache, const gfx::IntRect& pixels,
    const gfx::AffineTransform& deviceFromUser, const gfx::AffineTransform& userToBase,
    const std::vector<gfx::IntRect>& changed)
{
    const gfx::IntRect& relative = cache.key()->relativeRect;
    int top = pixels.height, bottom = 0;
    for (auto rect : changed) {
        rect = rect.intersection(relative);
        if (rect.isEmpty())
            continue;
        top = std::min(top, rect.y - relative.y);
        bottom = std::max(bottom, rect.maxY() - relative.y);
    }
    // Nothing it shows changed.
    if (bottom <= top)
        return true;
    if (bottom - top > kMaxMendShare * pixels.height)
        return false;
    int margin = std::max(kMendMargin, int(std::ceil(cache.widestStroke())) + 4);
    int from = std::max(0, top - margin), to = std::min(pixels.height, bottom + margin);
    for (auto rect : cache.uncut()) {
        int first = rect.y - relative.y, last = rect.maxY() - relative.y;
        if (first < to && last > from && (first < from || last > to))
            return false;
    }
    auto made = gfx::BitmapContext::createWithPixels({ pixels.width, to - from });
    if (!made.hasValue())
        return false;
    auto& rows = *made.value();
    {
        auto& rowsContext = rows.context();
        gfx::GraphicsStateSaver saver(rowsContext);
        rowsContext.translate(-pixels.x, -(pixels.y + from));
        rowsContext.concatCTM(deviceFromUser);
        m_paintPicture(node, rowsContext, userToBase);
    }
    cache.mendRows(rows, from, top, bottom);
    return true;
}

} // namespace ui
