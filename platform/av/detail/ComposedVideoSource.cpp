/*
 * Draws a composition's video into one bitmap that is used again for each picture. next() paints
 * the layers for the current output time, works out when the following picture is due, and gives
 * out an image, passed through the compositing hook if there is one. Two clocks run side by side:
 * output time starts at zero, and composition time is the same plus the start of the range. The
 * samplers are kept by track id and serve both drawing and frame timing.
 */
#include "platform/av/detail/ComposedVideoSource.h"

#include <algorithm>

#include "platform/av/Asset.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"

namespace av::detail {

base::Expected<std::unique_ptr<ComposedVideoSource>> ComposedVideoSource::create(
    Ref<Composition> composition, VideoComposition videoComposition, TimeRange range, gfx::IntSize renderSize)
{
    // Checked even when a track sets the timing, because followingOutputTime() falls back to this
    // step; with a step of zero the output time would stand still and next() would never end.
    if (!videoComposition.frameDuration.isValid() || videoComposition.frameDuration <= Time::zero())
        return base::makeError(base::ErrorCode::InvalidArgument, "the frame duration must be positive");
    ASSIGN_OR_RETURN(auto bitmap, gfx::BitmapContext::createWithPixels(renderSize, gfx::Opaque::Yes));
    return std::make_unique<ComposedVideoSource>(
        std::move(composition), std::move(videoComposition), range, std::move(bitmap));
}

ComposedVideoSource::ComposedVideoSource(Ref<Composition> composition, VideoComposition videoComposition,
    TimeRange range, std::unique_ptr<gfx::BitmapContext> bitmap)
    : m_composition(std::move(composition))
    , m_videoComposition(std::move(videoComposition))
    , m_range(range)
    , m_bitmap(std::move(bitmap))
{
}

base::Expected<void> ComposedVideoSource::drawLayers(Time compositionTime)
{
    gfx::GraphicsContext& context = m_bitmap->context();
    gfx::IntSize size = m_bitmap->pixelSize();
    gfx::Rect bounds(0, 0, size.width, size.height);
    // The bitmap still holds the previous picture, so it is covered first. Black is also what
    // remains when no instruction covers this time.
    context.setFillColor(gfx::Color::black());
    context.fillRect(bounds);

    const VideoCompositionInstruction* instruction = nullptr;
    // Where instructions overlap, the first in the list wins.
    for (const VideoCompositionInstruction& candidate : m_videoComposition.instructions) {
        if (candidate.timeRange.contains(compositionTime)) {
            instruction = &candidate;
            break;
        }
    }
    if (!instruction)
        return {};
    context.setFillColor(instruction->backgroundColor);
    context.fillRect(bounds);
    // The first layer instruction is the top layer, so the list is drawn from its end.
    for (auto layer = instruction->layerInstructions.rbegin(); layer != instruction->layerInstructions.rend();
         ++layer) {
        Ref<CompositionTrack> track = m_composition->trackWithId(layer->trackId());
        // A missing track, one that is not video, a gap or a fully transparent layer is skipped; a
        // frame that cannot be read fails the whole picture.
        if (!track || track->mediaType() != MediaType::Video)
            continue;
        const CompositionTrack::Segment* segment = track->segmentAt(compositionTime);
        if (!segment || segment->isEmpty())
            continue;
        // Asked before the frame is fetched, so an invisible layer costs no decoding.
        double opacity = layer->opacityAt(compositionTime);
        if (opacity <= 0)
            continue;
        // For a segment placed at 10 s that starts at 4 s in its source, composition time 12 s
        // reads the source at 6 s.
        Time sourceTime = segment->sourceStart + (compositionTime - segment->target.start);
        ASSIGN_OR_RETURN(Ref<gfx::Image> frame,
            m_samplers[layer->trackId()].imageAt(segment->asset, segment->sourceTrackId, sourceTime));
        // Limits the transform and opacity to this layer; without it they would carry over to the
        // layers drawn next.
        gfx::GraphicsStateSaver saver(context);
        context.concatCTM(layer->transformAt(compositionTime));
        context.setAlpha(opacity);
        context.drawImage(*frame, gfx::Rect(0, 0, frame->pixelWidth(), frame->pixelHeight()));
    }
    return {};
}

base::Expected<Time> ComposedVideoSource::followingOutputTime(Time outputTime)
{
    // The plain step is used without a timing track, and also when that track has no segment at
    // this time.
    Time stepped = outputTime + m_videoComposition.frameDuration;
    if (!m_videoComposition.sourceTrackIDForFrameTiming)
        return stepped;
    int trackId = *m_videoComposition.sourceTrackIDForFrameTiming;
    Ref<CompositionTrack> track = m_composition->trackWithId(trackId);
    Time compositionTime = m_range.start + outputTime;
    const CompositionTrack::Segment* segment = track ? track->segmentAt(compositionTime) : nullptr;
    if (!segment)
        return stepped;
    // The next piece's first frame falls on its start, whatever came before it.
    Time segmentEnd = segment->target.end() - m_range.start;
    // A gap is stepped through at the frame duration but not past its end: at 1 s with a step of
    // 0.04 s and a gap ending at 1.01 s, the next picture is at 1.01 s.
    if (segment->isEmpty())
        return std::min(stepped, segmentEnd);
    Time sourceTime = segment->sourceStart + (compositionTime - segment->target.start);
    ASSIGN_OR_RETURN(std::optional<Time> nextFrame,
        m_samplers[trackId].nextFrameTime(segment->asset, segment->sourceTrackId, sourceTime));
    Time following = segmentEnd;
    // Maps a source time back to output time. With the range starting at 2 s, the segment at 3 s
    // and its source start at 10 s, a frame at 10.04 s falls on 3 + 0.04 - 2 = 1.04 s. Without a
    // next frame, the segment's end is taken.
    if (nextFrame)
        following = std::min(following, segment->target.start + (*nextFrame - segment->sourceStart) - m_range.start);
    // Frame times that do not move on would never end the export.
    return following > outputTime ? following : stepped;
}

base::Expected<std::optional<OutputVideoFrame>> ComposedVideoSource::next()
{
    Time outputTime = m_outputTime;
    // The end is exclusive: no picture is made exactly at the range's duration.
    if (outputTime >= m_range.duration)
        return std::optional<OutputVideoFrame>();
    Time compositionTime = m_range.start + outputTime;
    RETURN_IF_ERROR(drawLayers(compositionTime));
    // Comes after the drawing, so a picture that fails to draw does not move the time on.
    ASSIGN_OR_RETURN(m_outputTime, followingOutputTime(outputTime));
    Ref<gfx::Image> video = m_bitmap->makeImage();
    if (!m_videoComposition.compositingHook)
        return std::optional<OutputVideoFrame>(OutputVideoFrame { std::move(video), outputTime });

    gfx::GraphicsContext& context = m_bitmap->context();
    gfx::IntSize size = m_bitmap->pixelSize();
    {
        // The hook draws into the same bitmap the layers were painted in and gets those as the
        // image made above, so the bitmap is cleared in between.
        gfx::GraphicsStateSaver saver(context);
        context.setFillColor(gfx::Color::black());
        context.fillRect(gfx::Rect(0, 0, size.width, size.height));
    }
    {
        // Undoes state the hook leaves changed, as the next picture uses the same context.
        gfx::GraphicsStateSaver saver(context);
        m_videoComposition.compositingHook(context, *video, compositionTime);
    }
    // The picture carries output time, while the hook was given composition time.
    return std::optional<OutputVideoFrame>(OutputVideoFrame { m_bitmap->makeImage(), outputTime });
}

} // namespace av::detail
