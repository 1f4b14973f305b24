#pragma once

#include "gpu/LMGpuBaseFilter.h"

// The combining step of the beauty group: texture 1 the smoothed picture, texture 2 the edges, texture 3 the group
// input. Kernel "beautyCombinationKernel".
class _LMGpuBeautyCombinationFilter final : public LMGpuBaseFilter {
public:
    explicit _LMGpuBeautyCombinationFilter(float smoothDegree);

    float smoothDegree() const { return m_smoothDegree; }
    void setSmoothDegree(float smoothDegree) { m_smoothDegree = smoothDegree; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_smoothDegree;
};
