#pragma once

#include <array>

#include "gpu/LMGpuBaseFilter.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Point.h"

// Applies an affine transform about an anchor point (kernel "transformKernel"). With fitSize the output is
// the bounding box of the transformed picture, else the input's size. The identity transform costs no pass:
// the received texture goes on unchanged.
class LMGpuTransformFilter final : public LMGpuBaseFilter {
public:
    LMGpuTransformFilter(gfx::AffineTransform transform, gfx::Point anchorPoint, bool fitSize);

    // Kept in single precision, as the kernel receives them.
    gfx::AffineTransform transform() const;
    void setTransform(gfx::AffineTransform transform);
    gfx::Point anchorPoint() const { return { _anchorPoint[0], _anchorPoint[1] }; }
    void setAnchorPoint(gfx::Point anchorPoint);
    bool fitSize() const { return m_fitSize; }
    void setFitSize(bool fitSize) { m_fitSize = fitSize; }

    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override;
    Size outputTextureSize(std::int64_t width, std::int64_t height) const override;
    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    // a, b, c, d, tx, ty: the columns (a, b), (c, d), (tx, ty).
    std::array<float, 6> _matrix {};
    std::array<float, 2> _anchorPoint {};
    bool m_fitSize { false };
};
