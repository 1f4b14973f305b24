#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/gfx/gif/GifWriter.h"

namespace kit {

// Makes an animated GIF from a movie file: frames at evenly spaced times (or the movie's own frames at their
// own times), upright, at a size preset, each shown for 1 / rate (or its own time), in whole centiseconds
// that add up to the frames' time. After the first, each frame
// holds only the rectangle that changed. A palette is quantised from a frame's picture and kept while the
// frames after it fit it about as well (a new scene gets its own, written with its frames); frames are mapped
// to it with error diffusion, a batch at a time on the shared pool, and written as they are done. A batch
// holds what a fixed memory budget allows, so the peak stays the same on any number of cores and long videos
// never hold all their frames. The GIF appears at its destination only when complete.
class VideoToGif {
public:
    // How large the GIF is next to the video as shown.
    enum class ScalePreset {
        VeryLow = 1,
        Low = 2,
        Medium = 3,
        High = 4,
        // The video's own size.
        Original = 5,
    };

    struct Request {
        std::filesystem::path sourceUrl;
        ScalePreset scalePreset { ScalePreset::Original };
        // How often the animation repeats after the first play; 0 repeats for ever.
        int loopCount { 0 };
        // Frames per second; by default the video's nominal rate, and at least 4.
        std::optional<double> frameRate;
        // Every frame of the movie becomes one GIF frame, shown until the next one begins (the last until the
        // movie ends), instead of frames taken at frameRate: for movies made from GIF frames, whose uneven
        // delays a fixed rate would even out. A frame under the shortest delay a GIF plays is held that long.
        bool keepsFrameTimes { false };
        // By default a new file in the temporary folder (base::Paths::tmp()).
        std::optional<std::filesystem::path> destinationUrl;
        // Palettes are made once a scene, not once a frame, so the quantiser's slower, better steps cost little.
        gfx::GifWriter::Options quality;
        // Set from any thread to stop the making between frames: it ends as Cancelled and leaves no file.
        std::shared_ptr<const std::atomic<bool>> cancelled;
        // The share of the movie made (0..1) after each batch of frames is written: on the making thread from
        // makeGif, on the main queue from createGif.
        std::function<void(double)> progress;
    };

    // Called on the making thread after each batch of any GIF is written, with the share made, while installed:
    // a test holds a making midway there, also one a screen started.
    using BatchWritten = std::function<void(double)>;
    static base::Installed<BatchWritten, std::mutex>& batchWrittenHook();

    static double scaleFactor(ScalePreset);

    // On the calling thread; the GIF's path, or why none was made (no video, a video shorter than one frame,
    // a file that cannot be decoded, a making cancelled).
    static base::Expected<std::filesystem::path> makeGif(const Request&);
    // On a global queue; the completion (and the progress) runs on the main queue.
    static void createGif(Request, std::function<void(base::Expected<std::filesystem::path>)> completion);
};

} // namespace kit
