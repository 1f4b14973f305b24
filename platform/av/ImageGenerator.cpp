/*
 * Makes one still picture per call by seeking in the video track, decoding forward to a suitable
 * frame, shrinking it during conversion and then applying the transform. The reader is opened by
 * the first copyImage() that needs it and kept for later calls. One mutex covers the settings and
 * the whole of copyImage(), so a setter waits for a picture in progress and affects the next one.
 */
#include "platform/av/ImageGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/av/Asset.h"
#include "platform/av/detail/FrameTransform.h"
#include "platform/av/detail/VideoTrackReader.h"
#include "platform/gfx/Image.h"

namespace av {

Ref<ImageGenerator> ImageGenerator::create(Ref<Asset> asset)
{
    return makeRef<ImageGenerator>(base::PassKey<ImageGenerator>(), std::move(asset));
}

ImageGenerator::ImageGenerator(base::PassKey<ImageGenerator>, Ref<Asset> asset)
    : m_asset(std::move(asset))
{
}

// Defined here because the header only declares VideoTrackReader, and destroying the unique_ptr
// needs the full type.
ImageGenerator::~ImageGenerator() = default;

void ImageGenerator::setAppliesPreferredTrackTransform(bool applies)
{
    std::lock_guard lock(m_mutex);
    m_appliesPreferredTrackTransform = applies;
}

void ImageGenerator::setMaximumSize(gfx::IntSize size)
{
    std::lock_guard lock(m_mutex);
    m_maximumSize = size;
}

void ImageGenerator::setRequestedTimeToleranceBefore(std::optional<Time> tolerance)
{
    std::lock_guard lock(m_mutex);
    m_toleranceBefore = tolerance;
}

void ImageGenerator::setRequestedTimeToleranceAfter(std::optional<Time> tolerance)
{
    std::lock_guard lock(m_mutex);
    m_toleranceAfter = tolerance;
}

base::Expected<Ref<gfx::Image>> ImageGenerator::copyImage(Time requestedTime, Time* actualTime)
{
    // Held to the end, because the seek and the reads that follow share the reader's position.
    std::lock_guard lock(m_mutex);
    if (!m_asset)
        return base::makeError(base::ErrorCode::InvalidArgument, "no asset");
    std::optional<AssetTrack> track = m_asset->firstTrack(MediaType::Video);
    if (!track)
        return base::makeError(base::ErrorCode::NotFound, "the asset has no video track");
    if (!requestedTime.isValid())
        return base::makeError(base::ErrorCode::InvalidArgument, "the requested time is invalid");
    if (!m_reader) {
        ASSIGN_OR_RETURN(m_reader, detail::VideoTrackReader::open(m_asset->url(), track->trackId));
    }

    Time time = std::max(requestedTime, Time::zero());
    std::optional<Time> acceptFrom;
    // Without a tolerance the bound is -1 s, earlier than any time asked for after the clamp to
    // zero. Otherwise a request for 5 s with a tolerance of 0.5 s gives 4.5 s.
    if (!m_toleranceBefore)
        acceptFrom = Time(-1, 1);
    else
        acceptFrom = time - *m_toleranceBefore;
    RETURN_IF_ERROR(m_reader->seek(time, acceptFrom));

    // Past the end there is no frame on screen at the time: the last one stands in.
    std::optional<detail::DecodedVideoFrame> chosen;
    // Without a tolerance before, the first frame after the seek is taken. With one, decoding goes
    // on to the frame that ends after the time: for 0.1 s and frames of 0.04 s, that is the one at
    // 0.08 s.
    while (true) {
        ASSIGN_OR_RETURN(std::optional<detail::DecodedVideoFrame> frame, m_reader->next());
        if (!frame)
            break;
        // Worked out before the frame is moved from.
        bool covers = frame->presentationTime + frame->duration > time;
        chosen = std::move(frame);
        if (covers || !m_toleranceBefore)
            break;
    }
    if (!chosen)
        return base::makeError(base::ErrorCode::Decode, "the video track has no frame at " + time.toString());
    if (m_toleranceAfter && chosen->presentationTime > time + *m_toleranceAfter
        && chosen->presentationTime > Time::zero())
        return base::makeError(
            base::ErrorCode::NotFound, "no frame within the tolerance of " + requestedTime.toString());

    gfx::AffineTransform transform
        = m_appliesPreferredTrackTransform ? track->preferredTransform : gfx::AffineTransform();
    // A small picture of a large frame is scaled while it is converted: a full-size copy of a 4K frame and
    // the drawing that shrinks it cost far more than the scaling.
    gfx::IntSize natural { chosen->frame->width, chosen->frame->height };
    gfx::IntSize convertedSize;
    // The limit applies to the picture as shown. A 1920x1080 frame turned upright shows as
    // 1080x1920; a limit of 540x540 gives a scale of 0.28125 and a conversion to 540x304, still
    // unturned.
    gfx::IntSize shown = detail::displaySize(natural, transform);
    if (!m_maximumSize.isEmpty() && !shown.isEmpty()) {
        double scale
            = std::min({ 1.0, double(m_maximumSize.width) / shown.width, double(m_maximumSize.height) / shown.height });
        // At least one pixel stays each way: 4000x2 within 100x100 becomes 100x1.
        if (scale < 1)
            convertedSize = { std::max(1, int(std::lround(natural.width * scale))),
                std::max(1, int(std::lround(natural.height * scale))) };
    }
    ASSIGN_OR_RETURN(Ref<gfx::Image> image, m_reader->converter().toImage(*chosen->frame, convertedSize));
    if (actualTime)
        *actualTime = chosen->presentationTime;
    return detail::renderTransformed(image, transform, m_maximumSize);
}

} // namespace av
