#include "platform/gfx/gif/GifWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <gif_lib.h>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifFrameEncoder.h"
#include "platform/gfx/gif/GifWorkingMemory.h"

namespace gfx {

namespace {

    constexpr int kMaximumGifSide = 65535;

    int appendToVector(GifFileType* gif, const GifByteType* bytes, int length)
    {
        auto* output = static_cast<std::vector<uint8_t>*>(gif->UserData);
        output->insert(output->end(), bytes, bytes + length);
        return length;
    }

    // A task takes at least this many pixels: small frames (or small changed parts) go several to a task, so
    // a few workers do them instead of every worker waking for a sliver.
    constexpr size_t kPixelsPerTask = 128 * 1024;

    // Runs body(i) for every frame, frames of `pixelsEach` pixels grouped so each task has enough work.
    template<typename Body> void forEachFrame(size_t count, size_t pixelsEach, const Body& body)
    {
        size_t grain = std::max<size_t>(1, kPixelsPerTask / std::max<size_t>(pixelsEach, 1));
        base::parallelFor(count, grain, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                body(i);
        });
    }

} // namespace

GifWriter::GifWriter()
    : GifWriter(Options {})
{
}

GifWriter::GifWriter(Options options)
    : m_options(options)
{
}

GifWriter::~GifWriter() = default;

void GifWriter::setLoopCount(int loopCount)
{
    m_loopCount = std::clamp(loopCount, 0, 65535);
}

base::Expected<void> GifWriter::addFrame(const Ref<Image>& image, double delay)
{
    if (!image)
        return base::makeError(base::ErrorCode::InvalidArgument, "GIF frame without an image");
    if (!std::isfinite(delay) || delay < 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "GIF frame delay must be zero or more seconds");
    Ref<Image> upright = image->redrawnUpright();
    IntSize size = upright ? upright->pixelSize() : IntSize {};
    if (size.isEmpty())
        return base::makeError(base::ErrorCode::InvalidArgument, "GIF frame has no pixels");
    if (size.width > kMaximumGifSide || size.height > kMaximumGifSide)
        return base::makeError(
            base::ErrorCode::TooLarge, "GIF frame " + size.toString() + " is over 65535 pixels a side");
    if (m_frames.empty())
        m_canvasSize = size;
    else if (size != m_canvasSize)
        return base::makeError(base::ErrorCode::InvalidArgument,
            "GIF frame " + size.toString() + " differs from the first frame's " + m_canvasSize.toString());
    m_frames.push_back({ std::move(upright), m_delays.centiseconds(delay) });
    return {};
}

