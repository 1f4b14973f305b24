#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gpu/LMGpuBaseFilter.h"
#include "platform/metal/CaptureManager.h"

namespace gpu::testing {

struct FilterRun {
    std::vector<metal::DispatchRecord> records;
    std::optional<std::string> commandBufferFailure;
};

// Attaches one still-image source per input texture, in order, sends them and records the dispatches and
// the first failure a completion handler saw. The sources are detached again afterwards.
FilterRun runOnce(LMGpuBaseFilter&, const std::vector<Ref<metal::Texture>>& inputs);

// The float at byte offset `offset` of a recorded buffer.
float floatAt(const std::vector<std::uint8_t>& bytes, std::size_t offset = 0);

} // namespace gpu::testing
