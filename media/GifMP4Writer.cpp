#include "media/GifMP4Writer.h"

#include <unistd.h>

#include "media/GIF.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/kit/GifToVideo.h"

namespace media {

namespace {

    // Video sides are whole macroblocks.
    constexpr int kSideMultiple = 16;

    kit::GifToVideo::Options videoOptions()
    {
        kit::GifToVideo::Options options;
        options.sideMultiple = kSideMultiple;
        return options;
    }

    // The writer is set up only where a file can be made: an existing, writable folder.
    bool canWriteInto(const std::filesystem::path& output)
    {
        std::error_code error;
        auto folder = output.parent_path().empty() ? std::filesystem::path(".") : output.parent_path();
        if (!std::filesystem::is_directory(folder, error))
            return false;
        if (std::filesystem::is_directory(output, error))
            return false;
        return ::access(folder.c_str(), W_OK) == 0;
    }

} // namespace

Ref<GifMP4Writer> GifMP4Writer::create(std::span<const std::uint8_t> data)
{
    auto gif = GIF::create(data);
    if (!gif)
        return nullptr;
    return base::makeRef<GifMP4Writer>(base::PassKey<GifMP4Writer>(), std::move(gif));
}

GifMP4Writer::GifMP4Writer(base::PassKey<GifMP4Writer>, Ref<GIF> gif)
    : m_gif(std::move(gif))
{
}

base::DispatchQueue& GifMP4Writer::mediaInputQueue()
{
    static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("mediaInputQueue");
    return *queue;
}

gfx::IntSize GifMP4Writer::videoSize() const
{
    // The reader's canvas is the size of every composited frame, so the size never waits for frame 0.
    return kit::GifToVideo::videoSizeFor(m_gif->imageSource()->canvasSize(), videoOptions());
}

void GifMP4Writer::convert(std::filesystem::path outputURL, std::function<void(bool)> completion)
{
    m_outputURL = outputURL;
    if (!canWriteInto(outputURL)) {
        if (completion)
            completion(false);
        return;
    }
    mediaInputQueue().async([self = shared_from_this(), outputURL, completion = std::move(completion)]() mutable {
        auto& gif = *self->m_gif;
        // Each frame is taken once, in order: a frame not decoded ahead yet is decoded here rather than waited
        // for, and a written one is let go.
        auto frames = [&gif](size_t index) -> base::Expected<kit::GifToVideo::Frame> {
            ASSIGN_OR_RETURN(auto image, gif.takeFrame(index));
            return kit::GifToVideo::Frame { image, gif.frameDurations()[index] };
        };
        auto written = kit::GifToVideo::writeVideo(gif.frameCount(), frames, outputURL, videoOptions());
        if (!written.hasValue())
            base::log("GifMP4Writer: ", written.error().toString());
        bool success = written.hasValue();
        base::DispatchQueue::main().async([completion = std::move(completion), success, self] {
            if (completion)
                completion(success);
        });
    });
}

} // namespace media