base::Expected<std::vector<uint8_t>> GifWriter::encode() const
{
    if (m_frames.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "a GIF needs at least one frame");
    size_t count = m_frames.size();
    GifWorkingMemory workingMemory;

    // A frame must be disposed to the background where the next one (the first again, when the animation
    // loops) turns drawn pixels transparent; that needs the next frame's pixels only when it has such pixels.
    const size_t canvasPixels = static_cast<size_t>(m_canvasSize.width) * m_canvasSize.height;
    std::vector<char> transparent(count);
    forEachFrame(count, canvasPixels,
        [&](size_t i) { transparent[i] = GifFrameEncoder::hasTransparentPixels(*m_frames[i].image); });

    // Frames are planned in order: each draws only what changed on the canvas the ones before left. Planning
    // is cheap and deterministic, so it runs twice, a batch of frames at a time, and only a batch of frames'
    // pixels is held at once: first to count the colours the frames draw, for one palette, then to remap the
    // frames to it and compress them, in parallel. The snapped frames' buffers and the planned frames are
    // reused from batch to batch and pass to pass, so frames take no fresh (zeroed) memory each.
    const size_t batch = 2 * base::parallelForThreadCount();
    std::vector<std::vector<uint32_t>> spare;
    std::vector<GifFramePixels> planned;
    auto planFrames = [&](const std::function<base::Expected<void>(size_t first, std::vector<GifFramePixels>&)>& use)
        -> base::Expected<void> {
        std::vector<std::vector<uint32_t>> snapped(count);
        std::vector<char> isSnapped(count, false);
        GifFramePlanner planner(m_canvasSize);
        for (size_t begin = 0; begin < count; begin += batch) {
            size_t end = std::min(count, begin + batch);
            size_t lookahead = std::min(count, end + 1);
            std::vector<size_t> toSnap;
            for (size_t i = begin; i < lookahead; ++i) {
                if (isSnapped[i])
                    continue;
                toSnap.push_back(i);
                isSnapped[i] = true;
                if (!spare.empty()) {
                    snapped[i] = std::move(spare.back());
                    spare.pop_back();
                }
            }
            forEachFrame(toSnap.size(), canvasPixels,
                [&](size_t k) { GifFrameEncoder::snapPixels(*m_frames[toSnap[k]].image, snapped[toSnap[k]]); });
            planned.resize(end - begin);
            for (size_t i = begin; i < end; ++i) {
                size_t following = (i + 1) % count;
                planner.plan(snapped[i], transparent[following] ? &snapped[following] : nullptr, planned[i - begin]);
                // The first frame's pixels stay while the last frame may still need them.
                if (i > 0 || !transparent[0])
                    spare.push_back(std::move(snapped[i]));
            }
            RETURN_IF_ERROR(use(begin, planned));
        }
        return {};
    };

    ASSIGN_OR_RETURN(std::unique_ptr<GifSharedPalette> palette, GifSharedPalette::create(m_options));
    RETURN_IF_ERROR(planFrames([&](size_t, std::vector<GifFramePixels>& frames) -> base::Expected<void> {
        return palette->addColors(frames);
    }));
    RETURN_IF_ERROR(palette->makePalette());

    std::vector<std::optional<base::Expected<std::vector<uint8_t>>>> chunks(count);
    RETURN_IF_ERROR(planFrames([&](size_t first, std::vector<GifFramePixels>& frames) -> base::Expected<void> {
        size_t pixels = 0;
        for (const GifFramePixels& frame : frames)
            pixels += frame.rgba.size();
        forEachFrame(frames.size(), pixels / frames.size(), [&](size_t k) {
            auto indexed = palette->remap(frames[k]);
            if (!indexed.hasValue()) {
                chunks[first + k] = indexed.error();
                return;
            }
            chunks[first + k] = GifFrameEncoder::encode(
                indexed.value(), m_frames[first + k].delayCentiseconds, palette->transparentIndex());
        });
        return {};
    }));
    size_t total = 0;
    for (auto& chunk : chunks) {
        if (!chunk->hasValue())
            return chunk->error();
        total += chunk->value().size();
    }

    std::vector<uint8_t> bytes;
    bytes.reserve(total + 64);
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendToVector, &error);
    if (!gif)
        return base::makeError(base::ErrorCode::Encode, "GIF encoder: " + std::string(GifErrorString(error)));
    EGifSetGifVersion(gif, true);
    // A GIF colour table holds a power of two entries.
    const std::vector<uint8_t>& table = palette->colorTable();
    size_t entries = 2;
    while (entries < table.size() / 4)
        entries *= 2;
    std::vector<GifColorType> colors(entries, GifColorType { 0, 0, 0 });
    for (size_t i = 0; i < table.size() / 4; ++i)
        colors[i] = { table[i * 4], table[i * 4 + 1], table[i * 4 + 2] };
    ColorMapObject* colorMap = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    bool ok = colorMap && EGifPutScreenDesc(gif, m_canvasSize.width, m_canvasSize.height, 8, 0, colorMap) != GIF_ERROR;
    if (colorMap)
        GifFreeMapObject(colorMap);
    const GifByteType loopBlock[]
        = { 1, static_cast<GifByteType>(m_loopCount & 0xFF), static_cast<GifByteType>(m_loopCount >> 8) };
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR
        && EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR
        && EGifPutExtensionBlock(gif, sizeof(loopBlock), loopBlock) != GIF_ERROR
        && EGifPutExtensionTrailer(gif) != GIF_ERROR;
    if (!ok) {
        std::string message = "GIF header: " + std::string(GifErrorString(gif->Error));
        EGifCloseFile(gif, &error);
        return base::makeError(base::ErrorCode::Encode, message);
    }
    // The frames were encoded on their own; giflib writes straight to `bytes`, so they go in between.
    for (auto& chunk : chunks)
        bytes.insert(bytes.end(), chunk->value().begin(), chunk->value().end());
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        return base::makeError(base::ErrorCode::Encode, "GIF trailer: " + std::string(GifErrorString(error)));
    return bytes;
}

base::Expected<void> GifWriter::writeToFile(const std::string& path) const
{
    ASSIGN_OR_RETURN(std::vector<uint8_t> bytes, encode());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return base::makeError(base::ErrorCode::Io, "cannot create " + path);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return base::makeError(base::ErrorCode::Io, "cannot write " + path);
    }
    return {};
}

} // namespace gfx
