#include "platform/gfx/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include <cairo.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/detail/CairoHelpers.h"
#include "platform/gfx/detail/GraphicsContextInternals.h"

namespace gfx {

using detail::setSourceColor;

namespace {

    cairo_matrix_t toCairo(const AffineTransform& t)
    {
        return { t.a, t.b, t.c, t.d, t.tx, t.ty };
    }

    cairo_fill_rule_t toCairo(FillRule rule)
    {
        return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
    }

    cairo_filter_t toCairo(InterpolationQuality quality)
    {
        switch (quality) {
        case InterpolationQuality::None:
            return CAIRO_FILTER_NEAREST;
        case InterpolationQuality::Low:
            return CAIRO_FILTER_FAST;
        case InterpolationQuality::Medium:
        case InterpolationQuality::Default:
            return CAIRO_FILTER_GOOD;
        case InterpolationQuality::High:
            return CAIRO_FILTER_BEST;
        }
        return CAIRO_FILTER_GOOD;
    }

    // Fills the clip, keeping only the part of the plane on the side of the line through `through`
    // (perpendicular to `axis`) that `axis` points to.
    void clipToHalfPlane(cairo_t* cr, Point through, Point axis)
    {
        double length = std::hypot(axis.x, axis.y);
        if (length == 0)
            return;
        Point u { axis.x / length, axis.y / length };
        Point n { -u.y, u.x };
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        // Far enough to cover the clip from `through`, yet small enough for Cairo's fixed-point coordinates.
        double reach
            = std::hypot(x2 - x1, y2 - y1) + std::hypot(through.x - (x1 + x2) / 2, through.y - (y1 + y2) / 2) + 1;
        cairo_new_path(cr);
        cairo_move_to(cr, through.x + n.x * reach, through.y + n.y * reach);
        cairo_line_to(cr, through.x + n.x * reach + u.x * reach, through.y + n.y * reach + u.y * reach);
        cairo_line_to(cr, through.x - n.x * reach + u.x * reach, through.y - n.y * reach + u.y * reach);
        cairo_line_to(cr, through.x - n.x * reach, through.y - n.y * reach);
        cairo_close_path(cr);
        cairo_clip(cr);
    }

    // Cairo samples a picture in 16.16 fixed point: one shrunk past this many times (to a sliver of a pixel, as a view
    // growing from nothing starts) cannot be sampled, and drawing it fails the context for good.
    constexpr double kMostShrunk = 16384;

    bool samplable(const AffineTransform& storedToDevice)
    {
        auto deviceToStored = storedToDevice.inverted();
        return deviceToStored
            && std::max({ std::abs(deviceToStored->a), std::abs(deviceToStored->b), std::abs(deviceToStored->c),
                   std::abs(deviceToStored->d) })
            < kMostShrunk;
    }

} // namespace

GraphicsContext::GraphicsContext(cairo_t* cr)
    : m_cr(cairo_reference(cr))
{
    // The borrowed context goes back to its owner exactly as it came.
    cairo_save(m_cr);
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    m_baseTransform = { matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0 };
    cairo_set_line_width(m_cr, 1);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(m_cr, 10);
    cairo_set_dash(m_cr, nullptr, 0, 0);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    m_states.emplace_back();
}

GraphicsContext::~GraphicsContext()
{
    while (!m_layers.empty())
        endTransparencyLayer();
    while (m_states.size() > 1)
        restore();
    cairo_restore(m_cr);
    cairo_destroy(m_cr);
}

void GraphicsContext::save()
{
    cairo_save(m_cr);
    m_states.push_back(state());
}

void GraphicsContext::restore()
{
    size_t floor = m_layers.empty() ? 1 : m_layers.back()->stateDepth;
    // An unbalanced restore would pop state that belongs to the owner or to an open layer.
    if (m_states.size() <= floor)
        return;
    cairo_restore(m_cr);
    m_states.pop_back();
}

AffineTransform GraphicsContext::ctm() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    return { m.xx, m.yx, m.xy, m.yy, m.x0 + m_layerOffsetX, m.y0 + m_layerOffsetY };
}

