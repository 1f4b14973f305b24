#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace base {
class DispatchQueue;
}

namespace gfx {
class GifReader;
}

namespace kit {

// Turns animation frames with their display times into an H.264 MPEG-4 video: each frame starts when the
// ones before it have been shown, and the video lasts their total time. The video takes the first frame's
// size (sides rounded down to even); other frames fill it, centred and cropped. Conversions run one after
// another on their own serial queue; completions come back on the main queue. A finished video replaces
// the file at the output; a failed one leaves that file as it was.
class GifToVideo {
public:
    struct Frame {
        Ref<gfx::Image> image;
        // Seconds the frame is shown; must be positive.
        double duration { 0 };
    };

    // On the calling thread.
    static base::Expected<void> writeVideo(const std::vector<Frame>&, const std::filesystem::path& output);
    // The GIF's frames as it shows them, with its frame durations, decoded one at a time.
    static base::Expected<void> writeVideo(gfx::GifReader&, const std::filesystem::path& output);

    static void convert(std::vector<Frame>, std::filesystem::path output, std::function<void(base::Expected<void>)>);
    static void convert(Ref<gfx::GifReader>, std::filesystem::path output, std::function<void(base::Expected<void>)>);

    // The queue conversions run on.
    static base::DispatchQueue& queue();
};

} // namespace kit
