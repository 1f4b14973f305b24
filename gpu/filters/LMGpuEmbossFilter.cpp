/*
 * Turns one intensity into a convolution matrix for the base filter.
 */
#include "gpu/filters/LMGpuEmbossFilter.h"

LMGpuEmbossFilter::LMGpuEmbossFilter(float intensity)
    : LMGpuConvolution3x3Filter(embossMatrix(intensity))
    , m_intensity(intensity)
{
}

void LMGpuEmbossFilter::setIntensity(float intensity)
{
    m_intensity = intensity;
    // The base holds its own matrix, so storing the intensity alone would not change the picture.
    setConvolution(embossMatrix(intensity));
}

gpu::Float3x3 LMGpuEmbossFilter::embossMatrix(float i)
{
    // For i = 1 the columns are (-2, -1, 0), (-1, 1, 1), (0, 1, 2); the entries sum to 1 whatever
    // i is.
    return { { { -2 * i, -i, 0 }, { -i, 1, i }, { 0, i, 2 * i } } };
}
