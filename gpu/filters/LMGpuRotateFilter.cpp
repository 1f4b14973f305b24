/*
 * Takes the angle in degrees, keeps it in radians for both the kernel and the size calculation,
 * and converts it back on reading.
 */
#include "gpu/filters/LMGpuRotateFilter.h"

#include <cmath>

#include "gpu/detail/SizeRules.h"

LMGpuRotateFilter::LMGpuRotateFilter(float angleInDegrees, bool fitSize)
    : LMGpuBaseFilter("rotateKernel", false, false)
    , m_fitSize(fitSize)
{
    // Goes through the setter so that the member holds radians from the start.
    setAngle(angleInDegrees);
}

float LMGpuRotateFilter::angle() const
{
    return _angle / gpu::detail::kDegreesPi * 180.0f;
}

void LMGpuRotateFilter::setAngle(float degrees)
{
    _angle = degrees * gpu::detail::kDegreesPi / 180.0f;
}

LMGpuBaseFilter::Size LMGpuRotateFilter::outputTextureSize(std::int64_t width, std::int64_t height) const
{
    if (!m_fitSize)
        return { width, height };
    float sine = std::sin(_angle);
    float cosine = std::cos(_angle);
    float w = float(width);
    float h = float(height);
    // The absolute values let both sides add up whatever the signs of sine and cosine: 200 x 100
    // turned by 90 degrees becomes about 100 x 200.
    return { gpu::detail::truncated(std::fabs(sine * h) + std::fabs(cosine * w)),
        gpu::detail::truncated(std::fabs(sine * w) + std::fabs(cosine * h)) };
}

void LMGpuRotateFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, _angle);
}
