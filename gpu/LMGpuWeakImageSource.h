#pragma once

#include <optional>

#include "gpu/Forward.h"
#include "gpu/MediaTime.h"
#include "platform/base/Ref.h"

// One input slot of a filter: the attached source, kept weakly, and what it delivered since the last pass.
struct LMGpuWeakImageSource {
    WeakRef<LMGpuImageSource> source;
    Ref<metal::Texture> texture;
    std::optional<gpu::MediaTime> sampleTime;
    std::optional<gpu::CaptureDevicePosition> cameraPosition;
    bool isCameraPhoto { false };
};
