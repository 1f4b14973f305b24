/*
 * Sets up the colour matrix filter with a constant sepia matrix.
 */
#include "gpu/filters/LMGpuSepiaToneFilter.h"

LMGpuSepiaToneFilter::LMGpuSepiaToneFilter(float intensity)
    : LMGpuColorMatrixFilter(sepiaMatrix(), intensity)
{
}

const gpu::Float4x4& LMGpuSepiaToneFilter::sepiaMatrix()
{
    // The first three columns are the second one times 1.2, 1 and 0.8, as in 0.2990 x 1.2 =
    // 0.3588.
    static const gpu::Float4x4 matrix { { { 0.3588f, 0.7044f, 0.1368f, 0 }, { 0.2990f, 0.5870f, 0.1140f, 0 },
        { 0.2392f, 0.4696f, 0.0912f, 0 }, { 0, 0, 0, 1 } } };
    return matrix;
}
