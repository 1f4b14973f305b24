#pragma once

#include <cstdint>

#include "platform/metal/KernelInfo.h"
#include "platform/metal/Parallel.h"

namespace metal {

// Rows of one threadgroup: dispatches run in bands of whole 16-row threadgroups.
constexpr uint32_t kThreadgroupSide = 16;

// Runs `function` over columns [0, width) and rows [0, height) of the output, in bands of whole threadgroup
// rows. The result does not depend on how the bands are split.
void runKernel(
    KernelFunction, const KernelArgs&, uint32_t width, uint32_t height, Threading threading = Threading::Parallel);

} // namespace metal
