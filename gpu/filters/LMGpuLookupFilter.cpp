/*
 * Feeds lookupKernel a table texture and a strength.
 */
#include "gpu/filters/LMGpuLookupFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuLookupFilter::LMGpuLookupFilter(Ref<metal::Texture> lookupTable, float intensity)
    : LMGpuBaseFilter("lookupKernel", false, false)
    , m_lookupTable(std::move(lookupTable))
    , m_intensity(intensity)
{
}

void LMGpuLookupFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Textures and byte arguments are numbered separately, so the table's index 2 and the
    // intensity's index 0 are independent.
    encoder.setTexture(m_lookupTable, 2);
    encoder.setBytes(&m_intensity, sizeof(m_intensity), 0);
}
