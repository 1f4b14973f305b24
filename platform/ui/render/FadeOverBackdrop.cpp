#include "platform/ui/render/FadeOverBackdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <cairo.h>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/FadeCache.h"

namespace ui {

namespace {

    // The pieces of `within` (the context's device pixels, `shift` from the target's) the clip lets through, when
    // the clip is a region of whole pixels of the target (whose device offset is `offset`); none when it is not.
    std::vector<gfx::IntRect> clipPartsWithin(cairo_t* cr, gfx::Point offset, gfx::IntPoint shift, gfx::IntRect within)
    {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        cairo_restore(cr);
        std::vector<gfx::IntRect> parts;
        if (clip->status == CAIRO_STATUS_SUCCESS) {
            for (int index = 0; index < clip->num_rectangles; ++index) {
                const cairo_rectangle_t& rect = clip->rectangles[index];
                gfx::IntRect pixels { int(std::lround(rect.x + offset.x)) - shift.x,
                    int(std::lround(rect.y + offset.y)) - shift.y, int(std::lround(rect.width)),
                    int(std::lround(rect.height)) };
                if (auto part = pixels.intersection(within); !part.isEmpty())
                    parts.push_back(part);
            }
        }
        cairo_rectangle_list_destroy(clip);
        return parts;
    }

} // namespace

std::optional<FadeOverBackdrop::Pending> FadeOverBackdrop::takeFor(const RenderNode& node)
{
    if (m_pending && m_pending->next == &node)
        return std::exchange(m_pending, std::nullopt);
    return std::nullopt;
}

void FadeOverBackdrop::draw(std::optional<Pending>& pending)
{
    if (!pending)
        return;
    // Only opaque pictures wait for a fade.
    drawKept(*pending->context, *pending->picture, pending->pixels, true);
    pending.reset();
}

void FadeOverBackdrop::drawKept(
    gfx::GraphicsContext& context, const gfx::Image& picture, const gfx::IntRect& pixels, bool opaque)
{
    gfx::GraphicsStateSaver saver(context);
    // Pixel for pixel: the picture was drawn for exactly this placement.
    if (auto deviceToUser = context.ctm().inverted())
        context.concatCTM(*deviceToUser);
    // Drawn plainly, an opaque picture replaces what is below it: copied, what was there is never read.
    context.drawImage(picture, pixels.toRect(), opaque ? gfx::BlendMode::Copy : gfx::BlendMode::Normal, 1);
}

void FadeOverBackdrop::willPaint(const RenderNode& node)
{
    // Any other layer drawn before a steady fade's blend may reach the frame under it.
    if (m_steady && !m_touched && !onTheWayToFade(*node.layer))
        m_touched = true;
    if (m_pending && m_pending->next != &node)
        drawHeld();
}

bool FadeOverBackdrop::onTheWayToFade(const Layer& layer) const
{
    for (const Layer* at = m_steady ? m_steady->fading : nullptr; at; at = at->superlayer()) {
        if (at == &layer)
            return true;
    }
    return false;
}

void FadeOverBackdrop::countBlend()
{
    ++m_counts.blends;
    ++FadeCache::blendCount;
}

gfx::IntRect FadeOverBackdrop::blend(Pending& below, gfx::GraphicsContext& context, const Layer& fading,
    const gfx::Image& picture, const gfx::IntRect& picturePixels, const gfx::IntRect& drawn, const gfx::IntRect& moving,
    double alpha)
{
    gfx::IntRect steady;
    auto steadySame = fadeBlend::SameColour::Left;
    int steadyCoverage = fadeBlend::kUnknownCoverage;
    if (m_steady && m_steady->target == cairo_get_group_target(context.cairo()) && m_steady->front == &picture
        && m_steady->back == below.picture.get()) {
        steady = m_steady->pixels;
        if (m_steady->asBlended() && !m_touched && m_steady->fading == &fading) {
            steadySame = fadeBlend::SameColour::Kept;
            steadyCoverage = m_steady->coverage;
        }
    }
    Blended done;
    gfx::IntRect blended = blendPixels(
        below, context, picture, picturePixels, drawn, moving, alpha, steady, steadySame, steadyCoverage, done);
    if (done.target)
        m_blended = done;
    return blended;
}

gfx::IntRect FadeOverBackdrop::blendPixels(Pending& below, gfx::GraphicsContext& context, const gfx::Image& picture,
    const gfx::IntRect& picturePixels, const gfx::IntRect& drawn, const gfx::IntRect& moving, double alpha,
    const gfx::IntRect& steady, fadeBlend::SameColour steadySame, int steadyCoverage, Blended& blended)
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
    std::vector<gfx::IntRect> parts = clipPartsWithin(cr, { offsetX, offsetY }, { dx, dy }, both);
    if (parts.empty())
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
    // Where either picture is one colour along a row, that colour is read once; the stretches where neither
    // changes the other are worked out once for the whole fade.
    const fadeBlend::BlendPlan& plan
        = fadeBlend::blendPlanOf(front, picturePixels.x, picturePixels.y, back, below.pixels.x, below.pixels.y);
    // The steady stretches are kept at the last blend's coverage; the others hold anything.
    const fadeBlend::BlendPlan::Frame frame = plan.frameAt(
        coverage, steadySame == fadeBlend::SameColour::Kept ? steadyCoverage : fadeBlend::kUnknownCoverage);
    // The steady pixels in the context's device pixels.
    gfx::IntRect steadyPixels { steady.x - dx, steady.y - dy, steady.width, steady.height };
    for (const auto& part : parts) {
        for (int y = part.y; y < part.y + part.height; ++y) {
            std::uint8_t* out = targetData + size_t(y + dy) * targetStride;
            const std::uint8_t* frontRow = frontData + size_t(y - picturePixels.y) * frontStride;
            const std::uint8_t* backRow = backData + size_t(y - below.pixels.y) * backStride;
            // Where a sublayer moves the picture leaves a hole: the backdrop alone shows there until it is drawn.
            int holeFrom = part.x + part.width, holeTo = holeFrom;
            if (y >= moving.y && y < moving.y + moving.height) {
                holeFrom = std::clamp(moving.x, part.x, part.x + part.width);
                holeTo = std::clamp(moving.x + moving.width, holeFrom, part.x + part.width);
            }
            bool steadyRow = y >= steadyPixels.y && y < steadyPixels.maxY();
            auto blend = [&](int from, int to) {
                if (to <= from)
                    return;
                int steadyFrom = to, steadyTo = to;
                if (steadyRow) {
                    steadyFrom = std::clamp(steadyPixels.x, from, to);
                    steadyTo = std::clamp(steadyPixels.maxX(), steadyFrom, to);
                }
                auto blendPart = [&](int partFrom, int partTo, fadeBlend::SameColour same) {
                    if (partTo > partFrom)
                        fadeBlend::blendPlannedRow(out + size_t(partFrom + dx) * 4, partFrom, partTo, plan, y, frame,
                            frontRow, picturePixels.x, backRow, below.pixels.x, same);
                };
                blendPart(from, steadyFrom, fadeBlend::SameColour::Written);
                blendPart(steadyFrom, steadyTo, steadySame);
                blendPart(steadyTo, to, fadeBlend::SameColour::Written);
            };
            blend(part.x, holeFrom);
            if (holeTo > holeFrom)
                std::memcpy(out + size_t(holeFrom + dx) * 4, backRow + size_t(holeFrom - below.pixels.x) * 4,
                    size_t(holeTo - holeFrom) * 4);
            blend(holeTo, part.x + part.width);
        }
    }
    cairo_surface_mark_dirty_rectangle(
        target, both.x + dx - int(offsetX), both.y + dy - int(offsetY), both.width, both.height);
    if (moving.intersection(both).isEmpty())
        blended = Blended { target, { both.x + dx, both.y + dy, both.width, both.height }, coverage };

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

} // namespace ui
