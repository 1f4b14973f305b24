#pragma once

#include "gpu/filters/LMGpuConvolution3x3Filter.h"

// The convolution filter with an emboss matrix of strength intensity; 0 gives the identity matrix.
class LMGpuEmbossFilter final : public LMGpuConvolution3x3Filter {
public:
    explicit LMGpuEmbossFilter(float intensity);

    float intensity() const { return m_intensity; }
    // Rebuilds the matrix: columns (-2i, -i, 0), (-i, 1, i), (0, i, 2i).
    void setIntensity(float intensity);

    static gpu::Float3x3 embossMatrix(float intensity);

private:
    float m_intensity { 0 };
};
