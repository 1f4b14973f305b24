// Offscreen layers of GraphicsContext: transparency layers, shadows and mask clips.

#include "platform/gfx/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <cairo.h>

#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ShadowBlurCache.h"
#include "platform/gfx/detail/CairoHelpers.h"
#include "platform/gfx/detail/GraphicsContextInternals.h"

namespace gfx {

namespace {

    // How far from a whole pixel an edge may lie and still be drawn as on it.
    constexpr double kWholePixelTolerance = 1e-9;

    // Paints the ARGB32 `source`, padded at its edges, into the A8 `coverage` as `matrix` (source to coverage
    // pixels) places it, when that is a move by whole pixels: its alpha copied is then what painting gives. False,
    // drawing nothing, otherwise.
    bool copyAlphaMovedByWholePixels(cairo_surface_t* source, const cairo_matrix_t& matrix, cairo_surface_t* coverage)
    {
        // Only an unscaled, unrotated ARGB32 source qualifies: scale must be exactly 1, while the
        // move may miss a whole pixel by the tolerance, since it comes out of chained
        // floating-point transforms. The A8 surface made by luminanceMask() fails the format test,
        // so clipToMask() paints that one.
        if (cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE
            || cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32 || matrix.xx != 1 || matrix.yy != 1
            || matrix.xy != 0 || matrix.yx != 0 || std::abs(matrix.x0 - std::round(matrix.x0)) > kWholePixelTolerance
            || std::abs(matrix.y0 - std::round(matrix.y0)) > kWholePixelTolerance)
            return false;
        int width = cairo_image_surface_get_width(source), height = cairo_image_surface_get_height(source);
        if (width <= 0 || height <= 0)
            return false;
        // Both surfaces are read or written through their raw bytes from here on, so pending Cairo
        // drawing has to land first.
        cairo_surface_flush(source);
        cairo_surface_flush(coverage);
        const uint8_t* from = cairo_image_surface_get_data(source);
        int fromStride = cairo_image_surface_get_stride(source);
        uint8_t* to = cairo_image_surface_get_data(coverage);
        int toStride = cairo_image_surface_get_stride(coverage);
        int toWidth = cairo_image_surface_get_width(coverage), toHeight = cairo_image_surface_get_height(coverage);
        int moveX = int(std::round(matrix.x0)), moveY = int(std::round(matrix.y0));
        // Columns of the coverage that read the source's own columns; those left and right of them read its edges.
        int first = std::clamp(moveX, 0, toWidth), end = std::clamp(moveX + width, first, toWidth);
        // With a 4-wide source moved by -1 into a 5-wide coverage, first is 0 and end is 3:
        // columns 0 to 2 read source columns 1 to 3, and columns 3 and 4 repeat source column 3. A
        // source lying wholly to one side gives first == end, and the row is filled from its
        // nearest edge.
        for (int y = 0; y < toHeight; ++y) {
            // Clamping the row index repeats the top and bottom rows outside the source, matching
            // what CAIRO_EXTEND_PAD gives in the painted path.
            const auto* row
                = reinterpret_cast<const uint32_t*>(from + size_t(std::clamp(y - moveY, 0, height - 1)) * fromStride);
            uint8_t* out = to + size_t(y) * toStride;
            std::memset(out, uint8_t(row[0] >> 24), size_t(first));
            for (int x = first; x < end; ++x)
                out[x] = uint8_t(row[x - moveX] >> 24);
            std::memset(out + end, uint8_t(row[width - 1] >> 24), size_t(toWidth - end));
        }
        // Cairo must be told that the bytes changed behind its back before the surface is used as
        // a mask.
        cairo_surface_mark_dirty(coverage);
        return true;
    }

