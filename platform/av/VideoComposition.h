#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/av/TimeRange.h"
#include "platform/av/VideoCompositionLayerInstruction.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

namespace av {

// What is drawn during one stretch of the composition: the layer instructions' tracks, the first on top,
// over the background colour.
struct VideoCompositionInstruction {
    TimeRange timeRange;
    std::vector<VideoCompositionLayerInstruction> layerInstructions;
    gfx::Color backgroundColor { gfx::Color::black() };
};

// Draws the exported picture at a composition time into a context of the render size (pixels, y down,
// cleared to opaque black). `videoFrame` is the composed video at the render size; the hook draws it where its
// layer tree wants it, with whatever it draws under and over it. Runs on the export's thread.
using CompositingHook = std::function<void(gfx::GraphicsContext&, const gfx::Image& videoFrame, Time compositionTime)>;

// How an export renders its video: frames every frameDuration at renderSize (or when the frames of one source
// track begin), made by the instructions and then, when set, by the compositing hook (the place a layer tree
// is drawn over each frame).
struct VideoComposition {
    // Rounded to whole pixels and then down to even sides.
    gfx::Size renderSize;
    Time frameDuration { 1, 30 };
    // A composition track whose source frames set the frame times instead of frameDuration: one frame where
    // each of them begins, so a clip of uneven frame times keeps them. Stretches without its frames (empty
    // ones, or past its end) go on every frameDuration.
    std::optional<int> sourceTrackIDForFrameTiming;
    std::vector<VideoCompositionInstruction> instructions;
    CompositingHook compositingHook;
};

} // namespace av
