#include "platform/ui/render/LayerRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ShadowBlurCache.h"
#include "platform/ui/ContentsPlacement.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/animation/TransitionAnimation.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // Largest side of the offscreen bitmap a mask is drawn into; bigger masks are drawn at a lower density.
    constexpr double kMaxMaskPixels = 4096;
    // Floating-point error allowed in a place that should fall on a mask pixel's edge.
    constexpr double kGridTolerance = 1e-6;
    // Mask pixels kept around a piece of a mask: those drawing it at a part-pixel place reads beyond its edge.
    constexpr double kMaskReadMargin = 2;
    // Where within a pixel a picture starts is kept to this fraction, so shadows of layers that move by
    // whole pixels (scrolling) are reused.
    constexpr double kPixelFraction = 8;

    // How far a shadow reaches past what casts it: the blur spreads about three sigmas (sigma = radius).
    gfx::Rect shadowExtent(const LayerState& state, gfx::Rect extent)
    {
        double reach = 3 * std::max(0.0, state.shadowRadius) + 2;
        return extent.offsetBy(state.shadowOffset.width, state.shadowOffset.height).insetBy(-reach, -reach);
    }

    gfx::Path boundsPath(const LayerState& state)
    {
        if (state.cornerRadius > 0)
            return gfx::Path::roundedRect(state.bounds, state.cornerRadius);
        return gfx::Path::rect(state.bounds);
    }

    // Where a layer's contents picture lands when every pixel of it is opaque (a photo): drawn clipped to that
    // rectangle with its edges padded, it covers each pixel wholly inside. None for layers that draw their content
    // otherwise.
    std::optional<gfx::Rect> opaqueContentsRect(const Layer& layer, const LayerState& state)
    {
        if (!state.contents || state.contents->hasAlpha() || dynamic_cast<const ShapeLayer*>(&layer)
            || dynamic_cast<const GradientLayer*>(&layer))
            return std::nullopt;
        gfx::Size natural
            = state.contents->size() * state.contents->scale() * (1 / std::max(state.contentsScale, 1e-6));
        if (natural.width <= 0 || natural.height <= 0)
            return std::nullopt;
        gfx::Rect rect = placeContents(state.bounds, natural, state.contentsGravity);
        if (rect.isNull() || rect.isEmpty())
            return std::nullopt;
        return rect;
    }

    // Back-facing means the layer's own turn about x or y has flipped its front away from the viewer.
    bool facesAway(const LayerState& state)
    {
        return state.transform.m33 < 0;
    }

    // What of `target` the rectangles leave uncovered, as rectangles that do not overlap; none when that rest
    // breaks into too many pieces.
    std::optional<std::vector<gfx::IntRect>> uncoveredPieces(
        const std::vector<gfx::IntRect>& rects, gfx::IntRect target)
    {
        std::vector<gfx::IntRect> rest { target }, next;
        for (auto rect : rects) {
            next.clear();
            for (auto piece : rest) {
                gfx::IntRect cut = piece.intersection(rect);
                if (cut.isEmpty()) {
                    next.push_back(piece);
                    continue;
                }
                for (gfx::IntRect strip : { gfx::IntRect { piece.x, piece.y, piece.width, cut.y - piece.y },
                         gfx::IntRect { piece.x, cut.maxY(), piece.width, piece.maxY() - cut.maxY() },
                         gfx::IntRect { piece.x, cut.y, cut.x - piece.x, cut.height },
                         gfx::IntRect { cut.maxX(), cut.y, piece.maxX() - cut.maxX(), cut.height } }) {
                    if (!strip.isEmpty())
                        next.push_back(strip);
                }
            }
            rest.swap(next);
            if (rest.empty())
                return rest;
            if (rest.size() > 32)
                return std::nullopt;
        }
        return rest;
    }

    // Whether the rectangles together cover every pixel of `target` (tiled bars and panels cover what no one of
    // them does). Gives up, saying no, when the uncovered rest breaks into too many pieces.
    bool coveredByUnion(const std::vector<gfx::IntRect>& rects, gfx::IntRect target)
    {
        if (target.isEmpty())
            return false;
        // Mostly one rectangle covers it, or none reaches it.
        bool reached = false;
        for (auto rect : rects) {
            if (render::containsRect(rect, target))
                return true;
            reached = reached || !rect.intersection(target).isEmpty();
        }
        if (!reached)
            return false;
        auto rest = uncoveredPieces(rects, target);
        return rest && rest->empty();
    }

    // Fills the layer's background but for the whole device pixels in `hidden`, which opaque drawing that follows
    // replaces. Square corners only: the rest is filled as rectangles meeting on whole device pixels, whose
    // outer sides are the bounds' very own, so every pixel filled gets the coverage one rectangle gives it.
    void fillBackground(gfx::GraphicsContext& context, const LayerState& state, std::vector<gfx::IntRect> hidden)
    {
        gfx::Path shape = boundsPath(state);
        gfx::AffineTransform deviceFromUser = context.ctm();
        auto userFromDevice = deviceFromUser.inverted();
        if (hidden.empty() || state.cornerRadius > 0 || !render::axisAligned(deviceFromUser) || deviceFromUser.a <= 0
            || deviceFromUser.d <= 0 || !userFromDevice) {
            context.fillPath(shape);
            return;
        }
        gfx::Rect bounds = state.bounds.standardized();
        gfx::IntRect target = gfx::IntRect::enclosing(bounds.applying(deviceFromUser));
        std::erase_if(hidden, [&](gfx::IntRect rect) { return rect.intersection(target).isEmpty(); });
        if (target.isEmpty() || hidden.empty()) {
            context.fillPath(shape);
            return;
        }
        auto rest = uncoveredPieces(hidden, target);
        if (!rest) {
            context.fillPath(shape);
            return;
        }
        gfx::Path pieces;
        for (auto piece : *rest) {
            // Sides inside the bounds fall on whole device pixels; the others are the bounds' sides.
            gfx::Point from = userFromDevice->apply(gfx::Point { double(piece.x), double(piece.y) });
            gfx::Point to = userFromDevice->apply(gfx::Point { double(piece.maxX()), double(piece.maxY()) });
            double left = piece.x == target.x ? bounds.minX() : from.x;
            double top = piece.y == target.y ? bounds.minY() : from.y;
            double right = piece.maxX() == target.maxX() ? bounds.maxX() : to.x;
            double bottom = piece.maxY() == target.maxY() ? bounds.maxY() : to.y;
            pieces.moveTo({ left, top });
            pieces.lineTo({ right, top });
            pieces.lineTo({ right, bottom });
            pieces.lineTo({ left, bottom });
            pieces.closeSubpath();
        }
        if (!pieces.isEmpty())
            context.fillPath(pieces);
    }

    // Keeps the `count` largest rectangles.
    void keepLargest(std::vector<gfx::IntRect>& rects, size_t count)
    {
        if (rects.size() <= count)
            return;
        std::nth_element(rects.begin(), rects.begin() + long(count), rects.end(),
            [](gfx::IntRect a, gfx::IntRect b) { return render::area(a) > render::area(b); });
        rects.resize(count);
    }

    // Drawing that lands as drawn: no alpha, blend mode, shadow or antialiased clip applies on top, so a later
    // opaque fill replaces what was below it, and drawing a group as one picture gives the same pixels.
    bool clipsWholePixels(const gfx::GraphicsContext& context)
    {
        // Cairo lists the clip as rectangles only while it is a region of whole device pixels.
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context.cairo());
        bool whole = list->status == CAIRO_STATUS_SUCCESS;
        cairo_rectangle_list_destroy(list);
        return whole;
    }

    bool changesOpacityOnly(const Animation& animation)
    {
        if (auto* group = dynamic_cast<const AnimationGroup*>(&animation))
            return std::all_of(group->animations().begin(), group->animations().end(),
                [](const Ref<Animation>& member) { return changesOpacityOnly(*member); });
        if (auto* basic = dynamic_cast<const BasicAnimation*>(&animation))
            return basic->keyPath() == "opacity";
        if (auto* keyframes = dynamic_cast<const KeyframeAnimation*>(&animation))
            return keyframes->keyPath() == "opacity";
        return false;
    }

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

    // Draws `paint` into a kept bitmap of the pixels' size (made again only when the size changes) and returns a
    // picture sharing its pixels; none when no bitmap can be had. The picture must be let go before the bitmap
    // is drawn into again.
    template<typename Paint>
    Ref<gfx::Image> drawKept(std::unique_ptr<gfx::BitmapContext>& bitmap, const gfx::IntRect& pixels,
        const gfx::AffineTransform& deviceFromUser, Paint&& paint)
    {
        if (!bitmap || bitmap->pixelSize() != pixels.size()) {
            bitmap.reset();
            auto made = gfx::BitmapContext::createWithPixels(pixels.size());
            if (!made.hasValue())
                return nullptr;
            bitmap = std::move(made.value());
        } else {
            // Cleared as memory: far cheaper than filling with the clear operator.
            cairo_surface_t* surface = bitmap->surface();
            cairo_surface_flush(surface);
            // What a fade found in the old picture does not hold for the new one.
            fadeBlend::forgetFlatSpans(surface);
            std::memset(cairo_image_surface_get_data(surface), 0,
                size_t(cairo_image_surface_get_stride(surface)) * size_t(pixels.height));
            cairo_surface_mark_dirty(surface);
        }
        auto& pictureContext = bitmap->context();
        {
            gfx::GraphicsStateSaver saver(pictureContext);
            pictureContext.translate(-pixels.x, -pixels.y);
            pictureContext.concatCTM(deviceFromUser);
            paint(pictureContext);
        }
        cairo_surface_flush(bitmap->surface());
        return gfx::Image::adoptSurface(cairo_surface_reference(bitmap->surface()));
    }

    // Bands of rows a picture drawn through a small bitmap is drawn in, and the rows drawn above and below each
    // (strokes cut by the bitmap's edge are simplified beyond it, and may reach in by their miter).
    constexpr int kBandRows = 64;
    constexpr int kBandMargin = 16;
    // The most layers a picture drawn in bands may have.
    constexpr int kBandLayers = 8;

    // Draws `paint` as drawKept does into a new bitmap, but a band of rows at a time through a small one: a row that
    // comes out all one opaque colour (that of the first such row) is left unwritten, its memory never touched, and
    // marked in `unwritten`. Null when no bitmap can be had.
    template<typename Paint>
    Ref<gfx::Image> drawKeptInBands(std::unique_ptr<gfx::BitmapContext>& bitmap, const gfx::IntRect& pixels,
        const gfx::AffineTransform& deviceFromUser, Paint&& paint, FadeCache::Unwritten& unwritten, bool& opaque)
    {
        bitmap.reset();
        auto made = gfx::BitmapContext::createWithPixels(pixels.size());
        auto band = gfx::BitmapContext::createWithPixels({ pixels.width, kBandRows + 2 * kBandMargin });
        if (!made.hasValue() || !band.hasValue())
            return nullptr;
        bitmap = std::move(made.value());
        cairo_surface_t* target = bitmap->surface();
        cairo_surface_t* scratch = band.value()->surface();
        cairo_surface_flush(target);
        std::uint8_t* targetData = cairo_image_surface_get_data(target);
        std::uint8_t* scratchData = cairo_image_surface_get_data(scratch);
        size_t targetStride = size_t(cairo_image_surface_get_stride(target));
        size_t scratchStride = size_t(cairo_image_surface_get_stride(scratch));
        size_t rowBytes = size_t(pixels.width) * 4;
        unwritten = { std::vector<bool>(size_t(pixels.height), false), 0 };
        bool colourFound = false;
        std::uint32_t alpha = 0xff000000;
        for (int top = 0; top < pixels.height; top += kBandRows) {
            if (top > 0) {
                cairo_surface_flush(scratch);
                std::memset(scratchData, 0, scratchStride * size_t(kBandRows + 2 * kBandMargin));
                cairo_surface_mark_dirty(scratch);
            }
            auto& context = band.value()->context();
            {
                gfx::GraphicsStateSaver saver(context);
                context.translate(-pixels.x, -(pixels.y + top - kBandMargin));
                context.concatCTM(deviceFromUser);
                paint(context);
            }
            cairo_surface_flush(scratch);
            for (int y = top; y < std::min(top + kBandRows, pixels.height); ++y) {
                const std::uint8_t* row = scratchData + size_t(y - top + kBandMargin) * scratchStride;
                std::uint32_t first;
                std::memcpy(&first, row, 4);
                if ((first >> 24) == 0xff && (!colourFound || first == unwritten.colour)
                    && fadeBlend::allPixelsAre(row, pixels.width, first)) {
                    colourFound = true;
                    unwritten.colour = first;
                    unwritten.rows[size_t(y)] = true;
                    continue;
                }
                std::memcpy(targetData + size_t(y) * targetStride, row, rowBytes);
                for (size_t x = 0; x < size_t(pixels.width); ++x) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, row + x * 4, 4);
                    alpha &= pixel;
                }
            }
        }
        cairo_surface_mark_dirty(target);
        opaque = (alpha >> 24) == 0xff;
        return gfx::Image::adoptSurface(cairo_surface_reference(target));
    }

    // Writes the rows a picture drawn in bands left unwritten, so it can be drawn as any other.
    void writeUnwritten(const gfx::Image& picture, FadeCache::Unwritten& unwritten)
    {
        cairo_surface_t* surface = picture.cairoSurface();
        cairo_surface_flush(surface);
        std::uint8_t* data = cairo_image_surface_get_data(surface);
        size_t stride = size_t(cairo_image_surface_get_stride(surface));
        int width = cairo_image_surface_get_width(surface);
        for (size_t y = 0; y < unwritten.rows.size(); ++y) {
            if (unwritten.rows[y])
                std::fill_n(reinterpret_cast<std::uint32_t*>(data + y * stride), width, unwritten.colour);
        }
        cairo_surface_mark_dirty(surface);
    }

    // How far from a whole pixel an edge may lie and still be drawn as one by cairo (its fixed point has 8
    // fraction bits).
    constexpr double kWholePixel = 1.0 / 1024;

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
            return clipsWholePixels(context);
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

    // Sliding layers bigger than this many device pixels are painted each frame rather than kept.
    constexpr double kMaxSlidePixels = 4096.0 * 4096.0;
    // A kept picture of a sliding layer is mended in the rows a change touches, drawn whole across with at least
    // this many rows more on either side: where the rows drawn end cuts a curved edge or a stroke's corner, cairo
    // rasterises nearby rows a level apart from drawing the whole picture.
    constexpr int kMendMargin = 16;
    // Changes reaching more than this share of a sliding layer's rows paint its picture afresh.
    constexpr double kMaxMendShare = 0.5;

    // A sublayer of a fading layer drawn anew within this many frames is drawn afresh rather than kept.
    constexpr std::uint64_t kChangingFrames = 8;
    // Opaque areas checked for each part, the largest kept; as many again from layers above its parent.
    constexpr size_t kMaxOccluders = 8;

} // namespace

