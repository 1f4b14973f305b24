#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/av/MediaType.h"
#include "platform/av/Time.h"
#include "platform/av/VideoFrame.h"
#include "platform/base/Expected.h"
#include "platform/base/Forward.h"
#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"

namespace av {

class AssetWriter;
struct AudioBuffer;

// One track's entry into an AssetWriter. Made by the writer; keeps it alive. Thread-safe.
class AssetWriterInput : public std::enable_shared_from_this<AssetWriterInput> {
public:
    AssetWriterInput(base::PassKey<AssetWriter>, WeakRef<AssetWriter>, MediaType);

    MediaType mediaType() const { return m_mediaType; }
    // Video only, before writing starts: how the frames are meant to be shown (see AssetTrack).
    void setTransform(const gfx::AffineTransform&);
    gfx::AffineTransform transform() const;

    // True while the writer is writing and the input is not finished; encoding is synchronous, so an input
    // never has to wait.
    bool isReadyForMoreMediaData() const;
    // Video: the picture as shown, scaled to the writer's size when it differs. Alpha is dropped (pixels are
    // taken as premultiplied over black). Times must increase.
    base::Expected<void> appendImage(const gfx::Image&, Time presentationTime);
    base::Expected<void> appendPixels(
        const uint8_t* pixels, size_t bytesPerRow, gfx::IntSize, VideoPixelFormat, Time presentationTime);
    // Audio: buffers are laid end to end from the first one's time.
    base::Expected<void> appendAudio(const AudioBuffer&);
    void markAsFinished();
    bool isFinished() const;

    // Calls `block` on the queue, again and again while the input is ready, so the block can append a few
    // samples per call; stops once the input is finished or the writer stops writing.
    void requestMediaDataWhenReady(Ref<base::DispatchQueue>, std::function<void()> block);

private:
    WeakRef<AssetWriter> m_writer;
    MediaType m_mediaType;
    mutable std::mutex m_mutex;
    gfx::AffineTransform m_transform;
    bool m_finished { false };
};

} // namespace av
