#include "platform/kit/VideoToGif.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Paths.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/gif/GifDelayRounder.h"
#include "platform/gfx/gif/GifFrameEncoder.h"
#include "platform/gfx/gif/GifPaletteMap.h"
#include "platform/gfx/gif/GifWorkingMemory.h"

namespace kit {

namespace {

    // The most frames a second a GIF plays (its shortest played delay is 2 cs).
    constexpr double kFastestGifFrameRate = 100.0 / gfx::GifDelayRounder::kShortestPlayedDelay;
    // What the frames being quantised together may take, whatever the number of cores.
    constexpr size_t kFramesInFlightBudgetBytes = 128u << 20;
    // Frames of a length times a rate that fall short of a whole number by less than this are that number.
    constexpr double kFrameCountSlack = 1e-3;
    // Bytes per pixel of a frame in flight: the drawn picture and its snapped copy (4 each), the changed part
    // (up to 4), the palette indices (1) and the compressed bytes (at most about 1).
    constexpr size_t kBytesPerFrameInFlight = 14;
    // And per pixel of the video frame it is drawn from, held until it is drawn.
    constexpr size_t kBytesPerSourcePixel = 4;
    // A palette is kept while the frames' error against it stays within this many times what the frame it was
    // made from had: looser, pictures lose colours the scene gained; tighter, the quantiser runs for nothing.
    constexpr double kPaletteDrift = 1.15;
    // A pixel within this much a channel of the colour last drawn there is left as shown: a video's
    // compression leaves such differences all over still areas, which would otherwise be drawn (and dithered
    // anew) frame after frame.
    constexpr int kUnchangedTolerance = 4;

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

    // The file header: the logical screen with the first palette as the file's colour table (red, green and
    // blue of a power of two entries), and the looping extension.
    std::vector<uint8_t> gifHeader(gfx::IntSize size, int loopCount, const std::vector<uint8_t>& rgbTable)
    {
        std::vector<uint8_t> bytes = { 'G', 'I', 'F', '8', '9', 'a' };
        appendLittleEndian16(bytes, size.width);
        appendLittleEndian16(bytes, size.height);
        int sizeBits = 0;
        while ((size_t(2) << sizeBits) < rgbTable.size() / 3)
            ++sizeBits;
        bytes.insert(bytes.end(), { static_cast<uint8_t>(0xF0 | sizeBits), 0x00, 0x00 });
        bytes.insert(bytes.end(), rgbTable.begin(), rgbTable.end());
        bytes.insert(
            bytes.end(), { 0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01 });
        appendLittleEndian16(bytes, std::clamp(loopCount, 0, 65535));
        bytes.push_back(0x00);
        return bytes;
    }

    // One place in a batch of frames, with the buffers it keeps from batch to batch.
    struct Slot {
        std::optional<av::VideoFrame> source;
        double seconds { 0 };
        int delay { 0 };
        // The frame drawn turned and scaled, when it is shown otherwise than stored.
        std::unique_ptr<gfx::BitmapContext> bitmap;
        std::vector<uint32_t> snapped;
        gfx::GifFramePixels planned;
        std::shared_ptr<const gfx::GifPaletteMap> palette;
        gfx::GifIndexedPixels indexed;
        std::vector<int32_t> scratch;
        std::optional<base::Expected<std::vector<uint8_t>>> chunk;
    };