namespace {

    // Pictures are kept by whichever thread draws their layers: the window's on the main thread, an export's
    // own layers on its thread. Each thread counts and lets go of its own only, so a window frame never takes a
    // picture from under an export drawing with it.
    struct KeptPictures {
        std::mutex mutex;
        std::vector<KeptPicture*> all;
    };

    KeptPictures& keptPictures()
    {
        static auto* shared = new KeptPictures;
        return *shared;
    }

} // namespace

KeptPicture::KeptPicture()
    : seenFrame(frame)
    , m_owner(std::this_thread::get_id())
{
    auto& kept = keptPictures();
    std::lock_guard lock(kept.mutex);
    kept.all.push_back(this);
}

KeptPicture::~KeptPicture()
{
    auto& kept = keptPictures();
    std::lock_guard lock(kept.mutex);
    kept.all.erase(std::find(kept.all.begin(), kept.all.end(), this));
}

void KeptPicture::release()
{
    picture = nullptr;
    opaque = false;
    bitmap.reset();
}

void KeptPicture::startFrame()
{
    ++frame;
}

void KeptPicture::releaseUnseen(std::uint64_t frames)
{
    auto& kept = keptPictures();
    auto self = std::this_thread::get_id();
    std::lock_guard lock(kept.mutex);
    for (auto* picture : kept.all) {
        if (picture->m_owner == self && picture->seenFrame + frames < frame && (picture->picture || picture->bitmap))
            picture->release();
    }
}

std::size_t KeptPicture::heldBytes()
{
    auto& kept = keptPictures();
    auto self = std::this_thread::get_id();
    std::lock_guard lock(kept.mutex);
    std::size_t bytes = 0;
    for (auto* picture : kept.all) {
        if (picture->m_owner == self && picture->bitmap) {
            auto size = picture->bitmap->pixelSize();
            bytes += std::size_t(size.width) * std::size_t(size.height) * 4;
        }
    }
    return bytes;
}

void LayerRenderer::render(Layer& layer, gfx::GraphicsContext& context)
{
    auto node = buildNode(layer);
    if (!node)
        return;
    paint(*node, context, gfx::AffineTransform {});
}

std::optional<LayerRenderer::Node> LayerRenderer::buildNode(Layer& layer)
{
    Node node;
    node.layer = &layer;
    if (layer.hasAnimations()) {
        node.presentation = std::make_unique<LayerState>(layer.presentationAt(m_time));
        node.state = node.presentation.get();
    } else {
        node.state = &layer.model();
    }
    const LayerState& state = *node.state;
    if (state.hidden || state.opacity <= 0) {
        // A fade that ended out of sight needs its picture no more.
        if (layer.m_shadowCache) {
            layer.m_shadowCache->fade.reset();
            layer.m_shadowCache->slide.reset();
            layer.m_shadowCache->masked.reset();
        }
        return std::nullopt;
    }
    // A slide that ended needs its picture no more.
    if (!layer.hasAnimations() && layer.m_shadowCache)
        layer.m_shadowCache->slide.reset();
    if (!state.isDoubleSided && facesAway(state))
        return std::nullopt;

    gfx::Rect extent = layer.contentExtent(state);
    gfx::AffineTransform sublayerMatrix = state.sublayerMatrix();
    node.animates = layer.hasAnimations();
    for (auto& sublayer : layer.sublayers()) {
        auto child = buildNode(*sublayer);
        if (!child)
            continue;
        node.animates = node.animates || child->animates;
        child->toParent = child->state->transformToSuperlayer().concatenating(sublayerMatrix);
        // A layer squashed flat (scaled by 0) covers nothing, and its singular matrix would leave the
        // context unusable for the rest of the frame.
        if (!child->toParent.inverted())
            continue;
        if (!child->extent.isNull() && !child->extent.isEmpty())
            extent = extent.unionWith(child->extent.applying(child->toParent));
        node.children.push_back(std::move(*child));
    }
    // Pictures kept for an animation in this subtree stay while it runs.
    if (node.animates && layer.m_shadowCache) {
        for (KeptPicture* kept : { static_cast<KeptPicture*>(layer.m_shadowCache->backdrop.get()),
                 static_cast<KeptPicture*>(layer.m_shadowCache->fade.get()),
                 static_cast<KeptPicture*>(layer.m_shadowCache->slide.get()) }) {
            if (kept)
                kept->seenFrame = KeptPicture::frame;
        }
    }
    if (state.masksToBounds)
        extent = extent.intersection(state.bounds);
    // A picture fading out still needs its room.
    for (auto& running : layer.m_animations) {
        if (auto* transition = dynamic_cast<const TransitionAnimation*>(running.animation.get());
            transition && transition->snapshot() && transition->progressAt(m_time))
            extent = extent.unionWith(transition->snapshotRect());
    }

    if (auto& mask = layer.mask()) {
        auto maskNode = buildNode(*mask);
        // A mask that draws nothing lets nothing through.
        if (!maskNode)
            return std::nullopt;
        maskNode->toParent = maskNode->state->transformToSuperlayer();
        // A masked layer's kept pictures stay while frame after frame paints it.
        if (auto* slot = layer.m_shadowCache.get();
            slot && slot->masked && slot->masked->paintedFrame + 1 >= KeptPicture::frame)
            slot->masked->seenFrame = KeptPicture::frame;
        extent = extent.intersection(maskNode->extent.applying(maskNode->toParent));
        node.mask = std::make_unique<Node>(std::move(*maskNode));
    }
    if (extent.isNull() || extent.isEmpty())
        return std::nullopt;
    node.casterExtent = extent;
    if (render::castsShadow(state))
        extent = extent.unionWith(shadowExtent(state, extent));
    node.extent = extent;
    node.opaqueArea = findOpaqueArea(node);
    // A screen whose own layers leave it unknown (content drawn opaque) is known opaque from its kept picture
    // while nothing in it changed.
    if (auto* slot = layer.m_shadowCache.get(); slot && slot->backdrop && !drawsEverything && state.opacity >= 1
        && !node.mask && !state.masksToBounds && !layer.hasAnimations() && !activeTransition(node)) {
        const BackdropCache& cache = *slot->backdrop;
        std::uint64_t restVersion = layer.m_treeVersion;
        for (size_t index = cache.key ? cache.key->sublayers.size() : 0; index < node.children.size(); ++index)
            restVersion -= node.children[index].layer->m_treeVersion;
        bool still = cache.key && cache.opaque && cache.key->treeVersion == restVersion
            && cache.key->sublayers.size() < node.children.size();
        for (size_t index = 0; still && index < cache.key->sublayers.size(); ++index) {
            Layer* child = node.children[index].layer;
            still = cache.key->sublayers[index] == child && !child->hasRunningAnimationsInTree(m_time);
        }
        if (still)
            node.keptOpaque = std::pair(cache.key->deviceFromUser, cache.key->deviceRect);
    }
    return node;
}

bool LayerRenderer::fadesOnly(const Layer& layer) const
{
    if (layer.m_animations.empty())
        return false;
    for (auto& running : layer.m_animations) {
        if (!changesOpacityOnly(*running.animation))
            return false;
    }
    return !layer.m_mask || !layer.m_mask->hasRunningAnimationsInTree(m_time);
}

bool LayerRenderer::slidesOnly(const Node& node) const
{
    const Layer& layer = *node.layer;
    if (layer.m_animations.empty() || node.mask)
        return false;
    for (auto& running : layer.m_animations) {
        if (!changesPlaceOnly(*running.animation))
            return false;
    }
    return std::none_of(node.children.begin(), node.children.end(),
        [this](const Node& child) { return child.layer->hasRunningAnimationsInTree(m_time); });
}

LayerRenderer::Drawing LayerRenderer::drawingOf(const Node& node) const
{
    const auto& animations = node.layer->m_animations;
    bool transition = std::any_of(animations.begin(), animations.end(),
        [](auto& running) { return dynamic_cast<const TransitionAnimation*>(running.animation.get()) != nullptr; });
    return { slidesOnly(node), fadesOnly(*node.layer) && node.state->opacity < 1, transition };
}

bool LayerRenderer::drawSlide(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    Layer& layer = *node.layer;
    auto& slot = layer.m_shadowCache;
    auto forget = [&slot] {
        if (slot)
            slot->slide.reset();
        return false;
    };
    // Leaves the kept picture for the drawings that use it.
    if (drawsEverything)
        return false;
    if (!slidesOnly(node) || !node.opaqueArea || !drawsPlainly(context))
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
    SlideCache::Key key { layer.m_treeVersion, deviceFromUser.a, deviceFromUser.b, deviceFromUser.c, deviceFromUser.d,
        node.state->bounds, { pixels.x - originX, pixels.y - originY, pixels.width, pixels.height } };
    if (!slot)
        slot = std::make_unique<ShadowCache>();
    if (!slot->slide)
        slot->slide = std::make_unique<SlideCache>();
    auto& cache = *slot->slide;
    if (cache.key != key) {
        gfx::AffineTransform fromOrigin = deviceFromUser;
        fromOrigin.tx -= originX;
        fromOrigin.ty -= originY;
        // Changed within, as drawn at the same size and scale: only the rows the changes touch are painted again.
        bool mended = false;
        if (cache.key && cache.picture && cache.bitmap && cache.key->treeVersion != key.treeVersion) {
            SlideCache::Key same = key;
            same.treeVersion = cache.key->treeVersion;
            if (same == *cache.key) {
                std::vector<gfx::IntRect> changed;
                findSlideChanges(node, fromOrigin, cache, changed);
                mended = mendSlide(node, cache, pixels, deviceFromUser, userToBase, changed);
            }
        }
        if (!mended) {
            cache.key.reset();
            cache.picture = nullptr;
            cache.picture = drawKept(cache.bitmap, pixels, deviceFromUser, [&](gfx::GraphicsContext& pictureContext) {
                CoverReset kept(*this);
                paintPicture(node, pictureContext, userToBase);
            });
            if (!cache.picture)
                return forget();
            cache.opaque = cache.picture->opaqueAllOver();
            ++SlideCache::drawCount;
        }
        cache.key = key;
        cache.parts.clear();
        cache.uncut.clear();
        cache.widestStroke = 0;
        recordSlideParts(node, fromOrigin, cache);
    }
    // Opaque over every pixel and drawn plainly, the picture is copied rather than blended; not where opaque layers
    // drawn later cover it (the screen a push slides in over the one sliding away).
    SlideCache::drawnPixels += drawKeptShowing(context, *cache.picture, pixels, cache.opaque, m_coverAbove);
    return true;
}

void LayerRenderer::recordSlideParts(const Node& node, const gfx::AffineTransform& toDevice, SlideCache& cache)
{
    SlideCache::Part part { node.layer->weak_from_this(), node.layer->m_treeVersion,
        render::reachedPixels(node.extent, toDevice), {} };
    part.sublayers.reserve(node.children.size());
    for (auto& child : node.children)
        part.sublayers.push_back(child.layer);
    cache.parts.insert_or_assign(node.layer, std::move(part));
    cache.widestStroke = std::max(cache.widestStroke, render::strokeReach(*node.state) * render::linearScale(toDevice));
    // A mask cut by the rows is drawn from resampled copies; a wide shadow is blurred from what the rows hold.
    if (node.mask
        || (render::castsShadow(*node.state)
            && render::area(render::reachedPixels(node.extent, toDevice)) > render::kMaxCachedShadowPixels / 4))
        cache.uncut.push_back(render::reachedPixels(node.extent, toDevice));
    for (auto& child : node.children)
        recordSlideParts(child, child.toParent.concatenating(toDevice), cache);
}

