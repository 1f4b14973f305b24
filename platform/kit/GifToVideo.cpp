/*
 * Encodes a sequence of timed images into a video file, pulling one frame at a time so a long
 * animation need not be decoded as a whole. The writeVideo overloads turn their input into a frame
 * source and hand it to write(), which sizes the video from the first frame, fits each frame to
 * that size and appends it at the running total of the durations. The encoder works on a hidden
 * temporary file that is renamed over the output only after writing has finished. The convert
 * overloads run the same path on the serial queue and hand the result to the main queue.
 */
#include "platform/kit/GifToVideo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>

#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/gif/GifReader.h"

namespace kit {

namespace {

    using FrameSource = GifToVideo::FrameSource;

    // With a multiple of 2, a side of 101 becomes 100 and a side of 1 becomes 2, so a tiny picture
    // still gets a side the multiple divides.
    int roundedSide(int side, int multiple)
    {
        // A multiple of zero or less counts as 1, which also keeps the remainder below from
        // dividing by zero.
        multiple = std::max(1, multiple);
        return std::max(multiple, side - side % multiple);
    }

    // The frame scaled to cover the video, centred, the overflow cut equally on both sides.
    base::Expected<Ref<gfx::Image>> fitFrame(const Ref<gfx::Image>& frame, gfx::IntSize videoSize)
    {
        gfx::Size shown = frame->size() * frame->scale();
        // An upright frame that already has the video's pixels is passed on as it is. A rotated
        // one is redrawn even when the sizes match, because its stored pixels are not in display
        // order.
        if (frame->orientation() == gfx::ImageOrientation::Up && frame->pixelSize() == videoSize)
            return frame;
        ASSIGN_OR_RETURN(auto bitmap, gfx::BitmapContext::createWithPixels(videoSize, gfx::Opaque::Yes));
        // The larger ratio makes the frame cover both sides. A 200 by 50 frame in a 100 by 100
        // video gives ratios 0.5 and 2, so it is drawn 400 by 100 from x = -150, and 150 pixels
        // fall away on the left and on the right.
        double scale = std::max(videoSize.width / shown.width, videoSize.height / shown.height);
        gfx::Size drawn = shown * scale;
        bitmap->context().setInterpolationQuality(gfx::InterpolationQuality::High);
        bitmap->context().drawImage(*frame,
            gfx::Rect(
                (videoSize.width - drawn.width) / 2, (videoSize.height - drawn.height) / 2, drawn.width, drawn.height));
        return bitmap->makeImage();
    }

    // The temporary file sits in the output's own folder, so the final rename stays within one
    // file system. The random seed tells processes apart and the atomic counter tells calls within
    // one process apart. The extension is kept, so "clip.mp4" gives a name such as
    // ".clip-123-0.mp4".
    std::filesystem::path temporaryBeside(const std::filesystem::path& output)
    {
        static std::atomic<uint64_t> counter { 0 };
        static const uint64_t seed = std::random_device {}();
        return output.parent_path()
            / ("." + output.stem().string() + "-" + std::to_string(seed & 0xffffff) + "-" + std::to_string(counter++)
                + output.extension().string());
    }

    base::Expected<void> write(size_t count, const FrameSource& frames, const std::filesystem::path& output,
        const GifToVideo::Options& options)
    {
        if (count == 0)
            return base::makeError(base::ErrorCode::InvalidArgument, "a video needs at least one frame");
        // The first frame is fetched before the writer exists because the video size depends on
        // it. It is kept for the loop, since the source is asked for each index only once.
        ASSIGN_OR_RETURN(GifToVideo::Frame first, frames(0));
        if (!first.image || first.image->pixelSize().isEmpty())
            return base::makeError(base::ErrorCode::InvalidArgument, "the first frame has no pixels");
        gfx::Size shown = first.image->size() * first.image->scale();
        gfx::IntSize videoSize = GifToVideo::videoSizeFor(
            { static_cast<int>(std::lround(shown.width)), static_cast<int>(std::lround(shown.height)) }, options);
        if (videoSize.isEmpty())
            return base::makeError(base::ErrorCode::InvalidArgument, "the video size is empty");

        std::error_code error;
        std::filesystem::path temporary = temporaryBeside(output);
        ASSIGN_OR_RETURN(Ref<av::AssetWriter> writer, av::AssetWriter::create(temporary));
        av::VideoSettings settings;
        settings.width = videoSize.width;
        settings.height = videoSize.height;
        // Centiseconds, the unit of GIF delays, are whole ticks of the app's 600 timescale.
        settings.timescale = av::Time::kPreferredTimescale;
        // Taken from the first frame alone: 0.04 seconds gives 25 frames per second. The fallback
        // of 10 only avoids dividing by zero, as the loop then rejects a first frame without a
        // positive duration.
        settings.expectedFrameRate = first.duration > 0 ? 1 / first.duration : 10;
        ASSIGN_OR_RETURN(Ref<av::AssetWriterInput> input, writer->addVideoInput(settings));
        RETURN_IF_ERROR(writer->startWriting());
        writer->startSession(av::Time::zero());

        // Start times come from the running total in seconds, so durations that are no whole number of ticks
        // do not add up their rounding.
        double elapsed = 0;
        // At 600 ticks per second a frame of 0.0125 seconds lasts 7.5 ticks. The third frame
        // starts at 0.025 seconds, exactly tick 15, where adding up durations rounded to 8 would
        // have put it at 16.
        for (size_t index = 0; index < count; ++index) {
            GifToVideo::Frame frame = std::move(first);
            if (index > 0) {
                ASSIGN_OR_RETURN(frame, frames(index));
            }
            if (!frame.image || !std::isfinite(frame.duration) || frame.duration <= 0)
                return base::makeError(base::ErrorCode::InvalidArgument,
                    "frame " + std::to_string(index) + " needs pixels and a positive duration");
            ASSIGN_OR_RETURN(Ref<gfx::Image> fitted, fitFrame(frame.image, videoSize));
            RETURN_IF_ERROR(input->appendImage(*fitted, av::Time::fromSeconds(elapsed)));
            elapsed += frame.duration;
        }
        // Frames are appended with a start time only, so this end time is what gives the last one
        // its duration.
        writer->endSession(av::Time::fromSeconds(elapsed));
        RETURN_IF_ERROR(writer->finishWriting());
        // Reached only once the file is complete, so an error returned earlier leaves whatever was
        // at the output untouched.
        std::filesystem::rename(temporary, output, error);
        if (error) {
            std::filesystem::remove(temporary, error);
            return base::makeError(base::ErrorCode::Io, "cannot move the video to " + output.string());
        }
        return {};
    }

