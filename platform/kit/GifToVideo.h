#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"

namespace base {
class DispatchQueue;
}

namespace gfx {
class GifReader;
}

namespace kit {

// Turns animation frames with their display times into an H.264 MPEG-4 video: each frame starts when the
// ones before it have been shown, and the video lasts their total time, in ticks of the 600 timescale. The
// video takes the first frame's size (sides rounded down to even, or as the options say); every frame fills
// it, centred and cropped. Conversions run one after
// another on their own serial queue; completions come back on the main queue. A finished video replaces
// the file at the output; a failed one leaves that file as it was.
class GifToVideo {
public:
    struct Frame {
        Ref<gfx::Image> image;
        // Seconds the frame is shown; must be positive.
        double duration { 0 };
    };

    // How the video's pixel size follows from the first frame.
    struct Options {
        // Each side rounded down to a multiple of this, and never below one multiple.
        int sideMultiple { 2 };
        // This size instead, whatever the frames measure.
        std::optional<gfx::IntSize> videoSize;
    };
    // Frame `index` of a video of known length, asked for once each, in order.
    using FrameSource = std::function<base::Expected<Frame>(size_t index)>;

    // The video size for a first frame of `pixels` (as shown upright).
    static gfx::IntSize videoSizeFor(gfx::IntSize pixels, const Options&);

    // On the calling thread.
    static base::Expected<void> writeVideo(
        size_t count, const FrameSource&, const std::filesystem::path& output, const Options&);
    static base::Expected<void> writeVideo(
        const std::vector<Frame>&, const std::filesystem::path& output, const Options&);
    static base::Expected<void> writeVideo(const std::vector<Frame>&, const std::filesystem::path& output);
    // The GIF's frames as it shows them, with its frame durations, decoded one at a time.
    static base::Expected<void> writeVideo(gfx::GifReader&, const std::filesystem::path& output);

    static void convert(std::vector<Frame>, std::filesystem::path output, std::function<void(base::Expected<void>)>);
    static void convert(Ref<gfx::GifReader>, std::filesystem::path output, std::function<void(base::Expected<void>)>);

    // The queue conversions run on.
    static base::DispatchQueue& queue();
};

} // namespace kit
