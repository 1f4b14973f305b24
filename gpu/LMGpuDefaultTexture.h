#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "gpu/LMGpuTexture.h"

namespace gpu {
// Keeps the decoded video frame alive whose pixels a texture wraps without a copy.
using TextureCacheEntry = std::shared_ptr<const void>;
}

// The texture value every source sends: the picture, its frame times and camera flags, and for video
// frames the cache entry that owns the pixels.
class LMGpuDefaultTexture final : public LMGpuTexture {
public:
    explicit LMGpuDefaultTexture(Ref<metal::Texture> metalTexture, std::optional<gpu::MediaTime> sampleTime = {},
        std::optional<gpu::CaptureDevicePosition> cameraPosition = {}, bool isCameraPhoto = false,
        gpu::TextureCacheEntry cvMetalTexture = {})
        : m_metalTexture(std::move(metalTexture))
        , m_sampleTime(sampleTime)
        , m_cameraPosition(cameraPosition)
        , m_isCameraPhoto(isCameraPhoto)
        , m_cvMetalTexture(std::move(cvMetalTexture))
    {
    }

    const Ref<metal::Texture>& metalTexture() const override { return m_metalTexture; }
    void setMetalTexture(Ref<metal::Texture> texture) override { m_metalTexture = std::move(texture); }
    std::optional<gpu::MediaTime> sampleTime() const override { return m_sampleTime; }
    void setSampleTime(std::optional<gpu::MediaTime> time) override { m_sampleTime = time; }
    std::optional<gpu::CaptureDevicePosition> cameraPosition() const override { return m_cameraPosition; }
    void setCameraPosition(std::optional<gpu::CaptureDevicePosition> position) override { m_cameraPosition = position; }
    bool isCameraPhoto() const override { return m_isCameraPhoto; }
    void setIsCameraPhoto(bool isPhoto) override { m_isCameraPhoto = isPhoto; }

    const gpu::TextureCacheEntry& cvMetalTexture() const { return m_cvMetalTexture; }
    void setCvMetalTexture(gpu::TextureCacheEntry entry) { m_cvMetalTexture = std::move(entry); }

    std::unique_ptr<LMGpuTexture> clone() const override { return std::make_unique<LMGpuDefaultTexture>(*this); }

private:
    Ref<metal::Texture> m_metalTexture;
    std::optional<gpu::MediaTime> m_sampleTime;
    std::optional<gpu::CaptureDevicePosition> m_cameraPosition;
    bool m_isCameraPhoto { false };
    gpu::TextureCacheEntry m_cvMetalTexture;
};

// What a camera or video source makes of one frame: the texture and the cache entry that owns its pixels.
struct LMGpuVideoTextureItem {
    Ref<metal::Texture> metalTexture;
    gpu::TextureCacheEntry cvMetalTexture;
};