void LayerRenderer::findSlideChanges(
    const Node& node, const gfx::AffineTransform& toDevice, const SlideCache& cache, std::vector<gfx::IntRect>& changed)
{
    gfx::IntRect now = render::reachedPixels(node.extent, toDevice);
    auto recorded = [&cache](const Node& part) -> const SlideCache::Part* {
        auto found = cache.parts.find(part.layer);
        // The same layer, not another one made where a gone one was.
        if (found == cache.parts.end() || found->second.layer.lock().get() != part.layer)
            return nullptr;
        return &found->second;
    };
    const SlideCache::Part* part = recorded(node);
    // Where it was is not known: all of the picture.
    if (!part) {
        changed.push_back(cache.key->relativeRect);
        return;
    }
    if (part->treeVersion == node.layer->m_treeVersion && part->pixels == now)
        return;
    // Every change below a sublayer counts once in its version and once in this layer's: what this layer's
    // version counts beyond its sublayers' changes is its own drawing, its sublayers' places or which they are,
    // and repaints all it reaches. So does any change under its shadow, which follows its whole outline, or its
    // mask.
    bool within = part->pixels == now && part->sublayers.size() == node.children.size()
        && !render::castsShadow(*node.state) && !node.mask;
    std::uint64_t changes = node.layer->m_treeVersion - part->treeVersion;
    std::uint64_t changesBelow = 0;
    for (size_t index = 0; within && index < node.children.size(); ++index) {
        const Node& child = node.children[index];
        const SlideCache::Part* childPart = recorded(child);
        within = childPart && part->sublayers[index] == child.layer;
        if (within)
            changesBelow += child.layer->m_treeVersion - childPart->treeVersion;
    }
    if (!within || changes != changesBelow) {
        changed.push_back(part->pixels.unionWith(now));
        return;
    }
    for (auto& child : node.children)
        findSlideChanges(child, child.toParent.concatenating(toDevice), cache, changed);
}

bool LayerRenderer::mendSlide(Node& node, SlideCache& cache, const gfx::IntRect& pixels,
    const gfx::AffineTransform& deviceFromUser, const gfx::AffineTransform& userToBase,
    const std::vector<gfx::IntRect>& changed)
{
    const gfx::IntRect& relative = cache.key->relativeRect;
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
    int margin = std::max(kMendMargin, int(std::ceil(cache.widestStroke)) + 4);
    int from = std::max(0, top - margin), to = std::min(pixels.height, bottom + margin);
    for (auto rect : cache.uncut) {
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
        CoverReset kept(*this);
        paintPicture(node, rowsContext, userToBase);
    }
    cairo_surface_t* drawn = rows.surface();
    cairo_surface_flush(drawn);
    // The picture's pixels are written in place: its image is let go first and made anew after.
    cache.picture = nullptr;
    cairo_surface_t* kept = cache.bitmap->surface();
    cairo_surface_flush(kept);
    fadeBlend::forgetFlatSpans(kept);
    const std::uint8_t* source = cairo_image_surface_get_data(drawn);
    std::uint8_t* target = cairo_image_surface_get_data(kept);
    size_t sourceStride = size_t(cairo_image_surface_get_stride(drawn));
    size_t targetStride = size_t(cairo_image_surface_get_stride(kept));
    bool opaque = cache.opaque;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = source + size_t(y - from) * sourceStride;
        std::memcpy(target + size_t(y) * targetStride, row, size_t(pixels.width) * 4);
        if (opaque) {
            std::uint32_t all = 0xffffffff;
            auto* values = reinterpret_cast<const std::uint32_t*>(row);
            for (int x = 0; x < pixels.width; ++x)
                all &= values[x];
            opaque = (all >> 24) == 0xff;
        }
    }
    cairo_surface_mark_dirty(kept);
    cache.opaque = opaque;
    cache.picture = gfx::Image::adoptSurface(cairo_surface_reference(kept));
    ++SlideCache::mendCount;
    return true;
}

std::optional<gfx::Rect> LayerRenderer::findOpaqueArea(Node& node) const
{
    const LayerState& state = *node.state;
    if (state.opacity < 1 || node.mask || activeTransition(node))
        return std::nullopt;
    // A rounded rectangle holds its bounds inset by the radius.
    gfx::Rect inner
        = state.cornerRadius > 0 ? state.bounds.insetBy(state.cornerRadius, state.cornerRadius) : state.bounds;
    if (inner.isNull() || inner.isEmpty())
        return std::nullopt;
    std::optional<gfx::Rect> best;
    auto areaOf = [](gfx::Rect rect) { return rect.size.width * rect.size.height; };
    if (state.backgroundColor && state.backgroundColor->alpha >= 1)
        best = inner;
    if (auto contents = opaqueContentsRect(*node.layer, state)) {
        gfx::Rect rect = state.masksToBounds ? contents->intersection(inner) : *contents;
        if (!rect.isNull() && !rect.isEmpty() && (!best || areaOf(rect) > areaOf(*best)))
            best = rect;
    }
    for (auto& child : node.children) {
        if (!child.opaqueArea || !render::axisAligned(child.toParent))
            continue;
        gfx::Rect rect = child.opaqueArea->applying(child.toParent);
        if (state.masksToBounds)
            rect = rect.intersection(inner);
        if (rect.isNull() || rect.isEmpty())
            continue;
        if (!best || areaOf(rect) > areaOf(*best))
            best = rect;
    }
    return best;
}

bool LayerRenderer::onTheWayToFade(const Layer& layer) const
{
    for (const Layer* at = m_steadyBlend ? m_steadyBlend->fading : nullptr; at; at = at->superlayer()) {
        if (at == &layer)
            return true;
    }
    return false;
}

void LayerRenderer::paint(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    // Any other layer drawn before a steady fade's blend may reach the frame under it.
    if (m_steadyBlend && !m_steadyBlend->touched && !onTheWayToFade(*node.layer))
        touchBeforeFade();
    if (m_pendingBackdrop && m_pendingBackdrop->next != &node)
        drawPendingBackdrop(m_pendingBackdrop);
    if (!context.clipBoundingBox().intersects(node.extent))
        return;
    if (m_keptPixels && m_drawnWhole == 0 && &context == m_keptPixels->context
        && render::reachedPixels(node.extent, context.ctm()).intersection(m_keptPixels->pixels).isEmpty())
        return;
    if (auto transition = activeTransition(node)) {
        touchBeforeFade();
        drawPendingBackdrop(m_pendingBackdrop);
        // A cross-dissolve: the old picture and the new one add up, so an opaque layer stays opaque.
        auto [snapshot, progress] = *transition;
        gfx::GraphicsStateSaver saver(context);
        context.clipToRect(node.extent);
        context.beginTransparencyLayer();
        context.save();
        context.setAlpha(1 - progress);
        context.drawImage(*snapshot->snapshot(), snapshot->snapshotRect());
        context.restore();
        context.setBlendMode(gfx::BlendMode::PlusLighter);
        paintLayer(node, context, userToBase, progress);
        context.endTransparencyLayer();
        return;
    }
    paintLayer(node, context, userToBase, 1);
}

void LayerRenderer::paintLayer(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, double alphaScale)
{
    const LayerState& state = *node.state;
    gfx::GraphicsStateSaver saver(context);
    double opacity = std::clamp(state.opacity, 0.0, 1.0) * alphaScale;
    // Drawn with another blend mode (as the new side of a transition), the layer must blend as a whole.
    bool blended = context.blendMode() != gfx::BlendMode::Normal;
    // Only a fade drawn as itself, over no clip of its own, can take the backdrop below it.
    if (m_pendingBackdrop
        && (opacity >= 1 || render::castsShadow(state) || node.mask || blended || state.masksToBounds))
        drawPendingBackdrop(m_pendingBackdrop);
    // A shadow, a mask or a group draws before or around what the layer holds.
    if (render::castsShadow(state) || node.mask || blended
        || (opacity < 1 && (!m_steadyBlend || node.layer != m_steadyBlend->fading)))
        touchBeforeFade();
    MaskedLayerCache* kept = node.mask ? keptMaskedLayer(node, context, blended) : nullptr;
    std::optional<KeptMaskedPlace> keptPlace;
    if (kept) {
        cairo_matrix_t target;
        cairo_get_matrix(context.cairo(), &target);
        gfx::AffineTransform deviceFromUser = context.ctm();
        gfx::Point device { deviceFromUser.tx, deviceFromUser.ty };
        deviceFromUser.tx = deviceFromUser.ty = 0;
        keptPlace
            = KeptMaskedPlace { MaskedLayerCache::Key { node.layer->m_treeVersion, node.mask->layer->m_treeVersion,
                                    deviceFromUser, userToBase, int(context.interpolationQuality()), {}, nullptr },
                  device, { target.x0, target.y0 }, {} };
    }
    if (node.mask)
        applyMask(*node.mask, context, userToBase, kept, keptPlace ? &*keptPlace : nullptr);
    if (state.masksToBounds)
        context.clip(boundsPath(state));

    if (render::castsShadow(state)) {
        if (auto plan = prepareShadow(node, context); plan != ShadowPlan::Uncached) {
            context.setAlpha(opacity);
            drawShadowAndLayer(node, context, userToBase, plan);
            return;
        }
    }
    bool group = opacity < 1 || render::castsShadow(state) || node.mask || blended;
    if (!group) {
        if (drawSlide(node, context, userToBase)) {
            touchBeforeFade();
            return;
        }
    } else if (node.layer->m_shadowCache) {
        node.layer->m_shadowCache->slide.reset();
    }
    if (opacity < 1 && !render::castsShadow(state) && !node.mask && !blended
        && drawFade(node, context, userToBase, opacity))
        return;
    std::optional<DrawnWhole> whole;
    if (group) {
        // The offscreen picture only needs to cover what the subtree draws.
        context.clipToRect(node.extent);
        context.setAlpha(opacity);
        if (render::castsShadow(state)) {
            setShadow(state, context, userToBase);
            whole.emplace(*this);
        }
        if (kept) {
            auto found = kept->find(keptPlace->key, keptPlace->device, keptPlace->target);
            if (found && context.drawKeptLayer(*found->placement->layer, found->shift)) {
                found->placement->lastUse = ++kept->uses;
                ++MaskedLayerCache::reuseCount;
                return;
            }
            if (!found)
                found = kept->find(keptPlace->key, keptPlace->device, keptPlace->target, true);
            // Asked for the first time, perhaps a single change, or past the memory pictures may take: drawn straight.
            if (!found || MaskedLayerCache::keptBytes >= MaskedLayerCache::kBudgetBytes) {
                auto& wanted = found ? *found->placement : kept->oldest();
                MaskedLayerCache::clear(wanted);
                wanted = { std::move(keptPlace->key), true, nullptr, keptPlace->maskPicture, keptPlace->device,
                    keptPlace->target, ++kept->uses };
                context.beginTransparencyLayer();
                paintPicture(node, context, userToBase);
                context.endTransparencyLayer();
                return;
            }
            auto& placement = *found->placement;
            MaskedLayerCache::clear(placement);
            placement = { std::nullopt, false, nullptr, keptPlace->maskPicture, keptPlace->device, keptPlace->target,
                ++kept->uses };
            // Kept past this frame: nothing may be left out for what covers it now.
            CoverReset cover(*this);
            context.beginTransparencyLayer();
            paintPicture(node, context, userToBase);
            placement.layer = context.endTransparencyLayerKeeping();
            if (placement.layer) {
                placement.key = std::move(keptPlace->key);
                placement.bytes = gfx::GraphicsContext::keptBytes(*placement.layer);
                MaskedLayerCache::keptBytes += placement.bytes;
            }
            return;
        }
        context.beginTransparencyLayer();
    }
    paintPicture(node, context, userToBase);
    if (group)
        context.endTransparencyLayer();
}

MaskedLayerCache* LayerRenderer::keptMaskedLayer(Node& node, const gfx::GraphicsContext& context, bool blended)
{
    Layer& layer = *node.layer;
    auto& slot = layer.m_shadowCache;
    // Window frames only: exports and snapshots draw every layer afresh, and leave the pictures for the frames.
    if (drawsEverything || !gfx::ResampledCopiesAllowed::active())
        return nullptr;
    // A shadow is cast from what the mask lets through, a mask already set multiplies the coverage, and what
    // animates changes from frame to frame.
    bool keeps = !render::castsShadow(*node.state) && !blended && !m_masked && context.shadow().color.alpha <= 0
        && !layer.hasRunningAnimationsInTree(m_time) && !node.mask->layer->hasRunningAnimationsInTree(m_time);
    if (!keeps) {
        if (slot)
            slot->masked.reset();
        return nullptr;
    }
    if (!slot)
        slot = std::make_unique<ShadowCache>();
    if (!slot->masked)
        slot->masked = std::make_unique<MaskedLayerCache>();
    slot->masked->seenFrame = KeptPicture::frame;
    slot->masked->paintedFrame = KeptPicture::frame;
    return slot->masked.get();
}

std::optional<std::pair<const TransitionAnimation*, double>> LayerRenderer::activeTransition(Node& node) const
{
    for (auto& running : node.layer->m_animations) {
        auto* transition = dynamic_cast<const TransitionAnimation*>(running.animation.get());
        if (!transition || !transition->snapshot())
            continue;
        if (auto progress = transition->progressAt(m_time))
            return std::pair(transition, std::clamp(*progress, 0.0, 1.0));
    }
    return std::nullopt;
}

