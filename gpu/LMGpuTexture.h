#pragma once

#include <memory>
#include <optional>

#include "gpu/Forward.h"
#include "gpu/MediaTime.h"
#include "platform/base/Ref.h"

// The picture that travels from a source to its consumers, with the times and camera flags of the frame it
// came from. Implementations may carry more (a video frame's cache entry); clone keeps all of it.
class LMGpuTexture {
public:
    virtual ~LMGpuTexture() = default;

    virtual const Ref<metal::Texture>& metalTexture() const = 0;
    virtual void setMetalTexture(Ref<metal::Texture>) = 0;
    virtual std::optional<gpu::MediaTime> sampleTime() const = 0;
    virtual void setSampleTime(std::optional<gpu::MediaTime>) = 0;
    virtual std::optional<gpu::CaptureDevicePosition> cameraPosition() const = 0;
    virtual void setCameraPosition(std::optional<gpu::CaptureDevicePosition>) = 0;
    virtual bool isCameraPhoto() const = 0;
    virtual void setIsCameraPhoto(bool) = 0;

    virtual std::unique_ptr<LMGpuTexture> clone() const = 0;
};
