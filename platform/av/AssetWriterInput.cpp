/*
 * Checks what a caller appends to one track and passes it on to the writer, which does the
 * encoding within the same call. Pictures are reduced to rows of pixels and PCM buffers go through
 * unchanged, after a check of the track's kind, its finished flag and whether the writer still
 * exists. The input's own mutex guards the transform and the finished flag and is released before
 * the writer is called. Data can also be pulled, by a block that is queued again for as long as
 * the input is ready.
 */
#include "platform/av/AssetWriterInput.h"

#include <cairo.h>

#include "platform/av/AssetWriter.h"
#include "platform/av/AudioBuffer.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"

namespace av {

namespace {

    // The writer an input of `kind` may append to: refused when the input is of another kind or marked as
    // finished, or when the writer is gone.
    base::Expected<Ref<AssetWriter>> appendTarget(
        const AssetWriterInput& input, const WeakRef<AssetWriter>& writer, MediaType kind, const char* wrongKind)
    {
        if (input.mediaType() != kind)
            return base::makeError(base::ErrorCode::InvalidArgument, wrongKind);
        if (input.isFinished())
            return base::makeError(base::ErrorCode::InvalidArgument, "the input is marked as finished");
        // The strong reference returned here keeps the writer alive until the caller's append is
        // done.
        Ref<AssetWriter> target = writer.lock();
        if (!target)
            return base::makeError(base::ErrorCode::InvalidArgument, "the asset writer is gone");
        return target;
    }

    // Runs the caller's block on its queue for as long as the input takes more data.
    struct MediaDataRequest : std::enable_shared_from_this<MediaDataRequest> {
        // Each queued run holds the request, and the request holds the input and the queue. All of
        // it is released when a run does not queue another.
        Ref<AssetWriterInput> input;
        Ref<base::DispatchQueue> queue;
        std::function<void()> block;

        void run()
        {
            // The input may have been finished, or the writer stopped, between queueing and
            // running.
            if (!input->isReadyForMoreMediaData())
                return;
            block();
            // Queueing again instead of looping lets other work on the queue take its turn. A
            // block that appends nothing is called again as long as the input stays ready, so it
            // has to mark the input finished when its data runs out.
            if (input->isReadyForMoreMediaData())
                queue->async([self = shared_from_this()] { self->run(); });
        }
    };

} // namespace

AssetWriterInput::AssetWriterInput(base::PassKey<AssetWriter>, WeakRef<AssetWriter> writer, MediaType mediaType)
    : m_writer(std::move(writer))
    , m_mediaType(mediaType)
{
}

void AssetWriterInput::setTransform(const gfx::AffineTransform& transform)
{
    std::lock_guard lock(m_mutex);
    // An audio input ignores the call and keeps the default transform.
    if (m_mediaType == MediaType::Video)
        m_transform = transform;
}

gfx::AffineTransform AssetWriterInput::transform() const
{
    std::lock_guard lock(m_mutex);
    return m_transform;
}

bool AssetWriterInput::isReadyForMoreMediaData() const
{
    if (isFinished())
        return false;
    Ref<AssetWriter> writer = m_writer.lock();
    return writer && writer->isWriting({});
}

base::Expected<void> AssetWriterInput::appendImage(const gfx::Image& image, Time presentationTime)
{
    // The writer takes plain rows without an orientation, so a turned picture is redrawn first.
    // The second call relies on the redrawn picture being Up.
    if (image.orientation() != gfx::ImageOrientation::Up)
        return appendImage(*image.redrawnUpright(), presentationTime);
    // Holding the surface keeps its pixels valid until the synchronous encoding returns. The
    // stride is passed along because Cairo may pad its rows.
    auto held = image.heldSurface();
    cairo_surface_t* surface = held.get();
    return appendPixels(cairo_image_surface_get_data(surface),
        static_cast<size_t>(cairo_image_surface_get_stride(surface)), image.pixelSize(), VideoPixelFormat::BGRA,
        presentationTime);
}

base::Expected<void> AssetWriterInput::appendPixels(
    const uint8_t* pixels, size_t bytesPerRow, gfx::IntSize size, VideoPixelFormat format, Time presentationTime)
{
    ASSIGN_OR_RETURN(
        Ref<AssetWriter> writer, appendTarget(*this, m_writer, MediaType::Video, "pictures go to a video input"));
    return writer->appendVideo({}, pixels, bytesPerRow, size, format, presentationTime);
}

base::Expected<void> AssetWriterInput::appendAudio(const AudioBuffer& buffer)
{
    ASSIGN_OR_RETURN(
        Ref<AssetWriter> writer, appendTarget(*this, m_writer, MediaType::Audio, "PCM goes to an audio input"));
    return writer->appendAudio({}, buffer);
}

void AssetWriterInput::markAsFinished()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

bool AssetWriterInput::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void AssetWriterInput::requestMediaDataWhenReady(Ref<base::DispatchQueue> queue, std::function<void()> block)
{
    // It has to be owned by a shared pointer, because run() calls shared_from_this to queue itself
    // again.
    auto request = std::make_shared<MediaDataRequest>();
    request->input = shared_from_this();
    request->queue = queue;
    request->block = std::move(block);
    queue->async([request] { request->run(); });
}

} // namespace av