std::optional<LayerRenderer::Snapshot> LayerRenderer::snapshot(Layer& layer, double time, double scale)
{
    LayerRenderer renderer(time);
    auto node = renderer.buildNode(layer);
    if (!node)
        return std::nullopt;
    gfx::Rect rect = node->extent.integral();
    auto bitmap = gfx::BitmapContext::create(rect.size, scale);
    if (!bitmap.hasValue())
        return std::nullopt;
    auto& context = bitmap.value()->context();
    context.translate(-rect.origin.x, -rect.origin.y);
    renderer.paint(*node, context, gfx::AffineTransform {});
    return Snapshot { bitmap.value()->makeImage(), rect };
}

void LayerRenderer::setShadow(
    const LayerState& state, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    // The offset and blur are in the layer's space, so they turn and scale with it (sigma = radius).
    gfx::Size offset = state.shadowOffset.applying(userToBase);
    double sigma = std::max(0.0, state.shadowRadius) * render::linearScale(userToBase);
    double alpha = std::clamp(state.shadowOpacity, 0.0, 1.0) * state.shadowColor->alpha;
    context.setShadow(gfx::Shadow { offset, 2 * sigma, state.shadowColor->withAlpha(alpha) });
}

void LayerRenderer::paintPicture(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
    const std::vector<bool>& leaveOut)
{
    const LayerState& state = *node.state;
    std::vector<bool> covered = coveredParts(node, context, node.children.size());
    if (!leaveOut.empty()) {
        covered.resize(node.children.size() + 1, false);
        for (size_t part = 0; part < leaveOut.size() && part < covered.size(); ++part)
            covered[part] = covered[part] || leaveOut[part];
    }
    size_t below = drawBackdrop(node, context, userToBase, covered);
    paintParts(node, context, userToBase, covered, below == 0, below, node.children.size());
    drawPendingBackdrop(m_pendingBackdrop);
    if (state.borderWidth > 0 && state.borderColor.alpha > 0) {
        // The border is the ring between the rounded bounds and the same shape inset by its width.
        gfx::Path ring = boundsPath(state);
        gfx::Rect inner = state.bounds.insetBy(state.borderWidth, state.borderWidth);
        if (!inner.isNull() && !inner.isEmpty()) {
            double innerRadius = std::max(0.0, state.cornerRadius - state.borderWidth);
            ring.addPath(innerRadius > 0 ? gfx::Path::roundedRect(inner, innerRadius) : gfx::Path::rect(inner));
        }
        context.setFillColor(state.borderColor);
        context.fillPath(ring, gfx::FillRule::EvenOdd);
    }
}

bool LayerRenderer::drawsPlainly(const gfx::GraphicsContext& context) const
{
    return drawsPlainlyButForTheClip(context) && clipsWholePixels(context);
}

bool LayerRenderer::drawsPlainlyButForTheClip(const gfx::GraphicsContext& context) const
{
    return !m_masked && context.alpha() >= 1 && context.blendMode() == gfx::BlendMode::Normal
        && context.shadow().color.alpha <= 0;
}

void LayerRenderer::paintParts(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
    const std::vector<bool>& covered, bool own, size_t from, size_t to)
{
    auto isCovered = [&covered](size_t part) { return part < covered.size() && covered[part]; };
    const LayerState& state = *node.state;
    // What opaque sublayers drawn after each one wholly cover (device pixels), the largest few: with what lies
    // above this layer, it hides parts of that sublayer's subtree.
    std::vector<gfx::IntRect> later;
    std::vector<std::pair<size_t, size_t>> laterOf;
    // The same for the layer's own background, drawn before them all.
    std::vector<gfx::IntRect> largest;
    gfx::AffineTransform deviceFromUser = context.ctm();
    bool plainly = !drawsEverything && render::axisAligned(deviceFromUser) && drawsPlainly(context);
    if (plainly && to > from) {
        laterOf.resize(to - from);
        for (size_t index = to; index-- > from;) {
            laterOf[index - from] = { later.size(), largest.size() };
            later.insert(later.end(), largest.begin(), largest.end());
            gfx::IntRect pixels = occludingPixels(node.children[index], deviceFromUser);
            if (!pixels.isEmpty()) {
                largest.push_back(pixels);
                keepLargest(largest, kMaxOccluders);
            }
        }
        // A lone sublayer has nothing drawn after it.
        if (to == from + 1)
            laterOf.clear();
    }
    if (own && !isCovered(0)) {
        touchBeforeFade();
        if (state.backgroundColor && state.backgroundColor->alpha > 0) {
            context.setFillColor(*state.backgroundColor);
            std::vector<gfx::IntRect> hidden;
            if (plainly) {
                hidden = std::move(largest);
                hidden.insert(hidden.end(), m_coverAbove.begin(), m_coverAbove.end());
                // Opaque contents drawn right after replace the background below them.
                if (auto contents = opaqueContentsRect(*node.layer, state)) {
                    gfx::IntRect pixels = render::innerPixels(contents->applying(deviceFromUser));
                    if (!pixels.isEmpty())
                        hidden.push_back(pixels);
                }
            }
            fillBackground(context, state, std::move(hidden));
        }
        node.layer->drawContent(context, state);
    }
    std::vector<gfx::IntRect> above = m_coverAbove;
    for (size_t index = from; index < to; ++index) {
        if (isCovered(index + 1))
            continue;
        auto& child = node.children[index];
        if (!laterOf.empty()) {
            auto [first, count] = laterOf[index - from];
            m_coverAbove = above;
            m_coverAbove.insert(m_coverAbove.end(), later.begin() + long(first), later.begin() + long(first + count));
            keepLargest(m_coverAbove, 2 * kMaxOccluders);
        }
        gfx::GraphicsStateSaver childSaver(context);
        context.concatCTM(child.toParent);
        if (slidesOnly(child)) {
            // A sliding layer lands on whole device pixels, so its kept picture serves every frame of the slide
            // exactly as painting it there would.
            gfx::AffineTransform ctm = context.ctm();
            if (render::axisAligned(ctm)) {
                cairo_matrix_t matrix;
                cairo_get_matrix(context.cairo(), &matrix);
                matrix.x0 += std::round(ctm.tx) - ctm.tx;
                matrix.y0 += std::round(ctm.ty) - ctm.ty;
                cairo_set_matrix(context.cairo(), &matrix);
            }
        }
        paint(child, context, child.toParent.concatenating(userToBase));
    }
    m_coverAbove = std::move(above);
}

gfx::IntRect LayerRenderer::knownOpaquePixels(const Node& child, const gfx::AffineTransform& deviceFromUser) const
{
    if (!child.opaqueArea || !render::axisAligned(child.toParent))
        return {};
    gfx::IntRect pixels = render::innerPixels(child.opaqueArea->applying(child.toParent).applying(deviceFromUser));
    // A sliding layer is drawn at whole pixels, up to half a pixel from where its place puts it.
    if (!pixels.isEmpty() && slidesOnly(child))
        pixels = { pixels.x + 1, pixels.y + 1, pixels.width - 2, pixels.height - 2 };
    return pixels.isEmpty() ? gfx::IntRect {} : pixels;
}

gfx::IntRect LayerRenderer::occludingPixels(const Node& child, const gfx::AffineTransform& deviceFromUser) const
{
    gfx::IntRect pixels = knownOpaquePixels(child, deviceFromUser);
    if (!child.keptOpaque || slidesOnly(child))
        return pixels;
    // Where the kept picture was drawn, to a hair.
    auto [drawnAt, kept] = *child.keptOpaque;
    gfx::AffineTransform now = child.toParent.concatenating(deviceFromUser);
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    if (!near(now.a, drawnAt.a) || !near(now.b, drawnAt.b) || !near(now.c, drawnAt.c) || !near(now.d, drawnAt.d)
        || !near(now.tx, drawnAt.tx) || !near(now.ty, drawnAt.ty))
        return pixels;
    return render::area(kept) > render::area(pixels) ? kept : pixels;
}

std::vector<bool> LayerRenderer::coveredParts(Node& node, gfx::GraphicsContext& context, size_t occluders)
{
    if (drawsEverything)
        return {};
    gfx::AffineTransform deviceFromUser = context.ctm();
    // Sublayers hide one another only where they land as drawn; what lies above the layer hides it however it
    // is drawn.
    bool siblings = !node.children.empty() && render::axisAligned(deviceFromUser) && drawsPlainly(context);
    if (!siblings && m_coverAbove.empty())
        return {};
    gfx::Rect clip = context.clipBoundingBox();
    if (clip.isNull() || clip.isEmpty())
        return {};
    gfx::IntRect clipPixels = gfx::IntRect::enclosing(clip.applying(deviceFromUser));
    // The pixels a part may touch, within what the clip lets through.
    auto touched = [&](gfx::Rect extent) {
        gfx::IntRect pixels = gfx::IntRect::enclosing(extent.applying(deviceFromUser));
        if (pixels.isEmpty())
            return pixels;
        return render::withEdgePixels(pixels).intersection(clipPixels);
    };
    std::vector<gfx::IntRect> opaque = m_coverAbove;
    auto coveredByOpaque = [&](gfx::IntRect pixels) { return !opaque.empty() && coveredByUnion(opaque, pixels); };
    std::vector<bool> covered(node.children.size() + 1, false);
    bool any = false;
    for (size_t index = node.children.size(); index-- > 0;) {
        auto& child = node.children[index];
        if (coveredByOpaque(touched(child.extent.applying(child.toParent)))) {
            covered[index + 1] = true;
            any = true;
            continue;
        }
        if (!siblings || index >= occluders)
            continue;
        gfx::IntRect pixels = occludingPixels(child, deviceFromUser);
        if (pixels.isEmpty())
            continue;
        opaque.push_back(pixels);
        keepLargest(opaque, 2 * kMaxOccluders);
    }
    const LayerState& state = *node.state;
    if (coveredByOpaque(touched(state.bounds.unionWith(node.layer->contentExtent(state))))) {
        covered[0] = true;
        any = true;
    }
    if (!any)
        return {};
    return covered;
}