    // The completion is posted to the main queue even if the caller is already there, so it does
    // not run inside this call. An empty completion drops the result.
    void deliver(std::function<void(base::Expected<void>)> completion, base::Expected<void> result)
    {
        if (!completion)
            return;
        base::DispatchQueue::main().async([completion = std::move(completion), result = std::move(result)]() mutable {
            completion(std::move(result));
        });
    }

} // namespace

base::DispatchQueue& GifToVideo::queue()
{
    // One serial queue, created on first use and shared by both convert overloads, keeps two
    // conversions from encoding at the same time.
    static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("com.convert.gif");
    return *queue;
}

gfx::IntSize GifToVideo::videoSizeFor(gfx::IntSize pixels, const Options& options)
{
    // A size set in the options is taken as it stands, without rounding to the multiple; write()
    // rejects it if it is empty.
    if (options.videoSize)
        return *options.videoSize;
    return { roundedSide(pixels.width, options.sideMultiple), roundedSide(pixels.height, options.sideMultiple) };
}

base::Expected<void> GifToVideo::writeVideo(
    size_t count, const FrameSource& frames, const std::filesystem::path& output, const Options& options)
{
    return write(count, frames, output, options);
}

base::Expected<void> GifToVideo::writeVideo(
    const std::vector<Frame>& frames, const std::filesystem::path& output, const Options& options)
{
    // The lambda may refer to the caller's vector because write() finishes with the source before
    // it returns.
    return write(
        frames.size(), [&](size_t index) -> base::Expected<Frame> { return frames[index]; }, output, options);
}

base::Expected<void> GifToVideo::writeVideo(const std::vector<Frame>& frames, const std::filesystem::path& output)
{
    return writeVideo(frames, output, Options());
}

base::Expected<void> GifToVideo::writeVideo(gfx::GifReader& gif, const std::filesystem::path& output)
{
    return write(
        gif.frameCount(),
        [&](size_t index) -> base::Expected<Frame> {
            // A frame that fails to decode returns its error through the source, which ends
            // write() at that index.
            ASSIGN_OR_RETURN(Ref<gfx::Image> image, gif.frameAt(index));
            return Frame { std::move(image), gif.frameDuration(index) };
        },
        output, Options());
}

void GifToVideo::convert(
    std::vector<Frame> frames, std::filesystem::path output, std::function<void(base::Expected<void>)> completion)
{
    // The frames, path and completion are moved into the task, since convert() returns before the
    // work has begun.
    queue().async(
        [frames = std::move(frames), output = std::move(output), completion = std::move(completion)]() mutable {
            deliver(std::move(completion), writeVideo(frames, output));
        });
}

void GifToVideo::convert(
    Ref<gfx::GifReader> gif, std::filesystem::path output, std::function<void(base::Expected<void>)> completion)
{
    queue().async([gif = std::move(gif), output = std::move(output), completion = std::move(completion)]() mutable {
        // The null check runs on the queue, so this error too arrives through the completion and
        // after the conversions queued earlier.
        if (!gif) {
            deliver(std::move(completion), base::makeError(base::ErrorCode::InvalidArgument, "no GIF to convert"));
            return;
        }
        deliver(std::move(completion), writeVideo(*gif, output));
    });
}

} // namespace kit
