/*
 * Turns GIF data into a video file in one task on a shared serial queue and reports the outcome on
 * the main queue. `convertGIFToMP4` loads and repeats the frames, derives the video size from the
 * first one and the frame rate from the total time, then hands frames of equal length to the
 * encoder. A step that fails ends the task with an error. The queue is the state converters share,
 * and a mutex guards its replacement.
 */
#include "media/GIFConverter.h"

#include <cmath>
#include <filesystem>
#include <mutex>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/kit/GifToVideo.h"

namespace media {

namespace {

    constexpr const char* kDomain = "GIFConverter";

    std::mutex& queueMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // Returned by reference so that the constructor can put a new queue in its place; callers hold
    // `queueMutex` while they touch it.
    Ref<base::DispatchQueue>& sharedQueue()
    {
        static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("com.convert.gif");
        return queue;
    }

    // Fits the frame into `size` keeping its aspect: portrait frames by height, landscape ones by width, both
    // centred on whole points; square frames are stretched over the whole size.
    Ref<gfx::Image> resized(const Ref<gfx::Image>& frame, gfx::Size size)
    {
        auto bitmap = gfx::BitmapContext::create(size, 1);
        if (!bitmap.hasValue())
            return nullptr;
        gfx::Size own = frame->size();
        gfx::Rect place { 0, 0, size.width, size.height };
        if (own.height > own.width) {
            // A 100x200 frame in a 60x60 size gets the width 100 * 60 / 200 = 30 and starts at x =
            // 30 - 15 = 15.
            double width = own.width * size.height / own.height;
            place = { std::trunc(size.width / 2 - width / 2), 0, width, size.height };
        } else if (own.width > own.height) {
            double height = own.height * size.width / own.width;
            place = { 0, std::trunc(size.height / 2 - height / 2), size.width, height };
        }
        bitmap.value()->context().setInterpolationQuality(gfx::InterpolationQuality::High);
        bitmap.value()->context().drawImage(*frame, place, gfx::BlendMode::Normal, 1);
        return bitmap.value()->makeImage();
    }

    void deliver(std::function<void(std::optional<base::Error>)> completion, std::optional<base::Error> error)
    {
        base::DispatchQueue::main().async([completion = std::move(completion), error = std::move(error)] {
            if (completion)
                completion(error);
        });
    }

} // namespace

GIFConverter::GIFConverter()
{
    std::lock_guard lock(queueMutex());
    sharedQueue() = base::DispatchQueue::makeSerial("com.convert.gif");
}

base::DispatchQueue& GIFConverter::workQueue()
{
    std::lock_guard lock(queueMutex());
    return *sharedQueue();
}

GIFConverter::FrameList GIFConverter::loadGIFData(std::span<const std::uint8_t> data, gfx::Size size, int plays)
{
    FrameList list;
    auto source = gfx::GifReader::create(data);
    if (!source.hasValue())
        return list;
    bool keepSize = size.width == 0 || size.height == 0;
    for (size_t index = 0; index < source.value()->frameCount(); ++index) {
        // Counted before the decode, so a frame that fails still adds its time and the others are
        // shown a little longer. A missing delay counts as 0.
        list.animationTime += static_cast<float>(source.value()->unclampedDelayTime(index).value_or(0));
        auto frame = source.value()->frameAt(index);
        if (!frame.hasValue())
            continue;
        auto image = keepSize ? frame.value() : resized(frame.value(), size);
        if (image)
            list.frames.push_back(image);
    }
    // A copy, because a vector must not be given a range of its own elements to insert. Three
    // frames lasting 1 s with `plays` 3 become nine frames lasting 3 s, so the frame rate stays
    // the same.
    auto once = list.frames;
    for (int play = 1; play < plays; ++play)
        list.frames.insert(list.frames.end(), once.begin(), once.end());
    list.animationTime *= std::max(plays, 1);
    return list;
}

gfx::IntSize GIFConverter::videoSizeFor(gfx::Size firstFrame)
{
    // A 100x50 frame gives 6.25 and 3.125, rounded to 6 and 3, so 96x48. A side below 8 becomes 0,
    // which the conversion rejects.
    return { static_cast<int>(std::round(firstFrame.width / 16)) * 16,
        static_cast<int>(std::round(firstFrame.height / 16)) * 16 };
}

int GIFConverter::framesPerSecond(size_t frameCount, double animationTime, float speed)
{
    float rate = static_cast<float>(frameCount) / static_cast<float>(animationTime) * speed;
    // A total time of 0 gives infinity, or NaN without frames, and a negative speed gives a
    // negative rate; 0 tells the caller that no rate is usable.
    if (!std::isfinite(rate) || rate < 1)
        return 0;
    return static_cast<int>(rate);
}

void GIFConverter::convertGIFToMP4(std::vector<std::uint8_t> data, float speed, gfx::Size size, std::int32_t repeat,
    std::string output, std::function<void(std::optional<base::Error>)> completion)
{
    // Mutable so that `completion` can be moved out into `deliver`; it is spent after that, which
    // is why each failure returns at once.
    workQueue().async([data = std::move(data), speed, size, repeat, output = std::move(output),
                          completion = std::move(completion)]() mutable {
        float rateFactor = speed == 0 ? 1.0f : speed;
        std::error_code error;
        // The overload with an error code does not throw; when the path cannot be examined it
        // gives false and the conversion goes on.
        if (std::filesystem::exists(output, error)) {
            deliver(std::move(completion),
                base::makeError(base::ErrorCode::InvalidArgument, kOutputExistsMessage, kDomain));
            return;
        }
        auto list = loadGIFData(data, size, repeat + 1);
        if (list.frames.empty()) {
            deliver(std::move(completion),
                base::makeError(base::ErrorCode::Decode, "the GIF has no frame that decodes", kDomain));
            return;
        }
        auto videoSize = videoSizeFor(list.frames.front()->size() * list.frames.front()->scale());
        if (videoSize.isEmpty()) {
            deliver(std::move(completion),
                base::makeError(base::ErrorCode::InvalidArgument, "the video size rounds to nothing", kDomain));
            return;
        }
        int fps = framesPerSecond(list.frames.size(), list.animationTime, rateFactor);
        base::log("FPS: ", fps);
        if (fps == 0) {
            deliver(std::move(completion),
                base::makeError(
                    base::ErrorCode::InvalidArgument, "the frame rate is not a whole positive number", kDomain));
            return;
        }
        std::vector<kit::GifToVideo::Frame> frames;
        frames.reserve(list.frames.size());
        // Ten frames in 0.7 s give 14.28, cut to 14, so each is shown for 1/14 s and the video
        // lasts about 0.71 s.
        for (auto& image : list.frames)
            frames.push_back({ image, 1.0 / fps });
        kit::GifToVideo::Options options;
        options.videoSize = videoSize;
        auto written = kit::GifToVideo::writeVideo(frames, output, options);
        if (!written.hasValue()) {
            base::log("GIFConverter: ", written.error().toString());
            deliver(std::move(completion), written.error());
            return;
        }
        base::log("Finished writing");
        deliver(std::move(completion), std::nullopt);
    });
}

} // namespace media
