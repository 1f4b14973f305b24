#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "platform/base/Ref.h"
#include "platform/gfx/IntSize.h"

namespace base {
class DispatchQueue;
}

namespace media {

class GIF;

// Turns GIF data into an H.264 MPEG-4 file frame for frame: each frame is shown when those before it have
// been, the video lasts the sum of the frame durations, and the first frame's size, each side rounded down
// to a multiple of 16 (at least 16), is the video's, every frame filling it centred and cropped. One
// conversion per writer; its user keeps it until the completion has run, and the work in progress keeps it
// too. Made and started on the main thread; frames are fed on "mediaInputQueue".
class GifMP4Writer : public std::enable_shared_from_this<GifMP4Writer> {
public:
    // None for data that is not a GIF.
    static Ref<GifMP4Writer> create(std::span<const std::uint8_t> data);

    const Ref<GIF>& gif() const { return m_gif; }
    const std::optional<std::filesystem::path>& outputURL() const { return m_outputURL; }
    // From the first frame's pixel size.
    gfx::IntSize videoSize() const;

    // Returns at once. The completion runs once: with false before convert returns when the file cannot be
    // written there, otherwise on the main queue when the file is finished (true: every frame went in and an
    // earlier file at the URL was replaced).
    void convert(std::filesystem::path outputURL, std::function<void(bool)> completion);

    static base::DispatchQueue& mediaInputQueue();

    GifMP4Writer(base::PassKey<GifMP4Writer>, Ref<GIF>);

private:
    Ref<GIF> m_gif;
    std::optional<std::filesystem::path> m_outputURL;
};

} // namespace media