void GraphicsContext::concatCTM(const AffineTransform& transform)
{
    cairo_matrix_t matrix = toCairo(transform);
    cairo_transform(m_cr, &matrix);
}

void GraphicsContext::translate(double tx, double ty)
{
    cairo_translate(m_cr, tx, ty);
}

void GraphicsContext::scale(double sx, double sy)
{
    cairo_scale(m_cr, sx, sy);
}

void GraphicsContext::rotate(double angle)
{
    cairo_rotate(m_cr, angle);
}

void GraphicsContext::setFillColor(Color color)
{
    state().fillColor = color;
}

void GraphicsContext::setStrokeColor(Color color)
{
    state().strokeColor = color;
}

void GraphicsContext::setStrokeStyle(const StrokeStyle& style)
{
    setLineWidth(style.lineWidth);
    setLineCap(style.cap);
    setLineJoin(style.join);
    setMiterLimit(style.miterLimit);
    setLineDash(style.dash, style.dashPhase);
}

StrokeStyle GraphicsContext::strokeStyle() const
{
    StrokeStyle style;
    style.lineWidth = cairo_get_line_width(m_cr);
    switch (cairo_get_line_cap(m_cr)) {
    case CAIRO_LINE_CAP_ROUND:
        style.cap = LineCap::Round;
        break;
    case CAIRO_LINE_CAP_SQUARE:
        style.cap = LineCap::Square;
        break;
    default:
        style.cap = LineCap::Butt;
    }
    switch (cairo_get_line_join(m_cr)) {
    case CAIRO_LINE_JOIN_ROUND:
        style.join = LineJoin::Round;
        break;
    case CAIRO_LINE_JOIN_BEVEL:
        style.join = LineJoin::Bevel;
        break;
    default:
        style.join = LineJoin::Miter;
    }
    style.miterLimit = cairo_get_miter_limit(m_cr);
    int count = cairo_get_dash_count(m_cr);
    style.dash.resize(count);
    if (count > 0)
        cairo_get_dash(m_cr, style.dash.data(), &style.dashPhase);
    return style;
}

void GraphicsContext::setLineWidth(double width)
{
    cairo_set_line_width(m_cr, std::max(0.0, width));
}

