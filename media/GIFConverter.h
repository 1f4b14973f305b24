#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/Size.h"

namespace base {
class DispatchQueue;
}

namespace media {

// The older GIF-to-video converter: the frames can be resized, the animation repeated and sped up or slowed
// down, and every frame is shown for one constant time taken from the whole animation's length. It shares
// the video encoder with GifMP4Writer. Conversions run on "com.convert.gif"; completions come back on the
// main queue.
class GIFConverter {
public:
    // The frames in play order (repetitions included) and the seconds they take together.
    struct FrameList {
        std::vector<Ref<gfx::Image>> frames;
        double animationTime { 0 };
    };

    // Each converter makes a new work queue and makes it the one all converters use from then on.
    GIFConverter();

    // speed: a factor on the frame rate, 0 meaning 1. size: the frames' size, a zero side keeping theirs.
    // repeat: extra plays after the first. The completion gets an error, or nothing on success.
    void convertGIFToMP4(std::vector<std::uint8_t> data, float speed, gfx::Size size, std::int32_t repeat,
        std::string output, std::function<void(std::optional<base::Error>)> completion);

    // Every frame with its delay counted, drawn into `size` when it has no zero side, `plays` times over.
    static FrameList loadGIFData(std::span<const std::uint8_t> data, gfx::Size size, int plays);
    // The video size for the first frame: each side the nearest multiple of 16.
    static gfx::IntSize videoSizeFor(gfx::Size firstFrame);
    // Frames per second for the list at the speed, cut to a whole number.
    static int framesPerSecond(size_t frameCount, double animationTime, float speed);

    // The message of the error for an output that exists already.
    static constexpr const char* kOutputExistsMessage = "Output file already exists";

    static base::DispatchQueue& workQueue();
};

} // namespace media
