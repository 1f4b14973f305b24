#include "platform/kit/VideoToGif.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Paths.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GifDelayRounder.h"
#include "platform/gfx/GifFrameEncoder.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"

namespace kit {

namespace {

    // The most frames a second a GIF plays (its shortest played delay is 2 cs).
    constexpr double kFastestGifFrameRate = 100.0 / gfx::GifDelayRounder::kShortestPlayedDelay;
    // What the frames being quantised together may take, whatever the number of cores.
    constexpr size_t kFramesInFlightBudgetBytes = 128u << 20;
    // Frames of a length times a rate that fall short of a whole number by less than this are that number.
    constexpr double kFrameCountSlack = 1e-3;
    // Bytes per pixel of a frame in flight: the rendered picture and its snapped copy (4 each), the changed
    // part (up to 4), the quantiser's floating-point copy (16) and the palette indices (1).
    constexpr size_t kBytesPerFrameInFlight = 29;

    std::string uniqueSuffix()
    {
        static std::atomic<uint64_t> counter { 0 };
        static const uint64_t seed = std::random_device {}();
        char suffix[40];
        std::snprintf(suffix, sizeof(suffix), "%08llx-%llu", static_cast<unsigned long long>(seed & 0xffffffff),
            static_cast<unsigned long long>(counter.fetch_add(1)));
        return suffix;
    }

    void appendLittleEndian16(std::vector<uint8_t>& bytes, int value)
    {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }

    // The file header: the logical screen (no global palette; every frame brings its own) and the looping
    // extension.
    std::vector<uint8_t> gifHeader(gfx::IntSize size, int loopCount)
    {
        std::vector<uint8_t> bytes = { 'G', 'I', 'F', '8', '9', 'a' };
        appendLittleEndian16(bytes, size.width);
        appendLittleEndian16(bytes, size.height);
        bytes.insert(bytes.end(), { 0x00, 0x00, 0x00 });
        bytes.insert(
            bytes.end(), { 0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01 });
        appendLittleEndian16(bytes, std::clamp(loopCount, 0, 65535));
        bytes.push_back(0x00);
        return bytes;
    }

    // The frame as the track's transform shows it, scaled to the GIF's size.
    base::Expected<Ref<gfx::Image>> renderFrame(
        const gfx::Image& frame, const gfx::AffineTransform& transform, gfx::IntSize outputSize)
    {
        gfx::AffineTransform linear { transform.a, transform.b, transform.c, transform.d, 0, 0 };
        gfx::Rect natural(0, 0, frame.pixelWidth(), frame.pixelHeight());
        gfx::Rect shown = natural.applying(linear);
        ASSIGN_OR_RETURN(auto bitmap, gfx::BitmapContext::createWithPixels(outputSize, gfx::Opaque::Yes));
        gfx::GraphicsContext& context = bitmap->context();
        context.setInterpolationQuality(gfx::InterpolationQuality::High);
        context.scale(outputSize.width / shown.width(), outputSize.height / shown.height());
        context.translate(-shown.minX(), -shown.minY());
        context.concatCTM(linear);
        context.drawImage(frame, natural);
        return bitmap->makeImage();
    }

    class GifFile {
    public:
        explicit GifFile(std::filesystem::path destination)
            : m_destination(std::move(destination))
            , m_temporary(m_destination.parent_path()
                  / ("." + m_destination.filename().string() + "." + uniqueSuffix() + ".part"))
        {
        }
        ~GifFile()
        {
            if (!m_committed) {
                m_stream.close();
                std::error_code ignored;
                std::filesystem::remove(m_temporary, ignored);
            }
        }

        base::Expected<void> open()
        {
            m_stream.open(m_temporary, std::ios::binary | std::ios::trunc);
            if (!m_stream)
                return base::makeError(base::ErrorCode::Io, "cannot create " + m_temporary.string());
            return {};
        }
        base::Expected<void> write(const std::vector<uint8_t>& bytes)
        {
            m_stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!m_stream)
                return base::makeError(base::ErrorCode::Io, "cannot write " + m_temporary.string());
            return {};
        }
        base::Expected<void> commit()
        {
            m_stream.close();
            if (!m_stream)
                return base::makeError(base::ErrorCode::Io, "cannot write " + m_temporary.string());
            std::error_code error;
            std::filesystem::rename(m_temporary, m_destination, error);
            if (error)
                return base::makeError(base::ErrorCode::Io, "cannot move the GIF to " + m_destination.string());
            m_committed = true;
            return {};
        }