size_t LayerRenderer::drawBackdrop(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, const std::vector<bool>& covered)
{
    // Leaves the kept picture for the drawings that use it.
    if (drawsEverything)
        return 0;
    Layer& layer = *node.layer;
    auto& slot = layer.m_shadowCache;
    auto forget = [&slot] {
        if (slot)
            slot->backdrop.reset();
        return size_t(0);
    };
    size_t below = 0;
    // Only worth it below something animating; a layer animating itself changes its own picture.
    if (!node.children.empty() && !layer.hasAnimations() && layer.hasRunningAnimationsInTree(m_time)) {
        while (below < node.children.size() && !node.children[below].layer->hasRunningAnimationsInTree(m_time))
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
        edges = gfx::IntRect::enclosing(clip.applying(deviceFromUser).insetBy(kWholePixel, kWholePixel));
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

    BackdropCache::Key key;
    // The subtree's version without the changes of what is drawn above the picture: each change below those
    // sublayers counts once in theirs and once in the layer's.
    key.treeVersion = layer.m_treeVersion;
    for (size_t index = below; index < node.children.size(); ++index)
        key.treeVersion -= node.children[index].layer->m_treeVersion;
    for (size_t index = 0; index < below; ++index)
        key.sublayers.push_back(node.children[index].layer);
    key.deviceFromUser = deviceFromUser;
    key.userToBase = userToBase;
    key.deviceRect = pixels;
    if (!slot)
        slot = std::make_unique<ShadowCache>();
    if (!slot->backdrop)
        slot->backdrop = std::make_unique<BackdropCache>();
    auto& cache = *slot->backdrop;
    if (cache.key != key) {
        cache.key.reset();
        cache.picture = nullptr;
        // A window frame's fade takes the picture from its first frame on: it will ask again every frame.
        const Node& fading = node.children[below];
        bool fadeTakesIt
            = plainly && gfx::ResampledCopiesAllowed::active() && fading.state->opacity < 1 && fadesOnly(*fading.layer);
        if (cache.wanted != key && !fadeTakesIt) {
            // The first frame to ask for it: perhaps a single change, so drawn directly.
            cache.wanted = std::move(key);
            return 0;
        }
        cache.picture = drawKept(cache.bitmap, pixels, deviceFromUser, [&](gfx::GraphicsContext& pictureContext) {
            CoverReset kept(*this);
            // Only still sublayers may leave parts out: what animates above may move away while this is kept.
            paintParts(node, pictureContext, userToBase, coveredParts(node, pictureContext, below), true, 0, below);
        });
        if (!cache.picture)
            return forget();
        // The fade reads the picture's flat spans: found in the pass that checks its alpha.
        cache.opaque = fadeTakesIt ? fadeBlend::opaqueKeepingFlatSpans(cache.picture->cairoSurface())
                                   : cache.picture->opaqueAllOver();
        cache.key = std::move(key);
        cache.wanted.reset();
        ++BackdropCache::drawCount;
    }
    drawPendingBackdrop(m_pendingBackdrop);
    if (!plainly) {
        touchBeforeFade();
        cairo_matrix_t matrix;
        cairo_get_matrix(context.cairo(), &matrix);
        // Each strip along an edge apart, so what lies away from it is not drawn there.
        for (gfx::IntRect strip : uncoveredPieces({ inside }, edges).value_or(std::vector<gfx::IntRect> {})) {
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
        drawKeptBackdrop(context, *cache.picture, pixels, cache.opaque);
        return below;
    }
    // A window frame's fade over an opaque picture blends the two in one pass: the picture is drawn then.
    const Node& next = node.children[below];
    if (cache.opaque && gfx::ResampledCopiesAllowed::active() && next.state->opacity < 1 && fadesOnly(*next.layer)) {
        m_pendingBackdrop = PendingBackdrop { &context, cache.picture, pixels, &next };
        return below;
    }
    touchBeforeFade();
    // Opaque sublayers drawn after it (a sheet sliding in over the screen) replace what it would copy below them.
    std::vector<gfx::IntRect> hidden = m_coverAbove;
    if (render::axisAligned(deviceFromUser)) {
        for (size_t index = below; index < node.children.size(); ++index)
            hidden.push_back(occludingPixels(node.children[index], deviceFromUser));
    }
    BackdropCache::drawnPixels += drawKeptShowing(context, *cache.picture, pixels, cache.opaque, std::move(hidden));
    return below;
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
    keepLargest(hidden, kMaxOccluders);
    auto rest = hidden.empty() ? std::nullopt : uncoveredPieces(hidden, shown);
    if (!rest) {
        drawKeptBackdrop(context, picture, pixels, opaque);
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
        drawKeptBackdrop(context, picture, pixels, opaque);
    }
    return drawn;
}

void LayerRenderer::drawKeptBackdrop(
    gfx::GraphicsContext& context, const gfx::Image& picture, const gfx::IntRect& pixels, bool opaque)
{
    gfx::GraphicsStateSaver saver(context);
    // Pixel for pixel: the picture was drawn for exactly this placement.
    if (auto deviceToUser = context.ctm().inverted())
        context.concatCTM(*deviceToUser);
    // Drawn plainly, an opaque picture replaces what is below it: copied, what was there is never read.
    context.drawImage(picture, pixels.toRect(), opaque ? gfx::BlendMode::Copy : gfx::BlendMode::Normal, 1);
}

void LayerRenderer::drawPendingBackdrop(std::optional<PendingBackdrop>& pending)
{
    if (!pending)
        return;
    // Only opaque pictures wait for a fade.
    drawKeptBackdrop(*pending->context, *pending->picture, pending->pixels, true);
    pending.reset();
}

gfx::IntRect LayerRenderer::blendOverBackdrop(PendingBackdrop& below, gfx::GraphicsContext& context,
    const gfx::Image& picture, const gfx::IntRect& picturePixels, const gfx::IntRect& drawn, const gfx::IntRect& moving,
    double alpha, const gfx::IntRect& steady, fadeBlend::SameColour steadySame, int steadyCoverage,
    BlendedFade& blended)
{
    gfx::IntRect both = drawn.intersection(below.pixels).intersection(picturePixels);
    cairo_t* cr = context.cairo();
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (both.isEmpty() || below.context != &context || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return {};
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    gfx::AffineTransform deviceFromUser = context.ctm();
    // From the context's device pixels to the target's: an offscreen layer's place, the surface's offset.
    double shiftX = matrix.x0 - deviceFromUser.tx + offsetX, shiftY = matrix.y0 - deviceFromUser.ty + offsetY;
    if (scaleX != 1 || scaleY != 1 || shiftX != std::round(shiftX) || shiftY != std::round(shiftY))
        return {};
    int dx = int(shiftX), dy = int(shiftY);
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    both = both.intersection({ -dx, -dy, width, height });
    // The clip as whole pixels of the target; none when it is not so.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    std::vector<gfx::IntRect> parts;
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        for (int index = 0; index < clip->num_rectangles; ++index) {
            const cairo_rectangle_t& rect = clip->rectangles[index];
            gfx::IntRect pixels { int(std::lround(rect.x + offsetX)) - dx, int(std::lround(rect.y + offsetY)) - dy,
                int(std::lround(rect.width)), int(std::lround(rect.height)) };
            if (auto part = pixels.intersection(both); !part.isEmpty())
                parts.push_back(part);
        }
    }
    bool whole = clip->status == CAIRO_STATUS_SUCCESS;
    cairo_rectangle_list_destroy(clip);
    if (!whole || parts.empty())
        return {};

    // What cairo composites with: the alpha as 16 bits, then its top byte.
    unsigned coverage = unsigned(alpha * 65535.0 + 0.5) >> 8;
    cairo_surface_t* front = picture.cairoSurface();
    cairo_surface_t* back = below.picture->cairoSurface();
    cairo_surface_flush(target);
    std::uint8_t* targetData = cairo_image_surface_get_data(target);
    const std::uint8_t* frontData = cairo_image_surface_get_data(front);
    const std::uint8_t* backData = cairo_image_surface_get_data(back);
    size_t targetStride = size_t(cairo_image_surface_get_stride(target));
    size_t frontStride = size_t(cairo_image_surface_get_stride(front));
    size_t backStride = size_t(cairo_image_surface_get_stride(back));
    // Where either picture is one colour along a row, that colour is read once.
    const auto& frontFlat = fadeBlend::flatSpansOf(front);
    const auto& backFlat = fadeBlend::flatSpansOf(back);
    // The steady pixels in the context's device pixels.
    gfx::IntRect steadyPixels { steady.x - dx, steady.y - dy, steady.width, steady.height };
    for (const auto& part : parts) {
        for (int y = part.y; y < part.y + part.height; ++y) {
            std::uint8_t* out = targetData + size_t(y + dy) * targetStride;
            fadeBlend::PictureRow frontRow { frontData + size_t(y - picturePixels.y) * frontStride, picturePixels.x,
                frontFlat.row(y - picturePixels.y) };
            fadeBlend::PictureRow backRow { backData + size_t(y - below.pixels.y) * backStride, below.pixels.x,
                backFlat.row(y - below.pixels.y) };
            // Where a sublayer moves the picture leaves a hole: the backdrop alone shows there until it is drawn.
            int holeFrom = part.x + part.width, holeTo = holeFrom;
            if (y >= moving.y && y < moving.y + moving.height) {
                holeFrom = std::clamp(moving.x, part.x, part.x + part.width);
                holeTo = std::clamp(moving.x + moving.width, holeFrom, part.x + part.width);
            }
            auto blend = [&](int from, int to) {
                if (to <= from)
                    return;
                int steadyFrom = to, steadyTo = to;
                if (y >= steadyPixels.y && y < steadyPixels.maxY()) {
                    steadyFrom = std::clamp(steadyPixels.x, from, to);
                    steadyTo = std::clamp(steadyPixels.maxX(), steadyFrom, to);
                }
                auto blendPart = [&](int partFrom, int partTo, fadeBlend::SameColour same, int keptCoverage) {
                    if (partTo > partFrom)
                        fadeBlend::blendRow(out + size_t(partFrom + dx) * 4, partFrom, partTo, frontRow, backRow,
                            coverage, same, keptCoverage);
                };
                blendPart(from, steadyFrom, fadeBlend::SameColour::Written, fadeBlend::kUnknownCoverage);
                blendPart(steadyFrom, steadyTo, steadySame, steadyCoverage);
                blendPart(steadyTo, to, fadeBlend::SameColour::Written, fadeBlend::kUnknownCoverage);
            };
            blend(part.x, holeFrom);
            if (holeTo > holeFrom)
                std::memcpy(out + size_t(holeFrom + dx) * 4, backRow.pixels + size_t(holeFrom - below.pixels.x) * 4,
                    size_t(holeTo - holeFrom) * 4);
            blend(holeTo, part.x + part.width);
        }
    }
    cairo_surface_mark_dirty_rectangle(
        target, both.x + dx - int(offsetX), both.y + dy - int(offsetY), both.width, both.height);
    if (moving.intersection(both).isEmpty())
        blended = BlendedFade { target, { both.x + dx, both.y + dy, both.width, both.height }, coverage };

    // The backdrop everywhere else it reaches.
    if (both != below.pixels) {
        gfx::GraphicsStateSaver saver(context);
        if (auto deviceToUser = deviceFromUser.inverted())
            context.concatCTM(*deviceToUser);
        gfx::Path outside = gfx::Path::rect(below.pixels.toRect());
        outside.addPath(gfx::Path::rect(both.toRect()));
        context.clip(outside, gfx::FillRule::EvenOdd);
        context.drawImage(*below.picture, below.pixels.toRect(), gfx::BlendMode::Copy, 1);
    }
    return both;
}

bool LayerRenderer::drawsAlikeInBands(const Node& node, bool below, int& layers)
{
    if (--layers < 0)
        return false;
    const LayerState& state = *node.state;
    // A wide stroke cut by a band's edge could reach in past its margin; a picture's resampled copy is placed by
    // where it lands on the device.
    if ((state.path && state.strokeColor && state.lineWidth > 0) || state.contents)
        return false;
    if (below && (node.animates || node.mask || render::castsShadow(state)))
        return false;
    return std::all_of(node.children.begin(), node.children.end(),
        [&](const Node& child) { return drawsAlikeInBands(child, true, layers); });
}

bool LayerRenderer::drawFade(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, double opacity)
{
    // The picture below is drawn before anything else reaches the frame, unless the fade takes it.
    std::optional<PendingBackdrop> below;
    if (m_pendingBackdrop && m_pendingBackdrop->next == &node)
        below = std::exchange(m_pendingBackdrop, std::nullopt);
    struct DrawBelow {
        explicit DrawBelow(std::optional<PendingBackdrop>& below)
            : below(below)
        {
        }
        ~DrawBelow() { drawPendingBackdrop(below); }
        std::optional<PendingBackdrop>& below;
        DrawBelow(const DrawBelow&) = delete;
        DrawBelow& operator=(const DrawBelow&) = delete;
    } drawBelow(below);
    Layer& layer = *node.layer;
    auto& slot = layer.m_shadowCache;
    auto forget = [&slot] {
        if (slot)
            slot->fade.reset();
        return false;
    };
    // Leaves the kept picture for the drawings that use it.
    if (drawsEverything)
        return false;
    if (!fadesOnly(layer) || context.shadow().color.alpha > 0)
        return forget();
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    gfx::Rect clip = context.clipBoundingBox();
    if (!userFromDevice || clip.isNull() || clip.isEmpty())
        return forget();
    gfx::IntRect clipPixels = gfx::IntRect::enclosing(clip.applying(deviceFromUser));
    auto touched = [&](gfx::Rect extent) {
        return render::withEdgePixels(gfx::IntRect::enclosing(extent.applying(deviceFromUser)))
            .intersection(clipPixels);
    };
    gfx::IntRect pixels = touched(node.extent);
    if (pixels.isEmpty())
        return forget();
    if (!slot)
        slot = std::make_unique<ShadowCache>();
    if (!slot->fade)
        slot->fade = std::make_unique<FadeCache>();
    auto& cache = *slot->fade;
    // Sublayers that animate (a spinning ring in a fading cover), or are drawn anew frame after frame (a live
    // preview), are left out of the kept picture: where they can draw, the layer is drawn afresh as the
    // group it is; the picture serves everywhere else.
    std::vector<bool> leaveOut;
    std::vector<const void*> movers;
    gfx::IntRect moving;
    // The subtree's version without the movers' changes: each change below a mover counts once in the mover's
    // version and once in the layer's.
    std::uint64_t restVersion = layer.m_treeVersion;
    std::uint64_t frame = KeptPicture::frame;
    for (size_t index = 0; index < node.children.size(); ++index) {
        auto& child = node.children[index];
        auto [seen, added] = cache.sublayerVersions.try_emplace(child.layer);
        auto& versions = seen->second;
        if (added) {
            versions.version = child.layer->m_treeVersion;
        } else if (versions.version != child.layer->m_treeVersion) {
            versions = { child.layer->m_treeVersion, frame, versions.changed };
        }
        // Changed twice lately: a one-off change is drawn into the picture again instead.
        bool changing = versions.changedBefore && versions.changedBefore + kChangingFrames >= frame;
        if (!changing && !child.layer->hasRunningAnimationsInTree(m_time))
            continue;
        leaveOut.resize(node.children.size() + 1, false);
        leaveOut[index + 1] = true;
        movers.push_back(child.layer);
        restVersion -= child.layer->m_treeVersion;
        moving = moving.unionWith(touched(child.extent.applying(child.toParent)));
    }
    if (cache.sublayerVersions.size() > 2 * node.children.size() + 8) {
        // Sublayers that left.
        std::erase_if(cache.sublayerVersions, [&](const auto& entry) {
            return std::none_of(node.children.begin(), node.children.end(),
                [&](const Node& child) { return child.layer == entry.first; });
        });
    }
    moving = moving.intersection(pixels);
    if (!movers.empty() && !render::axisAligned(deviceFromUser))
        return forget();
    // Worth it only while what moves is at most half the picture.
    if (2 * render::area(moving) > render::area(pixels))
        return forget();

    FadeCache::Key key { restVersion, deviceFromUser, userToBase, pixels, std::move(movers) };
    if (cache.key != key) {
        cache.key.reset();
        cache.opaque = false;
        cache.opaquePixels.reset();
        cache.unwritten.reset();
        cache.picture = nullptr;
        auto paint = [&](gfx::GraphicsContext& pictureContext) {
            CoverReset kept(*this);
            paintPicture(node, pictureContext, userToBase, leaveOut);
        };
        // A window frame's first picture of a fade over a kept picture below (a cover over the whole window, mostly
        // one colour) is drawn in bands: the rows all of that colour are never written, and the blend reads only
        // its flat spans there.
        bool opaque = false;
        // Each band draws every layer of the subtree again: only a few are.
        int bandLayers = kBandLayers;
        bool inBands = below && gfx::ResampledCopiesAllowed::active() && leaveOut.empty()
            && render::axisAligned(deviceFromUser) && drawsAlikeInBands(node, false, bandLayers)
            && (!cache.bitmap || cache.bitmap->pixelSize() != pixels.size());
        if (inBands) {
            FadeCache::Unwritten unwritten;
            cache.picture = drawKeptInBands(cache.bitmap, pixels, deviceFromUser, paint, unwritten, opaque);
            if (cache.picture) {
                cairo_surface_t* surface = cache.picture->cairoSurface();
                auto spans = fadeBlend::FlatSpans::find(cairo_image_surface_get_data(surface),
                    size_t(cairo_image_surface_get_stride(surface)), pixels.width, pixels.height, unwritten.rows,
                    unwritten.colour);
                if (fadeBlend::keepFlatSpans(surface, std::move(spans)))
                    cache.unwritten = std::move(unwritten);
                else
                    writeUnwritten(*cache.picture, unwritten);
            }
        } else {
            cache.picture = drawKept(cache.bitmap, pixels, deviceFromUser, paint);
            opaque = cache.picture && cache.picture->opaqueAllOver();
        }
        if (!cache.picture)
            return forget();
        cache.key = key;
        ++FadeCache::drawCount;
        // An opaque picture composites as one without alpha (a cover over the whole window): the same pixels,
        // at a third of the cost.
        if (opaque) {
            cairo_surface_t* surface = cache.picture->cairoSurface();
            cache.opaque = true;
            cache.opaquePixels.reset(cairo_image_surface_create_for_data(cairo_image_surface_get_data(surface),
                CAIRO_FORMAT_RGB24, pixels.width, pixels.height, cairo_image_surface_get_stride(surface)));
        }
    }
    // Window frames only: what exports and snapshots draw stays exactly as it was.
    bool withoutAlpha = cache.opaquePixels && gfx::ResampledCopiesAllowed::active() && !m_masked
        && context.blendMode() == gfx::BlendMode::Normal;
    gfx::IntRect blended;
    if (below && withoutAlpha && render::axisAligned(deviceFromUser)) {
        // Where the clip to the layer's extent falls on whole pixels, it lets those pixels through untouched.
        gfx::Rect extent = node.extent.applying(deviceFromUser);
        gfx::IntRect extentPixels = gfx::IntRect::enclosing(extent);
        if (std::abs(extent.origin.x - extentPixels.x) < kWholePixel
            && std::abs(extent.origin.y - extentPixels.y) < kWholePixel
            && std::abs(extent.size.width - extentPixels.width) < kWholePixel
            && std::abs(extent.size.height - extentPixels.height) < kWholePixel) {
            gfx::IntRect steady;
            auto steadySame = fadeBlend::SameColour::Left;
            int steadyCoverage = fadeBlend::kUnknownCoverage;
            if (m_steadyBlend && m_steadyBlend->target == cairo_get_group_target(context.cairo())
                && m_steadyBlend->front == cache.picture.get() && m_steadyBlend->back == below->picture.get()) {
                steady = m_steadyBlend->pixels;
                if (m_steadyBlend->asBlended() && !m_steadyBlend->touched && m_steadyBlend->fading == &layer) {
                    steadySame = fadeBlend::SameColour::Kept;
                    steadyCoverage = m_steadyBlend->coverage;
                }
            }
            BlendedFade done;
            blended = blendOverBackdrop(*below, context, *cache.picture, pixels, extentPixels.intersection(pixels),
                moving, std::clamp(opacity, 0.0, 1.0), steady, steadySame, steadyCoverage, done);
            if (done.target)
                m_blendedFade = done;
        }
        if (!blended.isEmpty()) {
            below.reset();
            ++FadeCache::blendCount;
        }
    }
    drawPendingBackdrop(below);
    // Drawn otherwise than blended, the picture needs every row.
    if (cache.unwritten && blended != pixels) {
        writeUnwritten(*cache.picture, *cache.unwritten);
        cache.unwritten.reset();
    }
    gfx::GraphicsStateSaver saver(context);
    // Clipped as the group it stands for is, antialiased edges included; the clip, mask and blend mode in
    // force apply to it as they would to that group.
    context.clipToRect(node.extent);
    {
        gfx::GraphicsStateSaver pictureSaver(context);
        // Pixel for pixel: the picture was drawn for exactly this placement.
        context.concatCTM(*userFromDevice);
        if (!moving.isEmpty()) {
            gfx::Path outside = gfx::Path::rect(pixels.toRect());
            outside.addPath(gfx::Path::rect(moving.toRect()));
            context.clip(outside, gfx::FillRule::EvenOdd);
        }
        if (!blended.isEmpty()) {
            gfx::Path outside = gfx::Path::rect(pixels.toRect());
            outside.addPath(gfx::Path::rect(blended.toRect()));
            context.clip(outside, gfx::FillRule::EvenOdd);
        }
        context.setAlpha(opacity);
        if (withoutAlpha) {
            cairo_t* cr = context.cairo();
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_new_path(cr);
            cairo_rectangle(cr, pixels.x, pixels.y, pixels.width, pixels.height);
            cairo_clip(cr);
            cairo_set_source_surface(cr, cache.opaquePixels.get(), pixels.x, pixels.y);
            cairo_paint_with_alpha(cr, context.alpha());
            cairo_restore(cr);
        } else {
            context.drawImage(*cache.picture, pixels.toRect());
        }
    }
    if (!moving.isEmpty()) {
        // Whole pixels, so the two parts meet without a seam.
        context.concatCTM(*userFromDevice);
        context.clipToRect(moving.toRect());
        context.concatCTM(deviceFromUser);
        context.setAlpha(opacity);
        context.beginTransparencyLayer();
        paintPicture(node, context, userToBase);
        context.endTransparencyLayer();
    }
    return true;
}

void LayerRenderer::applyMask(Node& maskNode, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
    MaskedLayerCache* kept, KeptMaskedPlace* keptPlace)
{
    gfx::Rect whole = maskNode.extent.applying(maskNode.toParent);
    gfx::Rect maskRect = whole.intersection(context.clipBoundingBox());
    if (maskRect.isNull() || maskRect.isEmpty()) {
        context.clipToRect(gfx::Rect::zero());
        return;
    }
    maskRect = maskRect.integral();
    // Draw the mask at the density the owner is drawn at, so its edges stay sharp.
    double density = render::linearScale(context.ctm());
    double largestSide = std::max(maskRect.size.width, maskRect.size.height) * density;
    if (largestSide > kMaxMaskPixels)
        density *= kMaxMaskPixels / largestSide;
    density = std::max(density, 0.01);
    // The mask's pixels lie on one grid, a pixel apart from the whole mask's corner, however the clip cuts it (the
    // damaged rows of a frame): a piece then holds the very pixels the whole mask holds there, with the pixels
    // around it that drawing it on the device reads, and no mask is stretched to fill a rect of part pixels.
    gfx::Rect wholeRect = whole.integral();
    auto onGrid = [&](gfx::Rect rect, double margin) {
        auto down = [&](double value, double origin) {
            return origin + (std::floor((value - origin) * density + kGridTolerance) - margin) / density;
        };
        auto up = [&](double value, double origin) {
            return origin + (std::ceil((value - origin) * density - kGridTolerance) + margin) / density;
        };
        double left = down(rect.minX(), wholeRect.minX()), top = down(rect.minY(), wholeRect.minY());
        return gfx::Rect { left, top, up(rect.maxX(), wholeRect.minX()) - left,
            up(rect.maxY(), wholeRect.minY()) - top };
    };
    gfx::Rect gridWhole = onGrid(wholeRect, 0);
    maskRect = onGrid(maskRect, kMaskReadMargin).intersection(gridWhole);
    // The mask's own edges stay where they were drawn on.
    context.clipToRect(wholeRect);
    auto& slot = maskNode.layer->m_maskOwner->m_shadowCache;
    gfx::AffineTransform linear = context.ctm();
    linear.tx = linear.ty = 0;
    // Only a shadow drawn in the mask follows the base space: without one, a mask drawn for a window frame serves a
    // picture made once at the same place, whose base is the device.
    auto castsShadowInTree = [](const Node& node, auto& self) -> bool {
        return render::castsShadow(*node.state) || (node.mask && self(*node.mask, self))
            || std::any_of(
                node.children.begin(), node.children.end(), [&](const Node& child) { return self(child, self); });
    };
    gfx::AffineTransform baseLinear;
    if (castsShadowInTree(maskNode, castsShadowInTree)) {
        baseLinear = userToBase;
        baseLinear.tx = baseLinear.ty = 0;
    }
    MaskCache::Key key { maskNode.layer->m_treeVersion, maskNode.toParent, linear, baseLinear, maskRect, density };
    // A mask that animates is drawn afresh each frame.
    bool keep = !drawsEverything && !maskNode.layer->hasRunningAnimationsInTree(m_time);
    // Frames draw a mask the clip cuts (a piece of the window) from resampled copies, as it serves no picture made
    // once; a whole one exactly, so that such a picture may take it.
    bool copies = gfx::ResampledCopiesAllowed::active();
    bool exact = !copies || maskRect == gridWhole;
    if (keep && slot && slot->otherMask && slot->otherMask->key == key)
        std::swap(slot->mask, slot->otherMask);
    // The coverage the masked layer went through last frame serves while the mask, its place and the clip are the
    // same.
    // The picture covers `pictureRect`, which holds the rect the mask is drawn for.
    auto clipTo = [&](const Ref<gfx::Image>& picture, gfx::Rect pictureRect) {
        if (kept && keptPlace) {
            keptPlace->key.maskRect = maskRect;
            keptPlace->key.maskPicture = picture.get();
            keptPlace->maskPicture = picture;
            auto found = kept->find(keptPlace->key, keptPlace->device, keptPlace->target);
            if (found && context.clipToKeptMask(pictureRect, *found->placement->layer, found->shift))
                return;
        }
        context.clipToMask(pictureRect, *picture);
    };
    if (keep && slot && slot->mask && slot->mask->key == key && (copies || slot->mask->exact)) {
        clipTo(slot->mask->picture, maskRect);
        return;
    }
    // A piece the clip cuts (a frame's damaged rows across a still sticker) lies in a kept whole mask of the same
    // drawing: both lie on the one grid above, and outside the piece the clip lets nothing through.
    if (keep && slot && copies) {
        for (auto* whole : { slot->mask.get(), slot->otherMask.get() }) {
            if (!whole || whole->key.maskRect == maskRect || !whole->key.maskRect.contains(maskRect))
                continue;
            MaskCache::Key same = key;
            same.maskRect = whole->key.maskRect;
            if (whole->key != same)
                continue;
            clipTo(whole->picture, same.maskRect);
            return;
        }
    }
    auto bitmap = gfx::BitmapContext::create(maskRect.size, density);
    if (!bitmap.hasValue())
        return;
    auto& maskContext = bitmap.value()->context();
    maskContext.translate(-maskRect.origin.x, -maskRect.origin.y);
    maskContext.concatCTM(maskNode.toParent);
    {
        CoverReset kept(*this);
        std::optional<gfx::ResampledCopiesForbidden> exactly;
        if (exact && copies)
            exactly.emplace();
        paint(maskNode, maskContext, maskNode.toParent.concatenating(userToBase));
    }
    cairo_surface_flush(bitmap.value()->surface());
    // The bitmap's own pixels, not a copy: nothing draws into it any more.
    auto image = gfx::Image::adoptSurface(cairo_surface_reference(bitmap.value()->surface()), density);
    ++MaskCache::drawCount;
    if (keep) {
        if (!slot)
            slot = std::make_unique<ShadowCache>();
        // One kept for each of two densities; another drawing at the same density has replaced its mask. A piece
        // of a mask kept whole (a thin strip of damage through the layer) is kept beside it instead, so the
        // frames that show all of the layer again take the whole mask, and the layer's pictures drawn through it.
        auto holdsThisPiece = [&](const std::unique_ptr<MaskCache>& mask) {
            return mask && mask->key.density == density && mask->key.maskRect != maskRect
                && mask->key.maskRect.contains(maskRect);
        };
        if (holdsThisPiece(slot->mask))
            slot->otherMask = std::move(slot->mask);
        else if (holdsThisPiece(slot->otherMask))
            slot->mask.reset();
        else if (slot->mask && slot->mask->key.density != density)
            slot->otherMask = std::move(slot->mask);
        else if (slot->otherMask && slot->otherMask->key.density == density)
            slot->otherMask.reset();
        slot->mask = std::make_unique<MaskCache>(MaskCache { key, image, exact });
    } else if (slot && !drawsEverything) {
        slot->mask.reset();
        slot->otherMask.reset();
    }
    clipTo(image, maskRect);
}

} // namespace ui

namespace ui {

LayerRenderer::ShadowPlan LayerRenderer::prepareShadow(Node& node, gfx::GraphicsContext& context)
{
    const LayerState& state = *node.state;
    Layer& layer = *node.layer;
    if (blursEveryShadow)
        return ShadowPlan::Uncached;
    // Something below animates: the picture holds this moment only, but the blur stands while the outline does.
    bool animating = layer.hasRunningAnimationsInTree(m_time);
    gfx::AffineTransform deviceFromUser = context.ctm();
    gfx::Rect area = node.casterExtent.applying(deviceFromUser);
    if (area.isNull() || area.isEmpty())
        return ShadowPlan::Uncached;
    int left = int(std::floor(area.minX()));
    int top = int(std::floor(area.minY()));
    gfx::IntRect deviceRect { left, top, int(std::ceil(area.maxX())) - left, int(std::ceil(area.maxY())) - top };
    // The blur reaches about three sigmas (sigma = radius, in device pixels here).
    double sigma = std::max(0.0, state.shadowRadius) * render::linearScale(deviceFromUser);
    // Wide blurs are made on a coarser grid and scaled up when drawn: the blur leaves no detail a finer grid
    // would keep, and a frame that must blur again stays cheap. The grid fits the picture exactly, about `step`
    // device pixels a cell, so the picture's edges fall between cells however it moves inside.
    int step = render::shadowGridStep(sigma);
    int reach = (int(std::ceil(3 * sigma)) + 2 + step - 1) / step;
    gfx::IntSize pictureCells { (deviceRect.width + step - 1) / step, (deviceRect.height + step - 1) / step };
    gfx::IntSize maskSize { pictureCells.width + 2 * reach, pictureCells.height + 2 * reach };
    if (double(maskSize.width) * maskSize.height * step * step > render::kMaxCachedShadowPixels)
        return ShadowPlan::Uncached;
    double cellWidth = double(deviceRect.width) / pictureCells.width;
    double cellHeight = double(deviceRect.height) / pictureCells.height;
    gfx::Rect maskRect { deviceRect.x - reach * cellWidth, deviceRect.y - reach * cellHeight,
        maskSize.width * cellWidth, maskSize.height * cellHeight };

    ShadowCache::Key key;
    key.treeVersion = layer.m_treeVersion;
    key.a = deviceFromUser.a;
    key.b = deviceFromUser.b;
    key.c = deviceFromUser.c;
    key.d = deviceFromUser.d;
    key.fractionX = std::round((deviceFromUser.tx - std::floor(deviceFromUser.tx)) * kPixelFraction);
    key.fractionY = std::round((deviceFromUser.ty - std::floor(deviceFromUser.ty)) * kPixelFraction);
    key.radius = state.shadowRadius;
    auto& cache = layer.m_shadowCache;
    if (cache && m_steadyOutlines.contains(&layer) && cache->key.samePlacement(key) && cache->maskSize == maskSize
        && cache->deviceRect.size() == deviceRect.size()) {
        // What changed below lies where the layer is opaque: the blur stands, and the layer is drawn straight
        // into the frame, as its kept picture no longer shows it.
        cache->key = key;
        cache->picture = nullptr;
        cache->moment = true;
        cache->blurOfKey = !animating;
        cache->deviceRect = deviceRect;
        cache->maskRect = maskRect;
        return ShadowPlan::Direct;
    }
    // Frames may draw pictures from resampled copies kept for them; a picture made once takes only what was drawn
    // exactly, so it never depends on what was drawn before.
    bool copies = gfx::ResampledCopiesAllowed::active();
    bool samePlace = !animating && cache && cache->key == key && cache->deviceRect.size() == deviceRect.size()
        && (!drawsShadowCastersAsPictures || cache->exact);
    // A picture made once takes the blur frames kept through changes where the layer is opaque, rather than
    // drawing the outline only to find it unchanged.
    bool sameDrawing = samePlace && (!cache->moment || (drawsShadowCastersAsPictures && cache->blurOfKey));
    if (sameDrawing && cache->picture) {
        // Moved by whole pixels: the same pictures, somewhere else.
        cache->deviceRect = deviceRect;
        cache->maskRect = maskRect;
        return ShadowPlan::Picture;
    }

    Ref<gfx::Image> picture;
    std::vector<uint8_t> casterAlpha;
    // The picture and its outline are kept, and the outline casts the shadow: nothing may be left out.
    CoverReset kept(*this);
    // Drawn as one picture: kept while nothing below changes (a still screen, a scroll).
    auto drawPicture = [&]() -> bool {
        auto bitmap = gfx::BitmapContext::createWithPixels(deviceRect.size());
        if (!bitmap.hasValue())
            return false;
        auto& pictureContext = bitmap.value()->context();
        pictureContext.translate(-deviceRect.x, -deviceRect.y);
        pictureContext.concatCTM(deviceFromUser);
        // Clipped as it will be on screen, so the shadow is cast only by what shows.
        if (state.masksToBounds)
            pictureContext.clip(boundsPath(state));
        paintPicture(node, pictureContext, deviceFromUser);
        // The bitmap's own pixels, not a copy: nothing draws into it any more.
        cairo_surface_flush(bitmap.value()->surface());
        picture = gfx::Image::adoptSurface(cairo_surface_reference(bitmap.value()->surface()));
        return true;
    };
    if (step == 1 || sameDrawing) {
        if (!drawPicture())
            return ShadowPlan::Uncached;
        if (sameDrawing) {
            // The blur was made from this drawing a frame ago.
            cache->picture = picture;
            cache->moment = false;
            cache->blurOfKey = false;
            cache->exact = cache->exact && !copies;
            cache->deviceRect = deviceRect;
            cache->maskRect = maskRect;
            return ShadowPlan::Picture;
        }
        casterAlpha.assign(size_t(maskSize.width) * maskSize.height, 0);
        cairo_surface_t* surface = picture->cairoSurface();
        const uint8_t* pixels = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < deviceRect.height; ++y) {
            auto* from = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
            uint8_t* to = casterAlpha.data() + size_t(y + reach) * maskSize.width + reach;
            for (int x = 0; x < deviceRect.width; ++x)
                to[x] = uint8_t(from[x] >> 24);
        }
    } else {
        // Changing below (a gesture): only the outline is drawn here, on the blur's coarse grid, and the
        // layer itself is drawn straight into the frame.
        auto bitmap = gfx::BitmapContext::createWithPixels(maskSize);
        if (!bitmap.hasValue())
            return ShadowPlan::Uncached;
        auto& outlineContext = bitmap.value()->context();
        gfx::AffineTransform coarseFromUser
            = deviceFromUser
                  .concatenating(gfx::AffineTransform::makeTranslation(-maskRect.origin.x, -maskRect.origin.y))
                  .concatenating(gfx::AffineTransform::makeScale(1 / cellWidth, 1 / cellHeight));
        // Cells wholly inside where the layer is opaque are opaque whatever its sublayers draw (drawing over
        // never lowers alpha): only the strips of cells around them are drawn, each passing over the sublayers
        // that lie wholly inside.
        gfx::IntRect cells { 0, 0, maskSize.width, maskSize.height };
        gfx::IntRect solidCells;
        if (!drawsEverything && node.opaqueArea && render::axisAligned(coarseFromUser))
            solidCells = render::innerPixels(node.opaqueArea->applying(coarseFromUser)).intersection(cells);
        std::vector<gfx::IntRect> strips { cells };
        if (!solidCells.isEmpty()) {
            strips = { { 0, 0, cells.width, solidCells.y },
                { 0, solidCells.maxY(), cells.width, cells.height - solidCells.maxY() },
                { 0, solidCells.y, solidCells.x, solidCells.height },
                { solidCells.maxX(), solidCells.y, cells.width - solidCells.maxX(), solidCells.height } };
        }
        // Only coverage matters here: pictures need no filtering, which is costly when they shrink a lot.
        outlineContext.setInterpolationQuality(gfx::InterpolationQuality::None);
        for (gfx::IntRect strip : strips) {
            if (strip.isEmpty())
                continue;
            gfx::GraphicsStateSaver stripSaver(outlineContext);
            outlineContext.clipToRect(strip.toRect());
            outlineContext.concatCTM(coarseFromUser);
            if (state.masksToBounds)
                outlineContext.clip(boundsPath(state));
            // Nor copies kept for frames: the blur is exact, for pictures made once to take.
            gfx::ResampledCopiesForbidden exactly;
            paintPicture(node, outlineContext, coarseFromUser);
        }
        cairo_surface_t* surface = bitmap.value()->surface();
        cairo_surface_flush(surface);
        const uint8_t* pixels = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        casterAlpha.resize(size_t(maskSize.width) * maskSize.height);
        for (int y = 0; y < maskSize.height; ++y) {
            auto* from = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
            uint8_t* to = casterAlpha.data() + size_t(y) * maskSize.width;
            for (int x = 0; x < maskSize.width; ++x)
                to[x] = uint8_t(from[x] >> 24);
        }
        for (int y = solidCells.y; y < solidCells.maxY(); ++y)
            std::memset(casterAlpha.data() + size_t(y) * maskSize.width + solidCells.x, 255, size_t(solidCells.width));
        if (drawsShadowCastersAsPictures && !animating && !drawPicture())
            return ShadowPlan::Uncached;
    }
    // The outline on the coarse grid is drawn exactly; a picture, and a blur of it, are as the drawing allows.
    bool exact = !copies || (step > 1 && !picture);
    ShadowPlan plan = picture ? ShadowPlan::Picture : ShadowPlan::Direct;
    if (cache && cache->key.samePlacement(key) && cache->maskSize == maskSize && cache->casterAlpha == casterAlpha) {
        // Something below changed but the outline did not (a picture moved inside a clipping view): the blur
        // stands.
        cache->key = key;
        cache->picture = picture;
        cache->moment = animating;
        cache->blurOfKey = false;
        cache->exact = exact;
        cache->deviceRect = deviceRect;
        cache->maskRect = maskRect;
        return plan;
    }

    std::vector<uint8_t> alpha(casterAlpha.size(), 0);
    if (auto blurred = gfx::ShadowBlurCache::shared().blur(
            casterAlpha.data(), maskSize.width, maskSize.height, maskSize.width, sigma / step)) {
        // The blurred outline, placed where it was cut from (it stays within the mask's room for the blur).
        cairo_surface_t* surface = blurred->surface.get();
        const uint8_t* from = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int left = std::max(0, blurred->x), right = std::min(maskSize.width, blurred->x + width);
        for (int y = std::max(0, blurred->y); y < std::min(maskSize.height, blurred->y + height); ++y) {
            if (right > left)
                std::memcpy(alpha.data() + size_t(y) * maskSize.width + left,
                    from + size_t(y - blurred->y) * stride + (left - blurred->x), size_t(right - left));
        }
    }
    ++ShadowCache::blurCount;
    auto made
        = std::make_unique<ShadowCache>(ShadowCache { key, picture, deviceRect, std::move(alpha), maskSize, maskRect,
            std::move(casterAlpha), nullptr, {}, nullptr, nullptr, nullptr, nullptr, nullptr, animating, nullptr });
    made->exact = exact;
    if (cache) {
        made->backdrop = std::move(cache->backdrop);
        made->mask = std::move(cache->mask);
        made->otherMask = std::move(cache->otherMask);
        made->fade = std::move(cache->fade);
        made->masked = std::move(cache->masked);
        // The same blur again (a panel sliding in by whole pixels): its coloured and stretched pictures stand.
        if (cache->maskSize == maskSize && cache->shadowAlpha == made->shadowAlpha) {
            made->shadowPicture = std::move(cache->shadowPicture);
            made->shadowPictureColor = cache->shadowPictureColor;
            made->stretched = std::move(cache->stretched);
        }
    }
    cache = std::move(made);
    return plan;
}

// The shadow as it is drawn: the blurred alpha in the colour.
static Ref<gfx::Image> shadowPicture(ShadowCache& cache, const gfx::Color& color)
{
    if (cache.shadowPicture && cache.shadowPictureColor == color)
        return cache.shadowPicture;
    cairo_surface_t* surface
        = gfx::BitmapPool::createSurface(CAIRO_FORMAT_ARGB32, cache.maskSize.width, cache.maskSize.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    // Premultiplied colour for each alpha value, so every pixel is one look-up.
    double alpha = std::clamp(color.alpha, 0.0, 1.0);
    std::array<uint32_t, 256> pixelFor {};
    for (int value = 0; value < 256; ++value) {
        double a = alpha * value / 255.0;
        auto channel = [a](double c) { return uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * a * 255)); };
        pixelFor[value] = channel(1) << 24 | channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
    }
    uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < cache.maskSize.height; ++y) {
        auto* to = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
        const uint8_t* from = cache.shadowAlpha.data() + size_t(y) * cache.maskSize.width;
        for (int x = 0; x < cache.maskSize.width; ++x)
            to[x] = pixelFor[from[x]];
    }
    cairo_surface_mark_dirty(surface);
    cache.shadowPicture = gfx::Image::adoptSurface(surface);
    cache.shadowPictureColor = color;
    return cache.shadowPicture;
}

