#pragma once

#include "gpu/filters/LMGpuColorMatrixFilter.h"

// The colour matrix filter made with the sepia matrix; intensity mixes it with the original.
class LMGpuSepiaToneFilter final : public LMGpuColorMatrixFilter {
public:
    explicit LMGpuSepiaToneFilter(float intensity);

    // Columns (0.3588, 0.7044, 0.1368, 0), (0.2990, 0.5870, 0.1140, 0), (0.2392, 0.4696, 0.0912, 0), (0, 0, 0, 1).
    static const gpu::Float4x4& sepiaMatrix();
};
