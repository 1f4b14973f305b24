#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Maps every colour through a lookup-table texture, bound at texture index 2, mixed with the original by
// intensity (kernel "lookupKernel"); intensity 0 leaves the picture unchanged.
class LMGpuLookupFilter final : public LMGpuBaseFilter {
public:
    LMGpuLookupFilter(Ref<metal::Texture> lookupTable, float intensity);

    const Ref<metal::Texture>& lookupTable() const { return m_lookupTable; }
    void setLookupTable(Ref<metal::Texture> lookupTable) { m_lookupTable = std::move(lookupTable); }
    float intensity() const { return m_intensity; }
    void setIntensity(float intensity) { m_intensity = intensity; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    Ref<metal::Texture> m_lookupTable;
    float m_intensity { 0 };
};