namespace {

    // The longest run of columns (or rows) of an alpha grid that are all the same, as its first and last; the same
    // cell twice when no two neighbours are.
    std::pair<int, int> longestSameRun(const std::vector<uint8_t>& alpha, gfx::IntSize size, bool columns)
    {
        int count = columns ? size.width : size.height;
        // Whether cell i differs from cell i + 1.
        std::vector<uint8_t> differs(size_t(std::max(count - 1, 0)), 0);
        if (columns) {
            for (int y = 0; y < size.height; ++y) {
                const uint8_t* row = alpha.data() + size_t(y) * size.width;
                for (int x = 0; x + 1 < size.width; ++x)
                    differs[x] |= row[x] ^ row[x + 1];
            }
        } else {
            for (int y = 0; y + 1 < size.height; ++y)
                differs[y] = std::memcmp(alpha.data() + size_t(y) * size.width,
                                 alpha.data() + size_t(y + 1) * size.width, size_t(size.width))
                    != 0;
        }
        std::pair<int, int> longest { 0, 0 };
        for (int cell = 0, start = 0; cell < count; ++cell) {
            if (cell + 1 < count && !differs[cell])
                continue;
            if (cell - start > longest.second - longest.first)
                longest = { start, cell };
            start = cell + 1;
        }
        return longest;
    }

