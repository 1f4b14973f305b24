#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Turns a picture by an angle about its centre (kernel "rotateKernel", which takes the angle in radians).
// With fitSize the output is the bounding box of the turned picture, else the input's size.
class LMGpuRotateFilter final : public LMGpuBaseFilter {
public:
    LMGpuRotateFilter(float angleInDegrees, bool fitSize);

    // Degrees, converted to and from the radians the kernel receives.
    float angle() const;
    void setAngle(float degrees);
    bool fitSize() const { return m_fitSize; }
    void setFitSize(bool fitSize) { m_fitSize = fitSize; }

    Size outputTextureSize(std::int64_t width, std::int64_t height) const override;
    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float _angle { 0 };
    bool m_fitSize { false };
};
