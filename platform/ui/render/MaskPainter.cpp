#include "platform/ui/render/MaskPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/KeptPicture.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // Largest side of the offscreen bitmap a mask is drawn into; bigger masks are drawn at a lower density.
    constexpr double kMaxMaskPixels = 4096;
    // Floating-point error allowed in a place that should fall on a mask pixel's edge.
    constexpr double kGridTolerance = 1e-6;
    // Mask pixels kept around a piece of a mask: those drawing it at a part-pixel place reads beyond its edge.
    constexpr double kMaskReadMargin = 2;

    // The coverages kept, by a hash of their pixels.
    struct Coverages {
        std::mutex mutex;
        std::unordered_multimap<std::uint64_t, WeakRef<gfx::Image>> byHash;
        std::size_t sizeAfterSweep { 64 };
    };

    Coverages& coverages()
    {
        static auto* kept = new Coverages();
        return *kept;
    }

    // Size, scale and every pixel: coverages of one size that differ (many stickers from many pictures) rarely share
    // a hash, so their bytes are compared about once each.
    std::uint64_t coverageHash(cairo_surface_t* surface, double scale)
    {
        int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        constexpr std::uint64_t kPrime = 0x100000001b3ull;
        // Four lanes, so the multiplications do not wait on each other.
        std::uint64_t lanes[4] = { std::hash<double>()(scale), std::uint64_t(width), std::uint64_t(height), 0 };
        std::size_t rowBytes = std::size_t(width) * 4;
        for (int y = 0; data && y < height; ++y) {
            const unsigned char* row = data + std::size_t(y) * std::size_t(stride);
            std::size_t at = 0;
            for (; at + 32 <= rowBytes; at += 32) {
                for (int lane = 0; lane < 4; ++lane) {
                    std::uint64_t word;
                    std::memcpy(&word, row + at + std::size_t(lane) * 8, 8);
                    lanes[lane] = (lanes[lane] ^ word) * kPrime;
                }
            }
            for (; at + 4 <= rowBytes; at += 4) {
                std::uint32_t word;
                std::memcpy(&word, row + at, 4);
                lanes[3] = (lanes[3] ^ word) * kPrime;
            }
        }
        return ((lanes[0] * kPrime ^ lanes[1]) * kPrime ^ lanes[2]) * kPrime ^ lanes[3];
    }

    bool sameCoverage(cairo_surface_t* a, cairo_surface_t* b)
    {
        int height = cairo_image_surface_get_height(a);
        if (cairo_image_surface_get_format(a) != cairo_image_surface_get_format(b)
            || cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b)
            || height != cairo_image_surface_get_height(b))
            return false;
        std::size_t rowBytes = std::size_t(cairo_image_surface_get_width(a)) * 4;
        int strideA = cairo_image_surface_get_stride(a), strideB = cairo_image_surface_get_stride(b);
        const unsigned char* rowA = cairo_image_surface_get_data(a);
        const unsigned char* rowB = cairo_image_surface_get_data(b);
        if (!rowA || !rowB)
            return false;
        for (int y = 0; y < height; ++y, rowA += strideA, rowB += strideB) {
            if (std::memcmp(rowA, rowB, rowBytes) != 0)
                return false;
        }
        return true;
    }

} // namespace

Ref<gfx::Image> SharedCoverages::share(Ref<gfx::Image> drawn)
{
    cairo_surface_t* surface = drawn ? drawn->cairoSurface() : nullptr;
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return drawn;
    cairo_surface_flush(surface);
    std::uint64_t hash = coverageHash(surface, drawn->scale());
    auto& kept = coverages();
    std::lock_guard lock(kept.mutex);
    auto [first, last] = kept.byHash.equal_range(hash);
    for (auto found = first; found != last; ++found) {
        auto held = found->second.lock();
        if (held && held->scale() == drawn->scale() && sameCoverage(held->cairoSurface(), surface))
            return held;
    }
    kept.byHash.emplace(hash, drawn);
    if (kept.byHash.size() >= 2 * kept.sizeAfterSweep) {
        std::erase_if(kept.byHash, [](const auto& entry) { return entry.second.expired(); });
        kept.sizeAfterSweep = std::max<std::size_t>(64, kept.byHash.size());
    }
    return drawn;
}

std::size_t SharedCoverages::heldCount()
{
    auto& kept = coverages();
    std::lock_guard lock(kept.mutex);
    return std::size_t(std::count_if(
        kept.byHash.begin(), kept.byHash.end(), [](const auto& entry) { return !entry.second.expired(); }));
}

