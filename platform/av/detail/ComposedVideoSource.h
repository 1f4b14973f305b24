#pragma once

#include <map>
#include <memory>

#include "platform/av/Composition.h"
#include "platform/av/VideoComposition.h"
#include "platform/av/detail/ExportVideoSource.h"
#include "platform/av/detail/FrameSampler.h"
#include "platform/gfx/BitmapContext.h"

namespace av::detail {

// Renders a composition's video through a video composition: a picture every frame duration (or at each frame
// of the timing track) across the exported range, each made of the instruction's layers at that time and then
// the compositing hook.
class ComposedVideoSource final : public ExportVideoSource {
public:
    static base::Expected<std::unique_ptr<ComposedVideoSource>> create(
        Ref<Composition>, VideoComposition, TimeRange, gfx::IntSize renderSize);

    ComposedVideoSource(Ref<Composition>, VideoComposition, TimeRange, std::unique_ptr<gfx::BitmapContext>);

    base::Expected<std::optional<OutputVideoFrame>> next() override;

private:
    base::Expected<void> drawLayers(Time compositionTime);
    // The output time of the picture after the one at `outputTime`.
    base::Expected<Time> followingOutputTime(Time outputTime);

    Ref<Composition> m_composition;
    VideoComposition m_videoComposition;
    TimeRange m_range;
    std::unique_ptr<gfx::BitmapContext> m_bitmap;
    std::map<int, FrameSampler> m_samplers;
    Time m_outputTime { Time::zero() };
};

} // namespace av::detail
