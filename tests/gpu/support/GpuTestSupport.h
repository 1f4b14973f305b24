#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuTexture.h"
#include "platform/metal/CaptureManager.h"
#include "platform/metal/Texture.h"

namespace gpu::testing {

// An RGBA8 texture of one colour, readable and writable.
Ref<metal::Texture> makeTexture(std::size_t width, std::size_t height, metal::Texture::Texel fill = { 0, 0, 0, 255 });

// Registers, once, the test kernels below in the app's shader library:
// "chainTestAddKernel": output = texture 1 with buffer 0 (a float, 0..1) added to red;
// "chainTestSumKernel": output red = red of texture 1 + red of texture 2, the rest from texture 1.
void installTestKernels();

// A filter bound to a test kernel; `value` goes to buffer 0 of the add kernel.
class TestFilter final : public LMGpuBaseFilter {
public:
    explicit TestFilter(std::string kernelName = "chainTestAddKernel", float value = 0);

    float value { 0 };
    int parameterUpdates { 0 };

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;
};

// Filters that leave out the hook their kind needs: a pass stops the program.
class FilterWithoutParameters final : public LMGpuBaseFilter {
public:
    FilterWithoutParameters()
        : LMGpuBaseFilter((installTestKernels(), "chainTestAddKernel"), false, false)
    {
    }
};

class FilterWithoutImageKernel final : public LMGpuBaseFilter {
public:
    FilterWithoutImageKernel()
        : LMGpuBaseFilter({}, true, false)
    {
    }
};

// A consumer that records what reaches it.
class RecordingConsumer final : public LMGpuImageConsumer {
public:
    struct Delivery {
        std::unique_ptr<LMGpuTexture> texture;
        const LMGpuImageSource* sender { nullptr };
    };

    std::vector<const LMGpuImageSource*> addedSources;
    std::vector<const LMGpuImageSource*> removedSources;
    std::vector<Delivery> deliveries;

    void addSource(const Ref<LMGpuImageSource>& source) override { addedSources.push_back(source.get()); }
    void removeSource(const LMGpuImageSource& source) override { removedSources.push_back(&source); }
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override
    {
        deliveries.push_back({ texture.clone(), &source });
    }

    const LMGpuTexture& last() const { return *deliveries.back().texture; }
};

// Records the dispatches committed while it lives, and resets the device's fault switches at both ends.
class ScopedCapture {
public:
    ScopedCapture();
    ~ScopedCapture();
    std::vector<metal::DispatchRecord> finish();

private:
    bool m_finished { false };
};

// Red of the texel at (x, y).
std::uint8_t redAt(const metal::Texture&, std::size_t x = 0, std::size_t y = 0);

} // namespace gpu::testing
