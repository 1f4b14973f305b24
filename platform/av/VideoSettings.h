#pragma once

#include <string>

namespace av {

// How an asset writer encodes video: H.264 (libx264) in 4:2:0, so odd sides are rounded down to even.
struct VideoSettings {
    int width { 0 };
    int height { 0 };
    // The constant rate factor: 0 (lossless) .. 51 (worst); 23 is the encoder's balanced default.
    int quality { 23 };
    // The encoder's speed/size trade-off, "ultrafast" .. "veryslow".
    std::string encoderPreset { "veryfast" };
    // Ticks per second of the file's video timeline; frame times are rounded to it.
    int timescale { 600 };
    // Decides how long the last frame is shown when no session end time is given and there is only one frame.
    double expectedFrameRate { 30 };
};

} // namespace av
