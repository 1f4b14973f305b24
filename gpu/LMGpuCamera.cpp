#include "gpu/LMGpuCamera.h"

base::Expected<Ref<LMGpuCamera>> LMGpuCamera::create(const std::string&, gpu::CaptureDevicePosition position, bool)
{
    const char* where = position == gpu::CaptureDevicePosition::Front ? "front"
        : position == gpu::CaptureDevicePosition::Back                ? "back"
                                                                      : "unspecified";
    return base::makeError(
        base::ErrorCode::NotFound, std::string("no camera at the ") + where + " position", "LMGpuCamera");
}