MaskedLayerCache* MaskPainter::keptMaskedLayer(
    RenderNode& node, const gfx::GraphicsContext& context, bool blended, bool masked, RenderTarget target) const
{
    Layer& layer = *node.layer;
    // Window frames only: exports and snapshots draw every layer afresh, and leave the pictures for the frames.
    if (LayerRenderer::drawsEverything() || target != RenderTarget::WindowFrame)
        return nullptr;
    // A shadow is cast from what the mask lets through, a mask already set multiplies the coverage, and what
    // animates changes from frame to frame; animations that leave every layer as it is (a layout that moved
    // nothing) change nothing, and the pictures serve while the same ones run.
    std::vector<const void*> animations;
    bool keeps = !render::castsShadow(*node.state) && !blended && !masked && context.shadow().color.alpha <= 0
        && LayerRenderer::drawsModelValues(layer, m_time, animations);
    if (!keeps) {
        if (auto* caches = layer.renderCaches())
            caches->dropMasked();
        return nullptr;
    }
    auto& kept = layer.ensureRenderCaches().ensureMasked();
    kept.markPainted();
    return &kept;
}

void MaskPainter::applyMask(RenderNode& maskNode, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
    RenderTarget target, MaskedLayerCache* kept, MaskedLayerCache::Place* keptPlace) const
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
    Layer& owner = *maskNode.layer->maskOwner();
    gfx::AffineTransform linear = context.ctm();
    linear.tx = linear.ty = 0;
    // Only a shadow drawn in the mask follows the base space: without one, a mask drawn for a window frame serves a
    // picture made once at the same place, whose base is the device.
    auto castsShadowInTree = [](const RenderNode& node, auto& self) -> bool {
        return render::castsShadow(*node.state) || (node.mask && self(*node.mask, self))
            || std::any_of(
                node.children.begin(), node.children.end(), [&](const RenderNode& child) { return self(child, self); });
    };
    gfx::AffineTransform baseLinear;
    if (castsShadowInTree(maskNode, castsShadowInTree)) {
        baseLinear = userToBase;
        baseLinear.tx = baseLinear.ty = 0;
    }
    MaskCache::Key key { maskNode.layer->treeVersion(), maskNode.toParent, linear, baseLinear, maskRect, density, {} };
    // A mask that animates is drawn afresh each frame, but for animations that leave it as it is.
    bool keep
        = !LayerRenderer::drawsEverything() && LayerRenderer::drawsModelValues(*maskNode.layer, m_time, key.animations);
    // Frames draw a mask the clip cuts (a piece of the window) from resampled copies, as it serves no picture made
    // once; a whole one exactly, so that such a picture may take it.
    bool copies = target == RenderTarget::WindowFrame;
    bool exact = !copies || maskRect == gridWhole;
    // The coverage the masked layer went through last frame serves while the mask, its place and the clip are the
    // same.
    // The picture covers `pictureRect`, which holds the rect the mask is drawn for.
    auto clipTo = [&](const Ref<gfx::Image>& picture, gfx::Rect pictureRect) {
        if (kept && keptPlace) {
            LayerRenderer::drawsModelValues(owner, m_time, keptPlace->key.animations);
            keptPlace->key.maskRect = maskRect;
            keptPlace->key.maskPicture = picture.get();
            keptPlace->maskPicture = picture;
            if (kept->clipToKeptMask(context, *keptPlace, pictureRect))
                return;
        }
        context.clipToMask(pictureRect, *picture);
    };
    if (auto* caches = owner.renderCaches(); caches && keep) {
        if (const MaskCache* found = caches->masks().find(key, copies)) {
            clipTo(found->picture(), found->key().maskRect);
            return;
        }
    }
    auto bitmap = gfx::BitmapContext::create(maskRect.size, density);
    if (!bitmap.hasValue())
        return;
    auto& maskContext = bitmap.value()->context();
    maskContext.translate(-maskRect.origin.x, -maskRect.origin.y);
    maskContext.concatCTM(maskNode.toParent);
    m_paintMask(
        maskNode, maskContext, maskNode.toParent.concatenating(userToBase), exact ? RenderTarget::Picture : target);
    cairo_surface_flush(bitmap.value()->surface());
    // The bitmap's own pixels, not a copy: nothing draws into it any more.
    auto image = gfx::Image::adoptSurface(cairo_surface_reference(bitmap.value()->surface()), density);
    ++MaskCache::drawCount;
    if (keep) {
        // Kept once however many masks draw the same coverage.
        image = SharedCoverages::share(std::move(image));
        owner.ensureRenderCaches().masks().keep(key, image, exact);
    } else if (auto* caches = owner.renderCaches(); caches && !LayerRenderer::drawsEverything())
        caches->masks().clear();
    clipTo(image, maskRect);
}

} // namespace ui
