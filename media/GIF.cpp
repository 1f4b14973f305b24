/*
 * Opens GIF data and hands its frames out in order, decoding a few of them beforehand on one
 * serial queue. `create` queues the first frames, and each `takeFrame` empties its slot and queues
 * one frame further on while any remain, so decoding moves along with the user. The frame slots
 * and `m_taken` are shared by the user and the queue's tasks under `m_framesMutex`, which is let
 * go before a frame is decoded. `getStaticGifFrom` stands apart and decodes on the calling thread.
 */
#include "media/GIF.h"

#include <algorithm>
#include <string>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"

namespace media {

Ref<GIF> GIF::create(std::span<const std::uint8_t> data)
{
    auto source = gfx::GifReader::create(data);
    if (!source.hasValue())
        return nullptr;
    auto gif = base::makeRef<GIF>(base::PassKey<GIF>(), source.value());
    // Started here and not in the constructor: `weak_from_this` gives an empty pointer until a Ref
    // owns the object, and the tasks would then do nothing.
    gif->decodeInBackground(0, std::min(kDecodeAhead, gif->frameCount()));
    return gif;
}

GIF::GIF(base::PassKey<GIF>, Ref<gfx::GifReader> source)
    : m_imageSource(std::move(source))
{
    size_t count = m_imageSource->frameCount();
    // Sized once with null slots, so a valid index stays valid; a null slot means the frame is not
    // held.
    m_frames.resize(count);
    m_frameDurations.reserve(count);
    for (size_t index = 0; index < count; ++index)
        m_frameDurations.push_back(frameDelay(*m_imageSource, index));
}

double GIF::frameDelay(const gfx::GifReader& source, size_t index)
{
    if (index >= source.frameCount())
        return 0.02;
    return source.frameDuration(index);
}

base::DispatchQueue& GIF::getFrameQueue()
{
    static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("gif.frame.queue");
    return *queue;
}

void GIF::decodeInBackground(size_t from, size_t to)
{
    WeakRef<GIF> weak = weak_from_this();
    for (size_t index = from; index < to; ++index) {
        // The task keeps the source alive but not the GIF: a GIF let go meanwhile is not decoded further.
        getFrameQueue().async([weak, source = m_imageSource, index] {
            // `frame` locks the mutex itself, so it has to run before the lock below: one thread
            // must not lock a std::mutex twice.
            auto gif = weak.lock();
            if (!gif || gif->frame(index))
                return;
            {
                std::lock_guard lock(gif->m_framesMutex);
                if (index < gif->m_taken)
                    return;
            }
            auto decoded = source->frameAt(index);
            // A failed decode leaves the slot null; `takeFrame` then decodes the frame again and
            // its user gets the error.
            if (!decoded.hasValue())
                return;
            std::lock_guard lock(gif->m_framesMutex);
            // Taken meanwhile (decoded by its user): kept no longer.
            if (index >= gif->m_taken)
                gif->m_frames[index] = decoded.value();
        });
    }
}

base::Expected<Ref<gfx::Image>> GIF::takeFrame(size_t index)
{
    Ref<gfx::Image> image;
    {
        std::lock_guard lock(m_framesMutex);
        if (index >= m_frames.size())
            return base::makeError(base::ErrorCode::InvalidArgument, "no frame " + std::to_string(index));
        image = std::move(m_frames[index]);
        for (size_t earlier = m_taken; earlier < index; ++earlier)
            m_frames[earlier] = nullptr;
        // The maximum keeps the mark from moving back when an earlier frame is asked for again.
        m_taken = std::max(m_taken, index + 1);
    }
    // With 10 frames, taking frame 0 queues frame 8 and taking frame 1 queues frame 9; from frame
    // 2 on nothing is left to queue.
    size_t ahead = index + kDecodeAhead;
    if (ahead < frameCount())
        decodeInBackground(ahead, ahead + 1);
    if (image)
        return image;
    return m_imageSource->frameAt(index);
}

size_t GIF::heldFrameCountForTesting() const
{
    std::lock_guard lock(m_framesMutex);
    return size_t(std::count_if(m_frames.begin(), m_frames.end(), [](const auto& frame) { return frame != nullptr; }));
}

Ref<gfx::Image> GIF::frame(size_t index) const
{
    std::lock_guard lock(m_framesMutex);
    return index < m_frames.size() ? m_frames[index] : nullptr;
}

void GIF::setFrame(size_t index, Ref<gfx::Image> image)
{
    std::lock_guard lock(m_framesMutex);
    if (index < m_frames.size())
        m_frames[index] = std::move(image);
}

Ref<gfx::Image> getStaticGifFrom(std::span<const std::uint8_t> data)
{
    auto source = gfx::GifReader::create(data);
    if (!source.hasValue()) {
        // Still pictures of other kinds open as themselves.
        if (auto still = gfx::decodeImage(data); still.hasValue())
            return still.value();
        base::log("Cannot create image source with data!");
        return nullptr;
    }
    // Frames are composited in order, so the first one that decodes is also the cheapest to reach.
    for (size_t index = 0; index < source.value()->frameCount(); ++index) {
        if (auto frame = source.value()->frameAt(index); frame.hasValue())
            return frame.value();
    }
    return nullptr;
}

} // namespace media
