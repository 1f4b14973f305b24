/*
 * Turns a list of pictures of one kind into textures on demand and sends the chosen one to the
 * consumers. The factories share one construction path that stores the list and subscribes to
 * memory warnings. A send takes the texture from the cache or makes it under the lock, then
 * releases the lock, queues the loading of the following index and calls the consumers on the
 * caller's thread.
 */
#include "gpu/LMGpuMultipleImageSource.h"

#include <algorithm>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "platform/base/Assert.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Texture.h"

Ref<LMGpuMultipleImageSource> LMGpuMultipleImageSource::made(
    std::size_t count, const std::function<void(LMGpuMultipleImageSource&)>& fill)
{
    auto source = std::make_shared<LMGpuMultipleImageSource>(PrivateTag {});
    source->m_sourceCount = count;
    fill(*source);
    source->m_preloadQueue = &base::DispatchQueue::global();
    // The notification centre keeps the callback, so a strong reference there would stop the
    // source from ever being destroyed.
    WeakRef<LMGpuMultipleImageSource> weakSource = source;
    source->m_memoryWarningObserver = base::NotificationCenter::defaultCenter().addObserver(
        kMemoryWarningNotification, [weakSource](const base::Notification&) {
            if (auto alive = weakSource.lock())
                alive->clearCache();
        });
    return source;
}

Ref<LMGpuMultipleImageSource> LMGpuMultipleImageSource::create(std::vector<Ref<gfx::Image>> images)
{
    // The size is read before made runs the lambda that moves the list away, so the count is
    // right.
    return made(images.size(), [&](LMGpuMultipleImageSource& source) { source.images = std::move(images); });
}

Ref<LMGpuMultipleImageSource> LMGpuMultipleImageSource::createWithCGImages(std::vector<Ref<gfx::Image>> cgimages)
{
    return made(cgimages.size(), [&](LMGpuMultipleImageSource& source) { source.cgimages = std::move(cgimages); });
}

Ref<LMGpuMultipleImageSource> LMGpuMultipleImageSource::create(std::vector<std::vector<std::uint8_t>> imageDatas)
{
    return made(
        imageDatas.size(), [&](LMGpuMultipleImageSource& source) { source.imageDatas = std::move(imageDatas); });
}

Ref<LMGpuMultipleImageSource> LMGpuMultipleImageSource::create(std::vector<Ref<metal::Texture>> textures)
{
    return made(textures.size(), [&](LMGpuMultipleImageSource& source) {
        source.textures = std::move(textures);
        source.hasAllTextures = true;
    });
}

LMGpuMultipleImageSource::~LMGpuMultipleImageSource()
{
    std::lock_guard guard(lock);
    base::NotificationCenter::defaultCenter().removeObserver(m_memoryWarningObserver);
}

void LMGpuMultipleImageSource::setPreloadQueueForTesting(base::DispatchQueue& queue)
{
    std::lock_guard guard(lock);
    m_preloadQueue = &queue;
}

Ref<metal::Texture> LMGpuMultipleImageSource::textureAtIndex(std::size_t index)
{
    // Ready textures bypass the cache, which stays empty for such a source. The index is not
    // checked here; callers keep it below m_sourceCount.
    if (hasAllTextures)
        return (*textures)[index];
    if (auto cached = textureCache.find(index); cached != textureCache.end())
        return cached->second;
    Ref<metal::Texture> texture;
    if (images)
        texture = LMGpuStaticImageSource::textureFromImage(*(*images)[index]);
    else if (cgimages)
        texture = LMGpuStaticImageSource::textureFromCGImage(*(*cgimages)[index]);
    else if (imageDatas)
        texture = LMGpuStaticImageSource::textureFromImageData((*imageDatas)[index]);
    // Failures are not cached, so a picture that could not be converted is tried again at the next
    // request.
    if (texture)
        textureCache[index] = texture;
    return texture;
}

void LMGpuMultipleImageSource::transmitTexture(std::size_t index, std::optional<gpu::MediaTime> sampleTime)
{
    // An index outside the list would read past it: such a call sends nothing.
    if (index >= m_sourceCount)
        return;
    std::unique_lock guard(lock);
    auto texture = textureAtIndex(index);
    if (!texture)
        return;
    // A copy of the list, so consumers can be added or removed while this picture is being sent.
    auto receivers = _consumers.items();
    auto* preloadQueue = m_preloadQueue;
    guard.unlock();

    if (!hasAllTextures) {
        auto weakSource = base::weakSelf(this);
        // Wraps round for looping: with 3 pictures, sending index 2 loads index 0. With a single
        // picture the next is the same one, already cached.
        std::size_t next = (index + 1) % m_sourceCount;
        preloadQueue->async([weakSource, next] {
            auto alive = weakSource.lock();
            if (!alive)
                return;
            std::lock_guard guard(alive->lock);
            alive->textureAtIndex(next);
        });
    }

    LMGpuDefaultTexture value(texture, sampleTime);
    for (auto& consumer : receivers)
        consumer->newTextureAvailable(value, *this);
}

void LMGpuMultipleImageSource::preloadAllTextures()
{
    if (hasAllTextures)
        return;
    std::lock_guard guard(lock);
    // The lock is held for the whole run, so a send from another thread waits until every picture
    // is made.
    for (std::size_t index = 0; index < m_sourceCount; ++index)
        textureAtIndex(index);
}

void LMGpuMultipleImageSource::clearCache()
{
    std::lock_guard guard(lock);
    // Drops only the cache's references; a texture still held elsewhere lives on, and a cleared
    // index is made again when next needed.
    textureCache.clear();
}

bool LMGpuMultipleImageSource::hasCachedTextureForTesting(std::size_t index) const
{
    std::lock_guard guard(lock);
    return textureCache.contains(index);
}
