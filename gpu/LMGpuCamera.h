#pragma once

#include <string>

#include "gpu/Forward.h"
#include "gpu/MediaTime.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"

// The live-camera texture source. Set-up yields a camera only when the device has a built-in camera at
// the requested position; this build has no capture devices, so set-up always reports that none is there.
class LMGpuCamera final {
public:
    // NotFound: no camera at the requested position.
    static base::Expected<Ref<LMGpuCamera>> create(
        const std::string& sessionPreset, gpu::CaptureDevicePosition position, bool multitpleSessions);

    LMGpuCamera() = delete;
};