void GraphicsContext::setLineCap(LineCap cap)
{
    cairo_set_line_cap(m_cr,
        cap == LineCap::Round        ? CAIRO_LINE_CAP_ROUND
            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                     : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join)
{
    cairo_set_line_join(m_cr,
        join == LineJoin::Round       ? CAIRO_LINE_JOIN_ROUND
            : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                      : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setMiterLimit(double limit)
{
    cairo_set_miter_limit(m_cr, limit);
}

void GraphicsContext::setLineDash(std::vector<double> lengths, double phase)
{
    // Cairo puts the context in an error state for negative or all-zero dashes; treat them as solid.
    bool valid = !lengths.empty();
    double total = 0;
    for (double length : lengths) {
        if (!(length >= 0) || !std::isfinite(length))
            valid = false;
        total += length;
    }
    if (!valid || total <= 0) {
        cairo_set_dash(m_cr, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(m_cr, lengths.data(), int(lengths.size()), phase);
}

void GraphicsContext::setAlpha(double alpha)
{
    state().alpha = std::clamp(alpha, 0.0, 1.0);
}

void GraphicsContext::setBlendMode(BlendMode mode)
{
    state().blendMode = mode;
}

void GraphicsContext::setInterpolationQuality(InterpolationQuality quality)
{
    state().interpolationQuality = quality;
}

void GraphicsContext::setShadow(const Shadow& shadow)
{
    state().shadow = shadow;
}

void GraphicsContext::clearShadow()
{
    state().shadow = Shadow { {}, 0, Color::clear() };
}

bool GraphicsContext::hasShadow() const
{
    return state().shadow.color.alpha > 0;
}

double GraphicsContext::baseScale() const
{
    return std::sqrt(std::abs(m_baseTransform.determinant()));
}

double GraphicsContext::shadowMargin() const
{
    const Shadow& shadow = state().shadow;
    Size offset = m_baseTransform.applyToSize(shadow.offset);
    double sigma = std::max(0.0, shadow.blur) / 2 * baseScale();
    return std::hypot(offset.width, offset.height) + 3 * sigma + 2;
}

void GraphicsContext::fillPath(const Path& path, FillRule rule)
{
    Color color = state().fillColor;
    draw([&](cairo_t* cr, double alpha) {
        setSourceColor(cr, color, alpha);
        cairo_new_path(cr);
        path.addToCairo(cr);
        cairo_set_fill_rule(cr, toCairo(rule));
        if (detail::isUnboundedOperator(cairo_get_operator(cr))) {
            cairo_clip(cr);
            cairo_paint(cr);
        } else {
            cairo_fill(cr);
        }
    });
}

void GraphicsContext::strokePath(const Path& path)
{
    Color color = state().strokeColor;
    draw([&](cairo_t* cr, double alpha) {
        setSourceColor(cr, color, alpha);
        cairo_new_path(cr);
        path.addToCairo(cr);
        if (detail::isUnboundedOperator(cairo_get_operator(cr))) {
            // Cairo cannot clip to a stroke's outline; its bounding box keeps the effect near the line.
            double x1, y1, x2, y2;
            cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
            cairo_clip(cr);
            path.addToCairo(cr);
            cairo_stroke(cr);
            cairo_restore(cr);
        } else {
            cairo_stroke(cr);
        }
    });
}

void GraphicsContext::fillRect(Rect rect)
{
    fillPath(Path::rect(rect));
}

void GraphicsContext::strokeRect(Rect rect)
{
    strokePath(Path::rect(rect));
}

void GraphicsContext::fillEllipseIn(Rect rect)
{
    fillPath(Path::ellipseIn(rect));
}

void GraphicsContext::strokeEllipseIn(Rect rect)
{
    strokePath(Path::ellipseIn(rect));
}

void GraphicsContext::clearRect(Rect rect)
{
    if (rect.isNull())
        return;
    rect = rect.standardized();
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::clip(const Path& path, FillRule rule)
{
    cairo_new_path(m_cr);
    path.addToCairo(m_cr);
    cairo_set_fill_rule(m_cr, toCairo(rule));
    cairo_clip(m_cr);
}

void GraphicsContext::clipToRect(Rect rect)
{
    if (rect.isNull()) {
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
        return;
    }
    clip(Path::rect(rect));
}

Rect GraphicsContext::clipBoundingBox() const
{
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    if (x2 <= x1 || y2 <= y1)
        return Rect::null();
    return { x1, y1, x2 - x1, y2 - y1 };
}

void GraphicsContext::drawImage(const Image& image, Rect rect)
{
    if (rect.isEmpty())
        return;
    Size shown = image.size() * image.scale();
    AffineTransform storedToUser
        = orientationTransform(image.orientation(), image.pixelSize())
              .concatenating(AffineTransform::makeScale(rect.size.width / shown.width, rect.size.height / shown.height))
              .concatenating(AffineTransform::makeTranslation(rect.origin.x, rect.origin.y));
    drawSurface(image.heldSurface().get(), storedToUser, rect);
}

void GraphicsContext::drawSurface(cairo_surface_t* surface, const AffineTransform& storedToUser, Rect rect)
{
    // A failed bitmap as the source would fail this context for good; a picture shrunk past sampling covers nothing
    // of a pixel.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !samplable(storedToUser.concatenating(ctm())))
        return;
    InterpolationQuality quality = state().interpolationQuality;
    draw([&](cairo_t* cr, double alpha) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
        cairo_matrix_t matrix = toCairo(storedToUser);
        cairo_transform(cr, &matrix);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, toCairo(quality));
        // Padding keeps scaled edges solid instead of fading them into transparent surroundings.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    });
}

namespace {
    // A bitmap of `size` pixels over the thread's scratch pixels, for a picture resampled for one drawing: pictures
    // moving frame after frame are resampled afresh each frame, and fresh pixels each time cost more than the
    // resampling. Up to a few megabytes are held for the thread; past that the pixels are the bitmap's own. Finish it
    // before the next.
    cairo_surface_t* scratchBitmap(IntSize size)
    {
        constexpr int kHeldPixels = 2048 * 1024;
        struct Scratch {
            std::unique_ptr<uint32_t[]> pixels;
            int count { 0 };
        };
        thread_local Scratch scratch;
        int count = size.width * size.height;
        cairo_surface_t* surface;
        if (count > kHeldPixels) {
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        } else {
            if (count > scratch.count) {
                scratch.pixels.reset(new (std::nothrow) uint32_t[count]);
                scratch.count = scratch.pixels ? count : 0;
                if (!scratch.pixels)
                    return nullptr;
            }
            surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(scratch.pixels.get()),
                CAIRO_FORMAT_ARGB32, size.width, size.height, size.width * 4);
        }
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        return surface;
    }
}

bool GraphicsContext::resampledCopyAffordable(double copyPixels, IntSize picturePixels)
{
    // A copy costs memory while its picture lives.
    constexpr double kSmallCopyPixels = 512.0 * 512.0;
    return copyPixels <= std::max(double(picturePixels.width) * picturePixels.height, kSmallCopyPixels);
}

void GraphicsContext::drawImageResampledOnce(const Image& image, Rect rect, ResampledCopiesAllowed copies)
{
    if (rect.isEmpty())
        return;
    InterpolationQuality quality = state().interpolationQuality;
    AffineTransform deviceFromUser = ctm();
    auto userFromDevice = deviceFromUser.inverted();
    Size shown = image.size() * image.scale();
    AffineTransform storedToUser
        = orientationTransform(image.orientation(), image.pixelSize())
              .concatenating(AffineTransform::makeScale(rect.size.width / shown.width, rect.size.height / shown.height))
              .concatenating(AffineTransform::makeTranslation(rect.origin.x, rect.origin.y));
    AffineTransform storedToDevice = storedToUser.concatenating(deviceFromUser);
    Rect device = rect.applying(deviceFromUser);
    bool straight = storedToDevice.b == 0 && storedToDevice.c == 0;
    bool turned = storedToDevice.a == 0 && storedToDevice.d == 0;
    // Cheap filters, turned pictures and pictures landing pixel for pixel gain nothing from a copy.
    bool filtered = quality == InterpolationQuality::Default || quality == InterpolationQuality::Medium
        || quality == InterpolationQuality::High;
    auto unit = [](double value) { return std::abs(value) == 1; };
    bool pixelForPixel = ((straight && unit(storedToDevice.a) && unit(storedToDevice.d))
                             || (turned && unit(storedToDevice.b) && unit(storedToDevice.c)))
        && storedToDevice.tx == std::round(storedToDevice.tx) && storedToDevice.ty == std::round(storedToDevice.ty);
    // A picture a hair off whole pixels covers nothing of the pixels past them.
    constexpr double kHair = 1.0 / (1 << 20);
    double left = std::floor(device.minX() + kHair), top = std::floor(device.minY() + kHair);
    double width = std::ceil(device.maxX() - kHair) - left, height = std::ceil(device.maxY() - kHair) - top;
    // Resampled into a bitmap of its own first, a picture's pixels do not depend on where on the target it lands by
    // whole pixels: the filter's fixed-point sampling is worked out from the bitmap's origin rather than the
    // target's, so a frame repainting a strip, a kept copy and a fresh drawing of the whole window all give the same
    // pixels. Past this size, or casting a shadow (drawn in bands, it would be cut at their edges), drawn straight.
    constexpr double kMaxResampledPixels = 2048.0 * 2048.0;
    if (!filtered || !(straight || turned) || pixelForPixel || !userFromDevice || width * height > kMaxResampledPixels
        || state().shadow.color.alpha > 0) {
        drawImage(image, rect);
        return;
    }
    // The copy is drawn as drawImage would draw the picture into the device, shifted by whole pixels.
    AffineTransform copyFromUser = deviceFromUser.concatenating(AffineTransform::makeTranslation(-left, -top));
    IntSize pixels { int(width), int(height) };
    AffineTransform storedToCopy = storedToUser.concatenating(copyFromUser);
    // Resampled into a bitmap of its own first, whole (the filter's sampling is worked out from the bitmap's origin
    // and size), the same whether kept or made for one drawing. False when cairo could not sample the picture there:
    // one shrunk to a sliver has an inverse past what its fixed-point sampling holds, and the bitmap is left failed.
    auto resample = [&](cairo_surface_t* surface) {
        cairo_t* cr = cairo_create(surface);
        cairo_matrix_t matrix = toCairo(copyFromUser);
        cairo_set_matrix(cr, &matrix);
        matrix = toCairo(storedToUser);
        cairo_transform(cr, &matrix);
        cairo_set_source_surface(cr, image.heldSurface().get(), 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, toCairo(quality));
        // Unclipped: the picture's edges are cut when the copy is drawn, as drawImage cuts them. Every pixel is
        // written, so what the bitmap held before does not matter.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
            return false;
        cairo_surface_mark_dirty(surface);
        return true;
    };
    // Drawn pixel for pixel, with the picture's edges cut as drawImage cuts them: the nearest pixel is the very one,
    // and no filter runs.
    auto drawPixelForPixel = [&](const std::function<void()>& drawing) {
        GraphicsStateSaver saver(*this);
        clipToRect(rect);
        concatCTM(*userFromDevice);
        setInterpolationQuality(InterpolationQuality::None);
        drawing();
    };
    if (resampledCopyAffordable(width * height, image.pixelSize())) {
        // Where it lands, a hair taken as none: positions worked out in floating point fall a hair apart, and a copy
        // made at one place then serves another the same fraction of a pixel in.
        auto snapped = [](double value) { return std::round(value / kHair) * kHair; };
        ResampledPlacement placement { { snapped(storedToCopy.a), snapped(storedToCopy.b), snapped(storedToCopy.c),
                                           snapped(storedToCopy.d), snapped(storedToCopy.tx),
                                           snapped(storedToCopy.ty) },
            pixels, int(quality), copyFromUser, storedToUser };
        // A picture shown much smaller than it is stored (a photo) costs far more to resample than its copy costs to
        // make and copy: made at once, it is resampled once rather than also straight the first time. Drawn once,
        // the picture takes only a copy resampled exactly as it would be (the same sticker drawn many times into one
        // picture), made the second time it is asked for.
        constexpr double kShrunkFar = 4;
        double storedPixels = double(image.pixelWidth()) * image.pixelHeight();
        bool exactly = copies == ResampledCopiesAllowed::No;
        auto when = !exactly && storedPixels >= kShrunkFar * width * height ? ResampledWhen::FirstTime
                                                                            : ResampledWhen::SecondTime;
        auto match = exactly ? ResampledMatch::Exactly : ResampledMatch::WithinHair;
        Ref<Image> copy = image.resampledCopy(placement, when, match, [&]() -> Ref<Image> {
            // Kept long, so not from the pool of short-lived bitmaps.
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(surface);
                return nullptr;
            }
            if (!resample(surface)) {
                cairo_surface_destroy(surface);
                return nullptr;
            }
            return Image::adoptSurface(surface);
        });
        if (copy) {
            drawPixelForPixel([&] { drawKeptCopy(*copy, { left, top, width, height }); });
            return;
        }
    }
    // Not kept (yet): resampled the same way for this drawing alone, into the thread's scratch bitmap.
    cairo_surface_t* scratch = scratchBitmap(pixels);
    if (scratch && !resample(scratch)) {
        cairo_surface_destroy(scratch);
        scratch = nullptr;
    }
    if (!scratch) {
        drawImage(image, rect);
        return;
    }
    // Drawn whole with its alpha: where it is opaque that copies the very pixels a kept copy's opaque rows copy.
    drawPixelForPixel([&] {
        drawSurface(scratch, AffineTransform::makeTranslation(left, top), { left, top, width, height });
    });
    // Let go of anything still reading it before the scratch is written again.
    cairo_surface_finish(scratch);
    cairo_surface_destroy(scratch);
}

void GraphicsContext::drawKeptCopy(const Image& copy, Rect copyRect)
{
    auto rows = copy.opaqueRows();
    if (!rows) {
        drawImage(copy, copyRect);
        return;
    }
    // Rows of whole device pixels each: what each draws, a pixel at a time, is what the whole picture draws there.
    auto drawRows = [&](int first, int last, cairo_surface_t* surface) {
        if (last <= first)
            return;
        GraphicsStateSaver rowsSaver(*this);
        clipToRect({ copyRect.minX(), copyRect.minY() + first, copyRect.width(), double(last - first) });
        drawSurface(surface, AffineTransform::makeTranslation(copyRect.minX(), copyRect.minY()), copyRect);
    };
    auto held = copy.heldSurface();
    cairo_surface_flush(held.get());
    drawRows(0, rows->first, held.get());
    drawRows(rows->second, copy.pixelHeight(), held.get());
    // Read as having no alpha, the opaque rows are copied where nothing else applies (a photo under a sticker)
    // rather than blended, to the same pixels.
    cairo_surface_t* opaque = cairo_image_surface_create_for_data(cairo_image_surface_get_data(held.get()),
        CAIRO_FORMAT_RGB24, copy.pixelWidth(), copy.pixelHeight(), cairo_image_surface_get_stride(held.get()));
    drawRows(rows->first, rows->second, opaque);
    cairo_surface_destroy(opaque);
}

void GraphicsContext::drawImage(const Image& image, Rect rect, BlendMode mode, double alpha)
{
    GraphicsStateSaver saver(*this);
    setBlendMode(mode);
    setAlpha(state().alpha * alpha);
    drawImage(image, rect);
}

void GraphicsContext::drawImage(const Image& image, Point point)
{
    drawImage(image, Rect(point, image.size()));
}

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, GradientExtend extend)
{
    draw([&](cairo_t* cr, double alpha) {
        cairo_save(cr);
        bool before = unsigned(extend) & unsigned(GradientExtend::BeforeStart);
        bool after = unsigned(extend) & unsigned(GradientExtend::AfterEnd);
        cairo_pattern_t* pattern = gradient.makeLinearPattern(start, end);
        cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        if (before && !after)
            clipToHalfPlane(cr, end, start - end);
        else if (after && !before)
            clipToHalfPlane(cr, start, end - start);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    });
}

void GraphicsContext::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius,
    Point endCenter, double endRadius, GradientExtend extend)
{
    draw([&](cairo_t* cr, double alpha) {
        cairo_save(cr);
        bool before = unsigned(extend) & unsigned(GradientExtend::BeforeStart);
        bool after = unsigned(extend) & unsigned(GradientExtend::AfterEnd);
        cairo_pattern_t* pattern = gradient.makeRadialPattern(startCenter, startRadius, endCenter, endRadius);
        cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        if (before && !after) {
            // Padding also fills outside the end circle; keep only its inside.
            cairo_new_path(cr);
            cairo_arc(cr, endCenter.x, endCenter.y, std::abs(endRadius), 0, 2 * M_PI);
            cairo_clip(cr);
        } else if (after && !before && startRadius > 0) {
            // Padding also fills the start circle; cut it out.
            double x1, y1, x2, y2;
            cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
            cairo_new_path(cr);
            cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
            cairo_new_sub_path(cr);
            cairo_arc(cr, startCenter.x, startCenter.y, startRadius, 0, 2 * M_PI);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
        }
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    });
}

void GraphicsContext::drawCustom(const std::function<void(cairo_t*)>& drawing)
{
    draw([&](cairo_t* cr, double alpha) {
        if (alpha == 1 && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER) {
            cairo_save(cr);
            drawing(cr);
            cairo_restore(cr);
            return;
        }
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        drawing(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    });
}

} // namespace gfx