    private:
        std::filesystem::path m_destination;
        std::filesystem::path m_temporary;
        std::ofstream m_stream;
        bool m_committed { false };
    };

} // namespace

double VideoToGif::scaleFactor(ScalePreset preset)
{
    switch (preset) {
    case ScalePreset::VeryLow:
        return 0.2;
    case ScalePreset::Low:
        return 0.3;
    case ScalePreset::Medium:
        return 0.5;
    case ScalePreset::High:
        return 0.7;
    case ScalePreset::Original:
        break;
    }
    return 1;
}

base::Expected<std::filesystem::path> VideoToGif::makeGif(const Request& request)
{
    ASSIGN_OR_RETURN(Ref<av::Asset> asset, av::Asset::open(request.sourceUrl));
    std::optional<av::AssetTrack> track = asset->firstTrack(av::MediaType::Video);
    if (!track)
        return base::makeError(base::ErrorCode::NotFound, "the movie has no video: " + request.sourceUrl.string());
    double length = asset->duration().seconds();
    double rate = request.frameRate.value_or(std::max<double>(track->nominalFrameRate, 4));
    if (!std::isfinite(rate) || rate <= 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "the frame rate must be positive");
    // A GIF frame lasts at least 2 cs; sampling faster would only make the GIF play slower than the movie.
    rate = std::min(rate, kFastestGifFrameRate);
    // The nominal rate is a float (200/17 reads as 11.7647057), so a length of whole frames can come out a
    // hair short of its count; the slack keeps the last frame.
    int64_t count = static_cast<int64_t>(std::floor(length * rate + kFrameCountSlack));
    if (count <= 0 && !request.keepsFrameTimes)
        return base::makeError(base::ErrorCode::InvalidArgument, "the video is too short for one GIF frame");

    gfx::IntSize natural { static_cast<int>(track->naturalSize.width), static_cast<int>(track->naturalSize.height) };
    gfx::AffineTransform linear { track->preferredTransform.a, track->preferredTransform.b, track->preferredTransform.c,
        track->preferredTransform.d, 0, 0 };
    gfx::Rect shown = gfx::Rect(0, 0, natural.width, natural.height).applying(linear);
    double factor = scaleFactor(request.scalePreset);
    gfx::IntSize gifSize { std::max(1, static_cast<int>(std::lround(shown.width() * factor))),
        std::max(1, static_cast<int>(std::lround(shown.height() * factor))) };
    if (gifSize.width > 65535 || gifSize.height > 65535)
        return base::makeError(base::ErrorCode::TooLarge, "the GIF would be over 65535 pixels a side");
    gfx::GifDelayRounder delays;

    ASSIGN_OR_RETURN(Ref<av::AssetReader> reader, av::AssetReader::create(asset));
    RETURN_IF_ERROR(reader->addVideoOutput(av::VideoPixelFormat::BGRA));
    RETURN_IF_ERROR(reader->startReading());

    std::filesystem::path destination
        = request.destinationUrl.value_or(base::Paths::tmp() / ("vantor-" + uniqueSuffix() + ".gif"));
    GifFile file(destination);
    RETURN_IF_ERROR(file.open());
    RETURN_IF_ERROR(file.write(gifHeader(gifSize, request.loopCount)));

    // Frames are taken in batches: decoding and planning stay in order on this thread, quantising runs in
    // parallel. A batch holds as many frames as a fixed memory budget allows (each frame in flight costs its
    // picture, its snapped pixels, the changed part and the quantiser's working copy), never more than the
    // pool can quantise at once, so the peak does not grow with the number of cores.
    const size_t bytesPerFrame = static_cast<size_t>(gifSize.width) * gifSize.height * kBytesPerFrameInFlight;
    const size_t batchSize = std::clamp<size_t>(
        kFramesInFlightBudgetBytes / std::max<size_t>(bytesPerFrame, 1), 1, base::parallelForThreadCount());
    auto noFrames
        = [&] { return reader->error().value_or(base::makeError(base::ErrorCode::Decode, "the video has no frames")); };
    // Rendered frames are opaque, so no frame ever has to clear pixels for the next one.
    gfx::GifFramePlanner planner(gifSize);
    std::vector<Ref<gfx::Image>> batch;
    std::vector<double> batchSeconds;
    auto flush = [&]() -> base::Expected<void> {
        std::vector<std::vector<uint32_t>> snapped(batch.size());
        base::parallelFor(batch.size(), 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                snapped[i] = gfx::GifFrameEncoder::snappedPixels(*batch[i]);
                batch[i] = nullptr;
            }
        });
        std::vector<gfx::GifFramePixels> planned(batch.size());
        for (size_t i = 0; i < batch.size(); ++i) {
            planned[i] = planner.plan(snapped[i], nullptr);
            std::vector<uint32_t>().swap(snapped[i]);
        }
        // Taken in frame order: each frame's rounding is carried into the next.
        std::vector<int> delay(batch.size());
        for (size_t i = 0; i < batch.size(); ++i)
            delay[i] = delays.centiseconds(batchSeconds[i]);
        std::vector<std::optional<base::Expected<std::vector<uint8_t>>>> chunks(batch.size());
        base::parallelFor(batch.size(), 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                chunks[i] = gfx::GifFrameEncoder::encode(planned[i], delay[i], request.quality);
                std::vector<uint32_t>().swap(planned[i].rgba);
            }
        });
        for (auto& chunk : chunks) {
            if (!chunk->hasValue())
                return chunk->error();
            RETURN_IF_ERROR(file.write(chunk->value()));
        }
        batch.clear();
        batchSeconds.clear();
        return {};
    };
    size_t added = 0;
    // A video frame sampled again (a GIF rate above the video's) is drawn once.
    std::optional<av::VideoFrame> lastSource;
    Ref<gfx::Image> lastRendered;
    auto add = [&](const av::VideoFrame& source, double seconds) -> base::Expected<void> {
        if (!lastSource || lastSource->bytes() != source.bytes()) {
            ASSIGN_OR_RETURN(lastRendered, renderFrame(*source.image(), linear, gifSize));
            lastSource = source;
        }
        batch.push_back(lastRendered);
        batchSeconds.push_back(seconds);
        ++added;
        if (batch.size() >= batchSize)
            RETURN_IF_ERROR(flush());
        return {};
    };
    if (request.keepsFrameTimes) {
        std::optional<av::VideoFrame> current = reader->copyNextVideoFrame();
        std::optional<av::VideoFrame> following = reader->copyNextVideoFrame();
        if (!current)
            return noFrames();
        while (current) {
            double start = current->presentationTime().seconds();
            if (start >= length)
                break;
            double end = following ? std::min(following->presentationTime().seconds(), length) : length;
            // A frame replaced at the instant it appears is never seen.
            if (end > start)
                RETURN_IF_ERROR(add(*current, end - start));
            current = std::move(following);
            following = reader->copyNextVideoFrame();
            if (reader->status() == av::AssetReader::Status::Failed)
                return *reader->error();
        }
    } else {
        for (int64_t index = 0; index < count; ++index) {
            av::Time time
                = av::Time::fromSeconds(length * static_cast<double>(index) / static_cast<double>(count), 90000);
            // Only the frames sampled are converted; the ones between are decoded and dropped.
            std::optional<av::VideoFrame> shown = reader->copyVideoFrameAt(time);
            if (reader->status() == av::AssetReader::Status::Failed)
                return *reader->error();
            if (!shown)
                return noFrames();
            RETURN_IF_ERROR(add(*shown, 1 / rate));
        }
    }
    if (added == 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "the video is too short for one GIF frame");
    RETURN_IF_ERROR(flush());
    RETURN_IF_ERROR(file.write({ 0x3B }));
    RETURN_IF_ERROR(file.commit());
    return destination;
}

void VideoToGif::createGif(Request request, std::function<void(base::Expected<std::filesystem::path>)> completion)
{
    base::DispatchQueue::global().async([request = std::move(request), completion = std::move(completion)]() mutable {
        base::Expected<std::filesystem::path> result = makeGif(request);
        if (!completion)
            return;
        base::DispatchQueue::main().async([completion = std::move(completion), result = std::move(result)]() mutable {
            completion(std::move(result));
        });
    });
}

} // namespace kit
