/*
 * Keeps temperature and tint as given, beside the scaled offsets that the setters derive and the
 * kernel receives.
 */
#include "gpu/filters/LMGpuWhiteBalanceFilter.h"

LMGpuWhiteBalanceFilter::LMGpuWhiteBalanceFilter(float temperature, float tint)
    : LMGpuBaseFilter("whiteBalanceKernel", false, false)
{
    setTemperature(temperature);
    setTint(tint);
}

// 4000 gives -0.4 but 6000 only 0.06; the two slopes meet at 0 for 5000.
void LMGpuWhiteBalanceFilter::setTemperature(float temperature)
{
    m_temperature = temperature;
    // Warmer than neutral changes the picture far less per kelvin than cooler.
    _temperature = temperature < 5000 ? (temperature - 5000) * 0.0004f : (temperature - 5000) * 0.00006f;
}

// A tint of 50 becomes 0.5; nothing is clamped.
void LMGpuWhiteBalanceFilter::setTint(float tint)
{
    m_tint = tint;
    _tint = tint / 100.0f;
}

void LMGpuWhiteBalanceFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, _temperature, _tint);
}
