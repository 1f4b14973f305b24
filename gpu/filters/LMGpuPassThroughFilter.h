#pragma once

#include "gpu/LMGpuBaseFilter.h"

// With createTexture, copies its input into its own output texture (kernel "passThroughKernel"); without,
// hands every received texture on untouched, with no GPU work and no completion handlers.
class LMGpuPassThroughFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuPassThroughFilter(bool createTexture);

    bool createTexture() const { return m_createTexture; }
    void setCreateTexture(bool createTexture) { m_createTexture = createTexture; }

    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override;
    void updateParameters(metal::ComputeCommandEncoder&) override { }

private:
    bool m_createTexture { false };
};
