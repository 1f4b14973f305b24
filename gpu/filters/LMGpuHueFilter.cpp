#include "gpu/filters/LMGpuHueFilter.h"

#include <cmath>

#include "gpu/detail/SizeRules.h"

LMGpuHueFilter::LMGpuHueFilter(float hue)
    : LMGpuBaseFilter("hueKernel", false, false)
{
    setHue(hue);
}

void LMGpuHueFilter::setHue(float hue)
{
    m_hue = hue;
    // Remainder first, then multiply, then divide, all in single precision: the kernel sees exactly these
    // radians for every whole-degree slider value.
    _hue = std::fmod(hue, 360.0f) * gpu::detail::kDegreesPi / 180.0f;
}

void LMGpuHueFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, _hue);
}
