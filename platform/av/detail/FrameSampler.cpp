/*
 * Finds the frame showing at a requested time by holding two neighbouring frames, the current one
 * and the one after it. Both public queries first go through moveTo, so they share one position
 * and either can move the reader. The image is made only when asked for and kept until the current
 * frame changes.
 */
#include "platform/av/detail/FrameSampler.h"

#include "platform/av/Asset.h"

namespace av::detail {

namespace {

    // Decoding on is cheaper than seeking for short jumps, which land on an earlier key frame anyway.
    constexpr double kLongestDecodeAhead = 2.0;

} // namespace

base::Expected<void> FrameSampler::restart(const Ref<Asset>& asset, int trackId, Time time)
{
    // A seek within the same track keeps the open reader; only another asset or track opens a new
    // one.
    if (asset != m_asset || trackId != m_trackId || !m_reader) {
        ASSIGN_OR_RETURN(m_reader, VideoTrackReader::open(asset->url(), trackId));
        m_asset = asset;
        m_trackId = trackId;
    }
    RETURN_IF_ERROR(m_reader->seek(time));
    m_currentImage = nullptr;
    ASSIGN_OR_RETURN(m_current, m_reader->next());
    if (!m_current)
        return base::makeError(base::ErrorCode::Decode, "the source video has no frames");
    // An empty result here is no error: the current frame is then the last.
    ASSIGN_OR_RETURN(m_next, m_reader->next());
    return {};
}

base::Expected<void> FrameSampler::moveTo(const Ref<Asset>& asset, int trackId, Time sourceTime)
{
    bool sameSource = asset == m_asset && trackId == m_trackId && m_current;
    // With the current frame at 1.0 s, a request for 3.0 s decodes on, while 3.5 s restarts with a
    // seek.
    if (!sameSource || sourceTime < m_current->presentationTime
        || (sourceTime - m_current->presentationTime).seconds() > kLongestDecodeAhead)
        RETURN_IF_ERROR(restart(asset, trackId, sourceTime));
    // Stops at the last frame that starts at or before the time: with frames at 0, 0.04 and 0.08,
    // a request for 0.05 leaves 0.04 current and 0.08 next.
    while (m_next && m_next->presentationTime <= sourceTime) {
        m_current = std::move(m_next);
        m_currentImage = nullptr;
        ASSIGN_OR_RETURN(m_next, m_reader->next());
    }
    return {};
}

base::Expected<Ref<gfx::Image>> FrameSampler::imageAt(const Ref<Asset>& asset, int trackId, Time sourceTime)
{
    RETURN_IF_ERROR(moveTo(asset, trackId, sourceTime));
    // Repeated requests within one frame's duration return the same image without converting
    // again.
    if (!m_currentImage) {
        ASSIGN_OR_RETURN(m_currentImage, m_reader->converter().toImage(*m_current->frame));
    }
    return m_currentImage;
}

base::Expected<std::optional<Time>> FrameSampler::nextFrameTime(const Ref<Asset>& asset, int trackId, Time sourceTime)
{
    RETURN_IF_ERROR(moveTo(asset, trackId, sourceTime));
    if (!m_next)
        return std::optional<Time>();
    return std::optional<Time>(m_next->presentationTime);
}

} // namespace av::detail