    // The alpha of an ARGB32 surface, blurred, from the pictures kept for shadows: a still or repeated
    // outline is blurred once.
    std::optional<ShadowBlurCache::Blurred> blurredAlpha(cairo_surface_t* picture, double sigma)
    {
        // The alpha is the top byte of each pixel and is packed without row padding, which is why
        // the width is passed again as the stride. The result carries its own x and y relative to
        // the picture, because a blurred outline reaches past the original edges; compositeLayer()
        // adds them when placing it.
        cairo_surface_flush(picture);
        int width = cairo_image_surface_get_width(picture);
        int height = cairo_image_surface_get_height(picture);
        std::vector<uint8_t> alpha(size_t(width) * height);
        const uint8_t* from = cairo_image_surface_get_data(picture);
        int fromStride = cairo_image_surface_get_stride(picture);
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(from + size_t(y) * fromStride);
            uint8_t* out = alpha.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x)
                out[x] = uint8_t(row[x] >> 24);
        }
        return ShadowBlurCache::shared().blur(alpha.data(), width, height, width, sigma);
    }

    // An A8 surface whose coverage is the luminance of an opaque image.
    cairo_surface_t* luminanceMask(const Image& image)
    {
        // The caller owns the returned surface and must destroy it. The alpha byte is ignored, so
        // this is only meaningful for images without alpha.
        int width = image.pixelWidth(), height = image.pixelHeight();
        // Keeps the pixels alive while the raw pointer below is read.
        auto held = image.heldSurface();
        cairo_surface_t* source = held.get();
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        const uint8_t* from = cairo_image_surface_get_data(source);
        int fromStride = cairo_image_surface_get_stride(source);
        uint8_t* to = cairo_image_surface_get_data(mask);
        int toStride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(from + size_t(y) * fromStride);
            uint8_t* out = to + size_t(y) * toStride;
            for (int x = 0; x < width; ++x) {
                uint32_t p = row[x];
                unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // The weights add up to 1000 and the 500 rounds to nearest short of a half: white
                // gives 255500 / 1000 = 255, pure red 76745 / 1000 = 76. The sum can't pass 255,
                // so the cast loses nothing.
                out[x] = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
            }
        }
        cairo_surface_mark_dirty(mask);
        return mask;
    }

    // A copy of an image surface's pixels in memory of its own; null when none can be had.
    cairo_surface_t* ownCopy(cairo_surface_t* from)
    {
        cairo_surface_flush(from);
        int width = cairo_image_surface_get_width(from), height = cairo_image_surface_get_height(from);
        cairo_surface_t* to = cairo_image_surface_create(cairo_image_surface_get_format(from), width, height);
        if (cairo_surface_status(to) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(to);
            return nullptr;
        }
        cairo_surface_flush(to);
        const uint8_t* source = cairo_image_surface_get_data(from);
        uint8_t* target = cairo_image_surface_get_data(to);
        size_t sourceStride = size_t(cairo_image_surface_get_stride(from));
        size_t targetStride = size_t(cairo_image_surface_get_stride(to));
        // Rows are copied one at a time because the two surfaces may have different strides; the
        // smaller one bounds each copy so neither buffer is overrun.
        for (int y = 0; y < height; ++y)
            std::memcpy(target + size_t(y) * targetStride, source + size_t(y) * sourceStride,
                std::min(sourceStride, targetStride));
        cairo_surface_mark_dirty(to);
        return to;
    }

} // namespace

