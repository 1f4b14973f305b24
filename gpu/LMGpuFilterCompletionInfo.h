#pragma once

#include <functional>
#include <optional>
#include <string>

#include "gpu/Forward.h"
#include "gpu/MediaTime.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"

// What a filter's completion handler receives once the GPU has finished a pass: the output texture or the
// command buffer's failure, with the times and camera flags the pass's output carried.
struct LMGpuFilterCompletionInfo {
    base::Expected<Ref<metal::Texture>> result;
    std::optional<gpu::MediaTime> sampleTime;
    std::optional<gpu::CaptureDevicePosition> cameraPosition;
    bool isCameraPhoto { false };
};

using LMGpuFilterCompletion = std::function<void(const LMGpuFilterCompletionInfo&)>;

// A registered completion handler and the key that removes it.
struct _LMGpuFilterCompletionItem {
    std::string key;
    LMGpuFilterCompletion completion;
};
