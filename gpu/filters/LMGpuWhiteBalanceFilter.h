#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Warms or cools a picture by a colour temperature in kelvin and shifts its tint (kernel
// "whiteBalanceKernel", which receives both as offsets from neutral); 5000 and 0 leave it unchanged.
class LMGpuWhiteBalanceFilter final : public LMGpuBaseFilter {
public:
    LMGpuWhiteBalanceFilter(float temperature, float tint);

    float temperature() const { return m_temperature; }
    void setTemperature(float temperature);
    float tint() const { return m_tint; }
    void setTint(float tint);

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_temperature { 5000 };
    float _temperature { 0 };
    float m_tint { 0 };
    float _tint { 0 };
};