// Makes a bitmap covering the current clip's device pixels, widened by `margin`, with a cairo_t
// that draws as m_cr would. Null when there is no usable region or the bitmap can't be created;
// callers must then draw without a layer. Neither m_cr nor the layer offsets change here;
// beginTransparencyLayer() does that itself.
std::unique_ptr<GraphicsContext::Layer> GraphicsContext::openLayer(double margin)
{
    std::optional<IntRect> region = detail::deviceClipRegion(m_cr, margin);
    if (!region)
        return nullptr;
    auto layer = std::make_unique<Layer>();
    layer->surface = BitmapPool::createSurface(CAIRO_FORMAT_ARGB32, region->width, region->height);
    if (cairo_surface_status(layer->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    layer->cr = cairo_create(layer->surface);
    layer->x = region->x;
    layer->y = region->y;
    layer->parentCr = m_cr;
    detail::copyDrawingSettings(layer->cr, m_cr);
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    // Shifts device space so the region's corner becomes pixel 0,0. With a region starting at x =
    // 40, something landing on device x = 50 is drawn at column 10 of the layer, and compositing
    // at layer->x puts it back on 50.
    matrix.x0 -= region->x;
    matrix.y0 -= region->y;
    cairo_set_matrix(layer->cr, &matrix);
    return layer;
}

// Draws the layer's bitmap onto m_cr, which must already be the target the layer was opened from,
// as layer.x and layer.y are pixels of that target. Alpha, blend mode, shadow and mask come from
// `composite`; the target's own clip still applies.
void GraphicsContext::compositeLayer(Layer& layer, const State& composite)
{
    cairo_t* target = m_cr;
    cairo_operator_t op = detail::cairoOperator(composite.blendMode);
    const Shadow& shadow = composite.shadow;
    bool castsShadow = shadow.color.alpha > 0;
    // The base transform is used instead of the current one, so scaling or rotating the drawing
    // leaves its shadow alone. A blur of 8 at a base scale of 2 gives a sigma of 8 / 2 * 2 = 8
    // device pixels.
    Size shadowOffset = m_baseTransform.applyToSize(shadow.offset);
    double sigma = std::max(0.0, shadow.blur) / 2 * baseScale();

    // The shadow goes down first so the picture covers it, each multiplied by the state's alpha.
    // The origin is a parameter because the same steps run on the target and on a combined bitmap
    // whose corner is 0,0. If no blurred mask is returned, the picture is drawn without its
    // shadow.
    auto paint = [&](cairo_t* cr, double originX, double originY, cairo_operator_t paintOperator) {
        cairo_set_operator(cr, paintOperator);
        if (castsShadow) {
            if (auto shadowMask = blurredAlpha(layer.surface, sigma)) {
                detail::setSourceColor(cr, shadow.color, composite.alpha);
                cairo_mask_surface(cr, shadowMask->surface.get(), originX + shadowOffset.width + shadowMask->x,
                    originY + shadowOffset.height + shadowMask->y);
            }
        }
        cairo_set_source_surface(cr, layer.surface, originX, originY);
        cairo_paint_with_alpha(cr, composite.alpha);
    };

    cairo_save(target);
    // Layer, shadow and mask positions are all in device pixels, so the user transform must not
    // act on them. The restore at the end brings back transform, operator and source.
    cairo_identity_matrix(target);
    if (!composite.mask) {
        paint(target, layer.x, layer.y, op);
    } else if (!castsShadow && composite.alpha >= 1) {
        // Nothing to put together: the layer's own pixels go through the mask.
        cairo_set_operator(target, op);
        cairo_set_source_surface(target, layer.surface, layer.x, layer.y);
        cairo_mask_surface(target, composite.mask->surface, composite.mask->x, composite.mask->y);
    } else {
        // The mask limits the shadow as well as the drawing, so both are put together first.
        cairo_surface_t* combined = BitmapPool::createSurface(CAIRO_FORMAT_ARGB32,
            cairo_image_surface_get_width(layer.surface), cairo_image_surface_get_height(layer.surface));
        cairo_t* combinedCr = cairo_create(combined);
        // Alpha is already applied here, and the blend mode waits for the single step onto the
        // target; applying either in both places would count it twice.
        paint(combinedCr, 0, 0, CAIRO_OPERATOR_OVER);
        cairo_destroy(combinedCr);
        cairo_set_operator(target, op);
        cairo_set_source_surface(target, combined, layer.x, layer.y);
        cairo_mask_surface(target, composite.mask->surface, composite.mask->x, composite.mask->y);
        cairo_surface_destroy(combined);
    }
    cairo_restore(target);
}

// Without mask or shadow the operation draws straight on the target, taking alpha and operator
// itself. Otherwise it draws into a temporary layer that compositeLayer() then puts through them.
void GraphicsContext::draw(const Operation& operation)
{
    const State& current = state();
    if (!current.mask && !hasShadow()) {
        cairo_save(m_cr);
        cairo_set_operator(m_cr, detail::cairoOperator(current.blendMode));
        operation(m_cr, current.alpha);
        cairo_restore(m_cr);
        return;
    }
    // The margin takes in drawing just outside the clip, whose shadow may still fall inside it.
    std::unique_ptr<Layer> layer = openLayer(hasShadow() ? shadowMargin() : 0);
    if (!layer) {
        // No bitmap can hold the effect (a clip beyond any real surface); draw without it.
        cairo_save(m_cr);
        cairo_set_operator(m_cr, detail::cairoOperator(current.blendMode));
        operation(m_cr, current.alpha);
        cairo_restore(m_cr);
        return;
    }
    // Drawn at full alpha because compositeLayer() multiplies by the state's alpha; passing 0.5
    // here as well would leave 0.25.
    operation(layer->cr, 1);
    compositeLayer(*layer, current);
}

void GraphicsContext::beginTransparencyLayer()
{
    // A copy, not a reference: pushing the inner state below may move the vector's storage.
    State outer = state();
    std::unique_ptr<Layer> layer = openLayer(hasShadow() ? shadowMargin() : 0);
    if (!layer) {
        // A layer without a surface is still pushed so that begin and end stay paired. Drawing
        // goes on in m_cr, and this save lets the end undo transform and clip changes made inside.
        layer = std::make_unique<Layer>();
        cairo_save(m_cr);
    } else {
        m_cr = layer->cr;
        // ctm() adds these sums back, so nested layers still report positions in pixels of the
        // outermost target.
        m_layerOffsetX += layer->x;
        m_layerOffsetY += layer->y;
    }
    layer->compositeState = outer;
    State inner = outer;
    // These take effect once, when the finished layer is composited with the outer state; left
    // set, they would also act on each drawing inside.
    inner.alpha = 1;
    inner.blendMode = BlendMode::Normal;
    inner.shadow = Shadow { {}, 0, Color::clear() };
    inner.mask = nullptr;
    m_states.push_back(inner);
    // Counted after the push, so anything above this depth is a save() made inside the layer and
    // not yet restored.
    layer->stateDepth = m_states.size();
    m_layers.push_back(std::move(layer));
}

// An end without a begin does nothing.
void GraphicsContext::endTransparencyLayer()
{
    if (m_layers.empty())
        return;
    std::unique_ptr<Layer> layer = std::move(m_layers.back());
    m_layers.pop_back();
    // Undoes saves left open inside the layer while m_cr is still the layer's. Beginning with one
    // state gives a depth of 2; two open saves make 4, so the loop pops two, and the pop after it
    // removes the inner state, which had no cairo_save of its own.
    while (m_states.size() > layer->stateDepth) {
        cairo_restore(m_cr);
        m_states.pop_back();
    }
    m_states.pop_back();
    if (!layer->surface) {
        cairo_restore(m_cr);
        return;
    }
    // The target and offsets must be back in place before compositing, since compositeLayer()
    // draws on m_cr.
    m_cr = layer->parentCr;
    m_layerOffsetX -= layer->x;
    m_layerOffsetY -= layer->y;
    compositeLayer(*layer, layer->compositeState);
}

std::shared_ptr<const GraphicsContext::KeptLayer> GraphicsContext::endTransparencyLayerKeeping()
{
    if (m_layers.empty())
        return nullptr;
    // The copies are taken while the layer is still open; ending it destroys the Layer this
    // reference points to. The pixels hold neither the outer alpha nor the mask, which are applied
    // anew on each drawing.
    const Layer& layer = *m_layers.back();
    std::shared_ptr<KeptLayer> kept;
    if (layer.surface && layer.compositeState.shadow.color.alpha <= 0) {
        // Copies of their own, not the pool's bitmaps: kept long, and let go straight back to the system.
        kept = std::make_shared<KeptLayer>();
        kept->surface = ownCopy(layer.surface);
        kept->region = { layer.x, layer.y, cairo_image_surface_get_width(layer.surface),
            cairo_image_surface_get_height(layer.surface) };
        // A mask that already has memory of its own is shared, not copied. Sharing also keeps its
        // surface pointer the same from frame to frame, which drawKeptLayer() compares.
        if (const auto& mask = layer.compositeState.mask; mask && mask->own) {
            kept->mask = mask;
        } else if (mask) {
            kept->mask = std::make_shared<MaskSurface>();
            kept->mask->surface = ownCopy(mask->surface);
            kept->mask->x = mask->x;
            kept->mask->y = mask->y;
            kept->mask->own = true;
        }
        // A failed copy drops the whole kept layer, but the transparency layer below still ends
        // and is composited as usual.
        if (!kept->surface || (kept->mask && !kept->mask->surface))
            kept = nullptr;
    }
    endTransparencyLayer();
    return kept;
}

bool GraphicsContext::clipToKeptMask(Rect rect, const KeptLayer& kept, IntPoint shift)
{
    if (state().mask || !kept.mask || rect.isEmpty())
        return false;
    // Tries the clip inside a save to learn which pixels it would leave, so a mismatch returns
    // with the real clip untouched.
    cairo_save(m_cr);
    // Cairo's save doesn't cover the current path; one left over would become part of the clip.
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(m_cr);
    std::optional<IntRect> region = detail::deviceClipRegion(m_cr, 0);
    cairo_restore(m_cr);
    IntRect coverage { kept.mask->x + shift.x, kept.mask->y + shift.y,
        cairo_image_surface_get_width(kept.mask->surface), cairo_image_surface_get_height(kept.mask->surface) };
    // A mask kept at x = 100 with a shift of 20 needs the clip to start at exactly 120 and have
    // the same size; any other region would need coverage that the kept mask doesn't have.
    if (!region || *region != coverage)
        return false;
    clipToRect(rect);
    if (shift == IntPoint {}) {
        state().mask = kept.mask;
    } else {
        // The kept mask is shared and must not be moved in place, so a new record carries the new
        // position. It refers to the same surface, which lets drawKeptLayer() recognise it.
        auto moved = std::make_shared<MaskSurface>();
        moved->surface = cairo_surface_reference(kept.mask->surface);
        moved->x = coverage.x;
        moved->y = coverage.y;
        moved->own = kept.mask->own;
        state().mask = std::move(moved);
    }
    return true;
}

bool GraphicsContext::drawKeptLayer(const KeptLayer& kept, IntPoint shift)
{
    const auto& mask = state().mask;
    // Negating both pointers compares only whether each is set: either both have a mask or neither
    // does.
    if (hasShadow() || !mask != !kept.mask)
        return false;
    // Masks are matched by surface identity, not by content, so an equal mask made afresh by
    // clipToMask() is refused.
    if (mask
        && (mask->surface != kept.mask->surface || mask->x != kept.mask->x + shift.x
            || mask->y != kept.mask->y + shift.y))
        return false;
    // Margin 0 is what a shadowless transparency layer is opened with, so this is the region one
    // begun now would get.
    std::optional<IntRect> region = detail::deviceClipRegion(m_cr, 0);
    IntRect moved { kept.region.x + shift.x, kept.region.y + shift.y, kept.region.width, kept.region.height };
    if (!region || *region != moved)
        return false;
    // Only the surface and position are filled in, which is all compositeLayer() reads. Alpha and
    // blend mode come from the present state, so they may differ from when the layer was kept.
    Layer layer;
    layer.surface = cairo_surface_reference(kept.surface);
    layer.x = moved.x;
    layer.y = moved.y;
    compositeLayer(layer, state());
    return true;
}

// Strides count row padding too. A 100 by 50 layer with a stride of 400 and a mask of the same
// size with a stride of 100 take 20000 + 5000 bytes. A mask shared by several kept layers is
// counted in full for each.
std::size_t GraphicsContext::keptBytes(const KeptLayer& kept)
{
    std::size_t bytes = std::size_t(cairo_image_surface_get_stride(kept.surface)) * std::size_t(kept.region.height);
    if (kept.mask)
        bytes += std::size_t(cairo_image_surface_get_stride(kept.mask->surface))
            * std::size_t(cairo_image_surface_get_height(kept.mask->surface));
    return bytes;
}

void GraphicsContext::clipToMask(Rect rect, const Image& mask)
{
    // Clipping comes first so that the early returns below still limit drawing to the rectangle,
    // and so the coverage bitmap is no larger than the clip that remains.
    clipToRect(rect);
    if (rect.isEmpty())
        return;
    std::optional<IntRect> region = detail::deviceClipRegion(m_cr, 0);
    if (!region || region->isEmpty())
        return;
    auto coverage = std::make_shared<MaskSurface>();
    coverage->surface = BitmapPool::createSurface(CAIRO_FORMAT_A8, region->width, region->height);
    coverage->x = region->x;
    coverage->y = region->y;
    cairo_t* cr = cairo_create(coverage->surface);
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    matrix.x0 -= region->x;
    matrix.y0 -= region->y;
    cairo_set_matrix(cr, &matrix);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    // Stored pixels are first turned upright, then scaled to the rectangle and moved to its
    // origin. An image shown as 200 by 100 pixels in a 50 by 50 rectangle is scaled by 0.25 and
    // 0.5.
    Size shown = mask.size() * mask.scale();
    AffineTransform storedToUser
        = orientationTransform(mask.orientation(), mask.pixelSize())
              .concatenating(AffineTransform::makeScale(rect.size.width / shown.width, rect.size.height / shown.height))
              .concatenating(AffineTransform::makeTranslation(rect.origin.x, rect.origin.y));
    cairo_matrix_t imageMatrix { storedToUser.a, storedToUser.b, storedToUser.c, storedToUser.d, storedToUser.tx,
        storedToUser.ty };
    // Unless the rectangle cuts into the coverage's pixels, its clip leaves them whole.
    double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
    cairo_user_to_device(cr, &left, &top);
    cairo_user_to_device(cr, &right, &bottom);
    // A rectangle starting at 0.5 in the coverage must leave its first column half covered. The
    // plain alpha copy ignores the clip, so such a case has to be painted.
    bool clipCutsNone = std::min(left, right) <= kWholePixelTolerance && std::min(top, bottom) <= kWholePixelTolerance
        && std::max(left, right) >= region->width - kWholePixelTolerance
        && std::max(top, bottom) >= region->height - kWholePixelTolerance;
    cairo_transform(cr, &imageMatrix);
    // Either branch yields a reference owned here, released once after use.
    cairo_surface_t* source = mask.hasAlpha() ? cairo_surface_reference(mask.heldSurface().get()) : luminanceMask(mask);
    cairo_matrix_t sourceToCoverage;
    cairo_get_matrix(cr, &sourceToCoverage);
    // A kept mask drawn at the device's density and moved by whole pixels (most masks of a still screen).
    if (!clipCutsNone || !copyAlphaMovedByWholePixels(source, sourceToCoverage, coverage->surface)) {
        cairo_set_source_surface(cr, source, 0, 0);
        // Without padding, a stretched mask would blend with transparency at its borders and fade
        // the edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
    }
    cairo_surface_destroy(source);
    if (const auto& previous = state().mask) {
        // Masks intersect: coverage multiplies.
        cairo_identity_matrix(cr);
        // The rectangle's clip would only partly apply the multiplication on edge pixels it cuts
        // through. Pixels outside the previous mask's surface read as transparent and end up with
        // no coverage.
        cairo_reset_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(cr, previous->surface, previous->x - region->x, previous->y - region->y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(coverage->surface);
    // The new mask replaces the pointer in this state only; saved states keep the previous mask,
    // which was read but not altered, and restore() brings it back.
    state().mask = coverage;
}

} // namespace gfx
