/*
 * Walks the composition track's segments in order and returns their frames one per call, timed
 * from the start of the exported range. m_reader doubles as the state: while it is set, a piece is
 * in progress; when it is null, next() looks for the following segment from m_nextSegment on.
 * m_lastOutput carries over between pieces to keep the output times rising.
 */
#include "platform/av/detail/TrackVideoSource.h"

#include "platform/av/Asset.h"
#include "platform/av/detail/TrackPieces.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"

namespace av::detail {

TrackVideoSource::TrackVideoSource(Ref<CompositionTrack> track, TimeRange range, gfx::IntSize size)
    : m_track(std::move(track))
    , m_range(range)
    , m_size(size)
{
}

base::Expected<std::optional<OutputVideoFrame>> TrackVideoSource::next()
{
    const auto& segments = m_track->segments();
    while (true) {
        if (!m_reader) {
            auto piece = nextPieceIn(segments, m_nextSegment, m_range);
            if (!piece)
                return std::optional<OutputVideoFrame>();
            const CompositionTrack::Segment& segment = *piece->segment;
            m_effective = piece->effective;
            Time outputTime = m_effective.start - m_range.start;
            // No reader is opened for an empty segment, so the next call goes straight on to the
            // segment after it.
            if (segment.isEmpty()) {
                ASSIGN_OR_RETURN(auto bitmap, gfx::BitmapContext::createWithPixels(m_size, gfx::Opaque::Yes));
                m_lastOutput = outputTime;
                return std::optional<OutputVideoFrame>(OutputVideoFrame { bitmap->makeImage(), outputTime });
            }
            m_source = piece->source;
            ASSIGN_OR_RETURN(m_reader, VideoTrackReader::open(segment.asset->url(), segment.sourceTrackId));
            RETURN_IF_ERROR(m_reader->seek(m_source.start));
        }
        ASSIGN_OR_RETURN(std::optional<DecodedVideoFrame> frame, m_reader->next());
        // The end of the piece is exclusive: a frame starting exactly there is not part of it.
        // Dropping the reader sends the loop to the next segment.
        if (!frame || frame->presentationTime >= m_source.end()) {
            m_reader.reset();
            continue;
        }
        // A frame that began before the piece is clamped to its start. With a source start of 2.0,
        // a piece at 5.0 and a range from 4.0, a frame at 1.98 comes out at 1.0 and one at 2.02 at
        // 1.02.
        Time offset = std::max(frame->presentationTime - m_source.start, Time::zero());
        Time outputTime = m_effective.start - m_range.start + offset;
        // Output times must strictly increase, so a frame at or before the last one is dropped
        // before the cost of converting it.
        if (m_lastOutput.isValid() && outputTime <= m_lastOutput)
            continue;
        m_lastOutput = outputTime;
        ASSIGN_OR_RETURN(Ref<gfx::Image> image, m_reader->converter().toImage(*frame->frame));
        return std::optional<OutputVideoFrame>(OutputVideoFrame { std::move(image), outputTime });
    }
}

} // namespace av::detail
