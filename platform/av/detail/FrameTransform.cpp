/*
 * Works out how large a frame appears under a track's transform and draws it that way. Both
 * functions use only the linear part of the matrix and take the bounding box of the transformed
 * frame, so the size reported by displaySize is the size renderTransformed starts from before
 * fitting. The frame is redrawn only when its orientation or size really changes.
 */
#include "platform/av/detail/FrameTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"

namespace av::detail {

namespace {

    gfx::AffineTransform linearPart(const gfx::AffineTransform& transform)
    {
        return { transform.a, transform.b, transform.c, transform.d, 0, 0 };
    }

} // namespace

gfx::IntSize displaySize(gfx::IntSize naturalSize, const gfx::AffineTransform& transform)
{
    // A quarter turn (0, 1, -1, 0) puts a 1920x1080 frame at x from -1080 to 0 and y from 0 to
    // 1920, so it shows as 1080x1920.
    gfx::Rect box = gfx::Rect(0, 0, naturalSize.width, naturalSize.height).applying(linearPart(transform));
    return { static_cast<int>(std::lround(box.width())), static_cast<int>(std::lround(box.height())) };
}

base::Expected<Ref<gfx::Image>> renderTransformed(
    const Ref<gfx::Image>& frame, const gfx::AffineTransform& transform, gfx::IntSize fitWithin)
{
    gfx::IntSize natural = frame->pixelSize();
    // The translation in a file is only where the picture lands; placing the bounding box at the origin is
    // what showing it means, and it survives matrices with a wrong or missing translation.
    gfx::AffineTransform linear = linearPart(transform);
    gfx::Rect box = gfx::Rect(0, 0, natural.width, natural.height).applying(linear);
    gfx::IntSize shown = displaySize(natural, transform);
    // Also guards the divisions by the shown size below.
    if (shown.isEmpty())
        return base::makeError(base::ErrorCode::InvalidArgument, "the track transform collapses the picture");
    double scale = 1;
    // The 1.0 keeps small pictures from being enlarged. For 1080x1920 within 640x640 the smaller
    // ratio, 1/3, wins and gives 360x640.
    if (!fitWithin.isEmpty())
        scale = std::min({ 1.0, double(fitWithin.width) / shown.width, double(fitWithin.height) / shown.height });
    // Very thin pictures could round to zero: 4000x1 within 100x100 has a height of 0.025, which
    // is raised to 1.
    gfx::IntSize output { std::max(1, static_cast<int>(std::lround(shown.width * scale))),
        std::max(1, static_cast<int>(std::lround(shown.height * scale))) };
    if (linear.isIdentity() && output == natural)
        return frame;

    ASSIGN_OR_RETURN(auto bitmap, gfx::BitmapContext::createWithPixels(output, gfx::Opaque::Yes));
    gfx::GraphicsContext& context = bitmap->context();
    context.setInterpolationQuality(gfx::InterpolationQuality::High);
    // These calls act on the drawn points in reverse: the matrix turns the frame, the translation
    // brings its box to the origin, and the scale fits it to the output. Each axis has its own
    // factor, so rounding the output size leaves no uncovered edge.
    context.scale(double(output.width) / shown.width, double(output.height) / shown.height);
    context.translate(-box.minX(), -box.minY());
    context.concatCTM(linear);
    context.drawImage(*frame, gfx::Rect(0, 0, natural.width, natural.height));
    return bitmap->makeImage();
}

} // namespace av::detail
