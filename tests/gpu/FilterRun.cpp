/*
 * Runs a filter once on temporary still-image sources, one per input, and returns the captured
 * dispatches with the first error text.
 */
#include "tests/gpu/FilterRun.h"

#include <cstring>

#include "gpu/LMGpuStaticImageSource.h"
#include "tests/gpu/support/GpuTestSupport.h"

namespace gpu::testing {

FilterRun runOnce(LMGpuBaseFilter& filter, const std::vector<Ref<metal::Texture>>& inputs)
{
    FilterRun run;
    // shared_from_this needs the filter to be owned by a shared pointer already.
    auto self = std::static_pointer_cast<LMGpuBaseFilter>(filter.shared_from_this());
    auto key = filter.addCompletedHandler([&run](const LMGpuFilterCompletionInfo& info) {
        if (!info.result.hasValue() && !run.commandBufferFailure)
            run.commandBufferFailure = info.result.error().toString();
    });
    std::vector<Ref<LMGpuStaticImageSource>> sources;
    // Attaches all sources before sending, so a two-input filter waits for both.
    for (auto& input : inputs) {
        sources.push_back(LMGpuStaticImageSource::create(input));
        sources.back()->addConsumer(self);
    }
    ScopedCapture capture;
    for (auto& source : sources)
        source->transmitTexture();
    run.records = capture.finish();
    for (auto& source : sources)
        source->removeAllConsumers();
    // The handler captures the local run by reference, so it must not outlive this call.
    filter.removeCompletedHandler(key);
    return run;
}

// Returns 0 when fewer than four bytes remain at offset.
float floatAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    float value = 0;
    if (offset + sizeof(value) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

} // namespace gpu::testing
