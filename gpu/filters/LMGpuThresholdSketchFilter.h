/*
 * Keeps the edge strength and the threshold in the parameter base class, reached by index.
 */
#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Pencil sketch whose edges are cut at threshold. Kernel "thresholdSketchKernel".
class LMGpuThresholdSketchFilter final : public LMGpuParameterFilter<float, float> {
public:
    LMGpuThresholdSketchFilter(float edgeStrength, float threshold)
        : LMGpuParameterFilter("thresholdSketchKernel", edgeStrength, threshold)
    {
    }

    // Index 0 is the edge strength and 1 the threshold, as in the constructor; with two floats, a
    // mix-up would still compile.
    float edgeStrength() const { return parameter<0>(); }
    void setEdgeStrength(float edgeStrength) { setParameter<0>(edgeStrength); }
    float threshold() const { return parameter<1>(); }
    void setThreshold(float threshold) { setParameter<1>(threshold); }
};