    // The frame as the track's transform shows it, scaled to the GIF's size, into the slot's snapped pixels.
    base::Expected<void> drawFrame(
        const gfx::Image& frame, const gfx::AffineTransform& linear, gfx::IntSize outputSize, Slot& slot)
    {
        gfx::Rect natural(0, 0, frame.pixelWidth(), frame.pixelHeight());
        gfx::Rect shown = natural.applying(linear);
        if (!slot.bitmap) {
            ASSIGN_OR_RETURN(slot.bitmap, gfx::BitmapContext::createWithPixels(outputSize, gfx::Opaque::Yes));
        }
        gfx::GraphicsContext& context = slot.bitmap->context();
        context.save();
        // The frame's edges blend with what is below them: black, as in a new bitmap.
        context.setFillColor(gfx::Color { 0, 0, 0, 1 });
        context.fillRect({ 0, 0, double(outputSize.width), double(outputSize.height) });
        context.setInterpolationQuality(gfx::InterpolationQuality::High);
        context.scale(outputSize.width / shown.width(), outputSize.height / shown.height());
        context.translate(-shown.minX(), -shown.minY());
        context.concatCTM(linear);
        context.drawImage(frame, natural);
        context.restore();
        cairo_surface_t* surface = slot.bitmap->surface();
        cairo_surface_flush(surface);
        gfx::GifFrameEncoder::snapPixels(cairo_image_surface_get_data(surface),
            static_cast<size_t>(cairo_image_surface_get_stride(surface)), outputSize, slot.snapped);
        return {};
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

base::Installed<VideoToGif::BatchWritten, std::mutex>& VideoToGif::batchWrittenHook()
{
    static base::Installed<BatchWritten, std::mutex> hook;
    return hook;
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
    gfx::GifWorkingMemory quantiserMemory;

    // Frames are taken in batches: decoding, planning and choosing palettes stay in order on this thread;
    // drawing, snapping, remapping and compressing run in parallel. A batch holds as many frames as a fixed
    // memory budget allows, never more than the pool works on at once, so the peak does not grow with the
    // number of cores. Each place in a batch keeps its buffers from batch to batch: frames after the first
    // take no fresh memory.
    const bool drawn = !linear.isIdentity() || gifSize != natural;
    const size_t bytesPerFrame = static_cast<size_t>(gifSize.width) * gifSize.height * kBytesPerFrameInFlight
        + static_cast<size_t>(natural.width) * natural.height * kBytesPerSourcePixel;
    const size_t batchSize = std::clamp<size_t>(
        kFramesInFlightBudgetBytes / std::max<size_t>(bytesPerFrame, 1), 1, base::parallelForThreadCount());
    auto noFrames
        = [&] { return reader->error().value_or(base::makeError(base::ErrorCode::Decode, "the video has no frames")); };
    // Rendered frames are opaque, so no frame ever has to clear pixels for the next one.
    gfx::GifFramePlanner planner(gifSize, kUnchangedTolerance);
    std::vector<Slot> slots(batchSize);
    size_t filled = 0;
    // The palette frames are mapped to while they fit it, how well the frame it was made from fits it, and
    // the first one, which the file's header carries.
    std::shared_ptr<const gfx::GifPaletteMap> palette;
    std::shared_ptr<const gfx::GifPaletteMap> filePalette;
    double paletteFit = 0;
    auto newPalette = [&](const Slot& slot) -> base::Expected<void> {
        ASSIGN_OR_RETURN(std::unique_ptr<gfx::GifPaletteMap> made,
            gfx::GifPaletteMap::quantise(slot.snapped, gifSize, request.quality));
        palette = std::move(made);
        paletteFit = std::max(palette->meanError(slot.snapped), palette->meanError(slot.planned.rgba));
        if (!filePalette) {
            filePalette = palette;
            RETURN_IF_ERROR(file.write(gifHeader(gifSize, request.loopCount, filePalette->colorTable())));
        }
        return {};
    };
    auto batchWritten = batchWrittenHook().value();
    auto cancelled = [&] { return request.cancelled && request.cancelled->load(); };
    auto cancelledError = [] { return base::makeError(base::ErrorCode::Cancelled, "the GIF's making was cancelled"); };
    // The seconds of the movie written so far: the share made, whether frames are sampled or kept.
    double writtenSeconds = 0;
    auto flush = [&]() -> base::Expected<void> {
        if (cancelled())
            return cancelledError();
        std::vector<std::optional<base::Expected<void>>> drawnFrames(filled);
        base::parallelFor(filled, 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                Slot& slot = slots[i];
                if (drawn) {
                    drawnFrames[i] = drawFrame(*slot.source->image(), linear, gifSize, slot);
                } else {
                    gfx::GifFrameEncoder::snapPixels(
                        slot.source->bytes(), slot.source->bytesPerRow(), slot.source->size(), slot.snapped);
                    drawnFrames[i] = base::Expected<void> {};
                }
                slot.source.reset();
            }
        });
        for (size_t i = 0; i < filled; ++i) {
            RETURN_IF_ERROR(*drawnFrames[i]);
            Slot& slot = slots[i];
            planner.plan(slot.snapped, nullptr, slot.planned);
            // Taken in frame order: each frame's rounding is carried into the next.
            slot.delay = delays.centiseconds(slot.seconds);
            // A frame its palette no longer fits (another scene) gets a palette of its own, which the frames
            // after it keep while they fit.
            if (!palette || palette->meanError(slot.planned.rgba) > kPaletteDrift * paletteFit)
                RETURN_IF_ERROR(newPalette(slot));
            slot.palette = palette;
        }
        base::parallelFor(filled, 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                Slot& slot = slots[i];
                slot.indexed.rect = slot.planned.rect;
                slot.indexed.disposal = slot.planned.disposal;
                slot.palette->remap(slot.planned, request.quality.dithering, slot.indexed.indices, slot.scratch);
                slot.chunk = slot.palette == filePalette
                    ? gfx::GifFrameEncoder::encode(slot.indexed, slot.delay, slot.palette->transparentIndex())
                    : gfx::GifFrameEncoder::encode(
                        slot.indexed, slot.delay, slot.palette->transparentIndex(), slot.palette->colorTable());
            }
        });
        for (size_t i = 0; i < filled; ++i) {
            Slot& slot = slots[i];
            slot.palette = nullptr;
            if (!slot.chunk->hasValue())
                return slot.chunk->error();
            RETURN_IF_ERROR(file.write(slot.chunk->value()));
            slot.chunk.reset();
            writtenSeconds += slot.seconds;
        }
        filled = 0;
        double made = length > 0 ? std::clamp(writtenSeconds / length, 0.0, 1.0) : 1;
        if (request.progress)
            request.progress(made);
        if (batchWritten)
            batchWritten(made);
        return {};
    };
    size_t added = 0;
    auto add = [&](const av::VideoFrame& source, double seconds) -> base::Expected<void> {
        if (cancelled())
            return cancelledError();
        slots[filled].source = source;
        slots[filled].seconds = seconds;
        ++filled;
        ++added;
        if (filled == batchSize)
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
    // A cancel that came during the last batch still leaves no GIF.
    if (cancelled())
        return cancelledError();
    RETURN_IF_ERROR(file.write({ 0x3B }));
    RETURN_IF_ERROR(file.commit());
    return destination;
}

void VideoToGif::createGif(Request request, std::function<void(base::Expected<std::filesystem::path>)> completion)
{
    if (auto progress = std::exchange(request.progress, nullptr)) {
        request.progress = [progress = std::move(progress)](double made) {
            base::DispatchQueue::main().async([progress, made] { progress(made); });
        };
    }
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
