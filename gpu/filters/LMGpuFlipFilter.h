#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Mirrors a picture across its vertical axis (horizontal) and/or its horizontal axis (vertical); both off copies it.
// Kernel "flipKernel".
class LMGpuFlipFilter final : public LMGpuBaseFilter {
public:
    LMGpuFlipFilter(bool horizontal, bool vertical);

    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool vertical() const { return m_vertical; }
    void setVertical(bool vertical) { m_vertical = vertical; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    bool m_horizontal;
    bool m_vertical;
};