    // The device pixels [first, end) of a stretched picture, counted from the first whole pixel it reaches, whose
    // filter reads only the cells from `cells.first` to `cells.second`: cells `cell` pixels wide, the picture
    // starting `fraction` into its first pixel.
    std::pair<int, int> pixelsReadingOnly(std::pair<int, int> cells, double cell, double fraction, int pixels)
    {
        // Room for the widest filter, and for rounding to fixed point.
        constexpr int kFilterReach = 2;
        // A pixel's centre lands (x + 0.5 - fraction) / cell - 0.5 cells in, and reads the cells on either side.
        int first = std::max(0, int(std::ceil((cells.first + kFilterReach + 0.5) * cell + fraction - 0.5)));
        int end = std::min(pixels, int(std::ceil((cells.second - kFilterReach + 0.5) * cell + fraction - 0.5)));
        return { first, std::max(first, end) };
    }

    // Pixels of a stretch drawn across are kept as a tile of up to this many, repeated: copying from a tile this
    // wide costs what a copy from a whole picture does.
    constexpr int kStretchTile = 64;

    // A stretch of pixels along one axis: kept whole, or as a tile of its first pixels repeated across it.
    struct StretchSpan {
        int start;
        int length;
        bool across;
    };

    std::vector<StretchSpan> stretchSpans(std::pair<int, int> same, int pixels)
    {
        // A stretch too short to gain anything is kept whole.
        if (same.second - same.first < 2)
            return { { 0, pixels, false } };
        std::vector<StretchSpan> spans;
        for (StretchSpan span :
            { StretchSpan { 0, same.first, false }, StretchSpan { same.first, same.second - same.first, true },
                StretchSpan { same.second, pixels - same.second, false } }) {
            if (span.length > 0)
                spans.push_back(span);
        }
        return spans;
    }

