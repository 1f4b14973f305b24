/*
 * Applies an affine transform through "transformKernel", keeping matrix and anchor point as floats
 * ready to be bound. An arriving texture either skips the kernel, when the transform is the
 * identity, or takes the base class's path.
 */
#include "gpu/filters/LMGpuTransformFilter.h"

#include "gpu/detail/SizeRules.h"
#include "platform/gfx/Rect.h"
#include "platform/metal/ComputeCommandEncoder.h"

LMGpuTransformFilter::LMGpuTransformFilter(gfx::AffineTransform transform, gfx::Point anchorPoint, bool fitSize)
    : LMGpuBaseFilter("transformKernel", false, false)
    , m_fitSize(fitSize)
{
    setTransform(transform);
    setAnchorPoint(anchorPoint);
}

gfx::AffineTransform LMGpuTransformFilter::transform() const
{
    return { _matrix[0], _matrix[1], _matrix[2], _matrix[3], _matrix[4], _matrix[5] };
}

void LMGpuTransformFilter::setTransform(gfx::AffineTransform transform)
{
    // The order a, b, c, d, tx, ty is shared with transform(), which unpacks by index, and with
    // the kernel.
    _matrix = { float(transform.a), float(transform.b), float(transform.c), float(transform.d), float(transform.tx),
        float(transform.ty) };
}

void LMGpuTransformFilter::setAnchorPoint(gfx::Point anchorPoint)
{
    _anchorPoint = { float(anchorPoint.x), float(anchorPoint.y) };
}

void LMGpuTransformFilter::newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source)
{
    // With the identity the input goes on as it is, so the anchor point and fitSize have no
    // effect.
    if (transform().isIdentity()) {
        forwardTexture(texture);
        return;
    }
    LMGpuBaseFilter::newTextureAvailable(texture, source);
}

LMGpuBaseFilter::Size LMGpuTransformFilter::outputTextureSize(std::int64_t width, std::int64_t height) const
{
    if (!m_fitSize)
        return { width, height };
    // A scale by 2 turns 100 x 50 into 200 x 100, while tx and ty only move the box; standardizing
    // keeps the sides from being negative.
    auto bounds = gfx::Rect(0, 0, double(width), double(height)).applying(transform()).standardized();
    return { gpu::detail::truncated(bounds.width()), gpu::detail::truncated(bounds.height()) };
}

void LMGpuTransformFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(_matrix.data(), sizeof(_matrix), 0);
    encoder.setBytes(_anchorPoint.data(), sizeof(_anchorPoint), 1);
}
