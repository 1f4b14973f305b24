#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuColor.h"

// Maps input levels (minimum, middle gamma, maximum) onto output levels per channel. Kernel "levelsKernel".
class LMGpuLevelsFilter final : public LMGpuBaseFilter {
public:
    LMGpuLevelsFilter(
        LMGpuColor minimum, LMGpuColor middle, LMGpuColor maximum, LMGpuColor minOutput, LMGpuColor maxOutput);

    const LMGpuColor& minimum() const { return m_minimum; }
    void setMinimum(const LMGpuColor& minimum) { m_minimum = minimum; }
    const LMGpuColor& middle() const { return m_middle; }
    void setMiddle(const LMGpuColor& middle) { m_middle = middle; }
    const LMGpuColor& maximum() const { return m_maximum; }
    void setMaximum(const LMGpuColor& maximum) { m_maximum = maximum; }
    const LMGpuColor& minOutput() const { return m_minOutput; }
    void setMinOutput(const LMGpuColor& minOutput) { m_minOutput = minOutput; }
    const LMGpuColor& maxOutput() const { return m_maxOutput; }
    void setMaxOutput(const LMGpuColor& maxOutput) { m_maxOutput = maxOutput; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuColor m_minimum;
    LMGpuColor m_middle;
    LMGpuColor m_maximum;
    LMGpuColor m_minOutput;
    LMGpuColor m_maxOutput;
};