    // The shadow picture as drawImage stretches it over `placed` (relative to the first whole pixel it reaches),
    // in `pixels` of that: a new picture of them.
    Ref<gfx::Image> drawStretched(
        const gfx::Image& shadow, gfx::Rect placed, gfx::IntRect pixels, gfx::InterpolationQuality quality)
    {
        // Kept long, so not from the pool of short-lived bitmaps.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        cairo_t* cr = cairo_create(surface);
        {
            gfx::GraphicsContext pieceContext(cr);
            pieceContext.translate(-pixels.x, -pixels.y);
            pieceContext.setInterpolationQuality(quality);
            pieceContext.drawImage(shadow, placed);
        }
        cairo_destroy(cr);
        return gfx::Image::adoptSurface(surface);
    }

    std::vector<uint32_t> pixelsOf(const gfx::Image& picture)
    {
        cairo_surface_t* surface = picture.cairoSurface();
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < picture.pixelHeight(); ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
            pixels.insert(pixels.end(), row, row + picture.pixelWidth());
        }
        return pixels;
    }

    // The pieces of the shadow picture stretched over `placed` (see ShadowCache::Stretched), or none when they
    // would take more memory than a copy of it whole may.
    std::optional<std::vector<ShadowCache::StretchedPiece>> stretchedPieces(const ShadowCache& cache,
        const gfx::Image& shadow, gfx::Rect placed, gfx::IntSize pixels, gfx::InterpolationQuality quality)
    {
        gfx::IntSize cells = cache.maskSize;
        auto columns = stretchSpans(pixelsReadingOnly(longestSameRun(cache.shadowAlpha, cells, true),
                                        placed.width() / cells.width, placed.minX(), pixels.width),
            pixels.width);
        auto rows = stretchSpans(pixelsReadingOnly(longestSameRun(cache.shadowAlpha, cells, false),
                                     placed.height() / cells.height, placed.minY(), pixels.height),
            pixels.height);
        auto keptLength
            = [](StretchSpan span) { return span.across ? std::min(span.length, kStretchTile) : span.length; };
        double kept = 0;
        for (auto column : columns) {
            for (auto row : rows)
                kept += double(keptLength(column)) * keptLength(row);
        }
        if (!gfx::GraphicsContext::resampledCopyAffordable(kept, shadow.pixelSize()))
            return std::nullopt;
        // The filter gives every pixel of a stretch drawn across what it gives its first: checked at its two ends.
        auto samePixels = [&](gfx::IntRect one, gfx::IntRect other) {
            auto first = drawStretched(shadow, placed, one, quality);
            auto second = drawStretched(shadow, placed, other, quality);
            return first && second && pixelsOf(*first) == pixelsOf(*second);
        };
        for (auto column : columns) {
            if (column.across
                && !samePixels(
                    { column.start, 0, 1, pixels.height }, { column.start + column.length - 1, 0, 1, pixels.height }))
                return std::nullopt;
        }
        for (auto row : rows) {
            if (row.across
                && !samePixels({ 0, row.start, pixels.width, 1 }, { 0, row.start + row.length - 1, pixels.width, 1 }))
                return std::nullopt;
        }
        std::vector<ShadowCache::StretchedPiece> pieces;
        for (auto row : rows) {
            for (auto column : columns) {
                gfx::IntRect drawn { column.start, row.start, keptLength(column), keptLength(row) };
                auto picture = drawStretched(shadow, placed, drawn, quality);
                if (!picture)
                    return std::nullopt;
                pieces.push_back({ { column.start, row.start, column.length, row.length }, std::move(picture) });
            }
        }
        return pieces;
    }

} // namespace

// Draws the shadow picture stretched over `rect` in a frame from its kept pieces, when a copy of it whole would take
// too much memory: drawImage's pixels, copied (the filter rounds where a pixel lands by the area drawn at once, so a
// level apart at a few pixels, as a repaint of a strip of the shadow is). False when it does not (not a frame, not
// pixel for pixel on the device, drawn here the first time, or pieces would take too much themselves): drawn
// otherwise.
static bool drawStretchedShadow(ShadowCache& cache, gfx::GraphicsContext& context, const Ref<gfx::Image>& shadow,
    gfx::Rect rect, gfx::IntRect hidden)
{
    auto quality = context.interpolationQuality();
    // Other filters than the bilinear one stretches take may give the pixels of a stretch apart.
    if (!gfx::ResampledCopiesAllowed::active() || context.alpha() != 1 || context.blendMode() != gfx::BlendMode::Normal
        || (quality != gfx::InterpolationQuality::Default && quality != gfx::InterpolationQuality::Medium))
        return false;
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto near = [](double value, double to) { return std::abs(value - to) < 1e-9; };
    if (!near(deviceFromUser.a, 1) || !near(deviceFromUser.d, 1) || !near(deviceFromUser.b, 0)
        || !near(deviceFromUser.c, 0) || !near(deviceFromUser.tx, std::round(deviceFromUser.tx))
        || !near(deviceFromUser.ty, std::round(deviceFromUser.ty)))
        return false;
    auto userFromDevice = deviceFromUser.inverted();
    gfx::Rect device = rect.applying(deviceFromUser);
    gfx::IntSize cells = shadow->pixelSize();
    if (!userFromDevice || cells != cache.maskSize || device.width() <= cells.width || device.height() <= cells.height)
        return false;
    double left = std::floor(device.minX()), top = std::floor(device.minY());
    gfx::IntSize pixels { int(std::ceil(device.maxX()) - left), int(std::ceil(device.maxY()) - top) };
    // A copy that may be kept whole is (drawImageResampledOnce).
    if (gfx::GraphicsContext::resampledCopyAffordable(double(pixels.width) * pixels.height, cells))
        return false;
    gfx::Rect placed = device.offsetBy(-left, -top);
    auto& kept = cache.stretched;
    auto samePlace = [&](gfx::Rect other) {
        return near(other.minX(), placed.minX()) && near(other.minY(), placed.minY())
            && near(other.width(), placed.width()) && near(other.height(), placed.height());
    };
    if (!kept || kept->shadow.get() != shadow.get() || !samePlace(kept->device)) {
        // Drawn straight the first time: pieces are made when it is drawn at the same place again (the sheet
        // holding still or moving by whole pixels), so a shadow changing every frame pays nothing for them.
        kept = ShadowCache::Stretched { shadow, placed, {}, false };
        return false;
    }
    if (!kept->tried) {
        kept->tried = true;
        if (auto pieces = stretchedPieces(cache, *shadow, placed, pixels, quality)) {
            kept->pieces = std::move(*pieces);
            ++ShadowCache::stretchCount;
        }
    }
    if (kept->pieces.empty())
        return false;
    gfx::GraphicsStateSaver saver(context);
    context.concatCTM(*userFromDevice);
    // Pixel for pixel: the nearest pixel is the very one.
    context.setInterpolationQuality(gfx::InterpolationQuality::None);
    gfx::Rect visible = context.clipBoundingBox();
    for (const auto& piece : kept->pieces) {
        gfx::IntRect at { piece.pixels.x + int(left), piece.pixels.y + int(top), piece.pixels.width,
            piece.pixels.height };
        // Pieces the clip leaves out, or the caster hides, would cost a drawing each for nothing.
        if (!at.toRect().intersects(visible) || render::containsRect(hidden, at))
            continue;
        gfx::Rect pixels = at.toRect();
        if (piece.picture->pixelSize() == piece.pixels.size()) {
            context.drawImage(*piece.picture, pixels);
            continue;
        }
        auto tile = piece.picture->heldSurface();
        context.drawCustom([&](cairo_t* cr) {
            cairo_set_source_surface(cr, tile.get(), pixels.minX(), pixels.minY());
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
            cairo_rectangle(cr, pixels.minX(), pixels.minY(), pixels.width(), pixels.height());
            cairo_fill(cr);
        });
    }
    return true;
}

void LayerRenderer::drawShadowAndLayer(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, ShadowPlan plan)
{
    auto& cache = *node.layer->m_shadowCache;
    const LayerState& state = *node.state;
    auto deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    if (!userFromDevice)
        return;
    gfx::GraphicsStateSaver saver(context);
    // The layer's opacity applies to shadow and picture together, as to one picture.
    bool grouped = context.alpha() < 1;
    if (grouped)
        context.beginTransparencyLayer();
    {
        gfx::GraphicsStateSaver deviceSaver(context);
        // Pixel for pixel: the pictures were drawn for exactly this placement.
        context.concatCTM(*userFromDevice);
        double alpha = std::clamp(state.shadowOpacity, 0.0, 1.0) * state.shadowColor->alpha;
        if (alpha > 0) {
            // Colour, opacity and offset are applied here, so changing them needs no new blur.
            gfx::Size offset = state.shadowOffset.applying(deviceFromUser);
            gfx::Rect shadowRect = cache.maskRect.offsetBy(offset.width, offset.height);
            gfx::GraphicsStateSaver shadowSaver(context);
            // Where the layer's own picture is opaque, drawn plainly over the shadow, it replaces the shadow there:
            // the shadow is drawn only around it.
            gfx::IntRect covered;
            if (!drawsEverything && node.opaqueArea && render::axisAligned(deviceFromUser) && !m_masked
                && context.blendMode() == gfx::BlendMode::Normal && clipsWholePixels(context)) {
                covered = render::innerPixels(node.opaqueArea->applying(deviceFromUser));
                if (!covered.isEmpty()) {
                    gfx::Path around = gfx::Path::rect(gfx::IntRect::enclosing(shadowRect).toRect());
                    around.addPath(gfx::Path::rect(covered.toRect()));
                    context.clip(around, gfx::FillRule::EvenOdd);
                }
            }
            // Wide blurs are kept on a coarse grid: stretched once, then copied each frame.
            if (auto shadow = shadowPicture(cache, state.shadowColor->withAlpha(alpha));
                shadow && !drawStretchedShadow(cache, context, shadow, shadowRect, covered))
                context.drawImageResampledOnce(*shadow, shadowRect);
        }
        if (plan == ShadowPlan::Picture)
            context.drawImage(*cache.picture,
                { double(cache.deviceRect.x), double(cache.deviceRect.y), double(cache.deviceRect.width),
                    double(cache.deviceRect.height) });
    }
    if (plan == ShadowPlan::Direct) {
        // Unless grouped, a mask set for this layer applies to each part as it is drawn.
        bool masked = m_masked;
        m_masked = masked || (node.mask && !grouped);
        paintPicture(node, context, userToBase);
        m_masked = masked;
    }
    if (grouped)
        context.endTransparencyLayer();
}

} // namespace ui
