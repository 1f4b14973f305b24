#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "gpu/Forward.h"
#include "gpu/LMGpuImageSource.h"
#include "gpu/MediaTime.h"
#include "gpu/detail/ConsumerList.h"
#include "platform/base/Forward.h"
#include "platform/base/Ref.h"

// Holds an ordered list of pictures and sends one at a time, chosen by index, to its consumers. Pictures
// become textures when first needed and stay cached by index; while one is being sent, the next index is
// made in the background. A memory warning empties the cache.
//
// Held in a Ref<>; used from any thread. Its lock guards the lists, the cache and the consumers and is
// released before consumers are called.
class LMGpuMultipleImageSource final : public gpu::detail::ListedSource {
public:
    // Posted by the app when memory runs low; every source empties its cache.
    static constexpr const char* kMemoryWarningNotification = "ApplicationDidReceiveMemoryWarning";

    static Ref<LMGpuMultipleImageSource> create(std::vector<Ref<gfx::Image>> images);
    static Ref<LMGpuMultipleImageSource> createWithCGImages(std::vector<Ref<gfx::Image>> cgimages);
    static Ref<LMGpuMultipleImageSource> create(std::vector<std::vector<std::uint8_t>> imageDatas);
    static Ref<LMGpuMultipleImageSource> create(std::vector<Ref<metal::Texture>> textures);
    ~LMGpuMultipleImageSource() override;

    std::size_t sourceCount() const { return m_sourceCount; }

    // Sends the picture at index (0 to sourceCount - 1) with the given sample time, then the next index is
    // made in the background. Sends nothing when the picture cannot become a texture or the index lies
    // outside the list.
    void transmitTexture(std::size_t index, std::optional<gpu::MediaTime> sampleTime = std::nullopt);
    void preloadAllTextures();
    void clearCache();
    bool hasCachedTextureForTesting(std::size_t index) const;

    // Where the background loads run; the global queue unless a test needs to wait for them.
    void setPreloadQueueForTesting(base::DispatchQueue& queue);

    struct PrivateTag { };
    explicit LMGpuMultipleImageSource(PrivateTag) { }

private:
    // A source of count pictures; fill stores them in the field for their kind.
    static Ref<LMGpuMultipleImageSource> made(
        std::size_t count, const std::function<void(LMGpuMultipleImageSource&)>& fill);
    Ref<metal::Texture> textureAtIndex(std::size_t index);

    std::optional<std::vector<Ref<gfx::Image>>> images;
    std::optional<std::vector<Ref<gfx::Image>>> cgimages;
    std::optional<std::vector<std::vector<std::uint8_t>>> imageDatas;
    std::optional<std::vector<Ref<metal::Texture>>> textures;
    std::size_t m_sourceCount { 0 };
    bool hasAllTextures { false };
    std::map<std::size_t, Ref<metal::Texture>> textureCache;

    base::DispatchQueue* m_preloadQueue { nullptr };
    std::uint64_t m_memoryWarningObserver { 0 };
};
