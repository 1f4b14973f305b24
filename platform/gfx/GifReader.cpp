/*
 * Plays a GIF held in memory, giving any frame as a finished picture along with its timing. The
 * bytes are scanned once for their structure, and pixels are decoded when frameAt asks for them.
 * Frames build on each other, so a canvas is carried forward from call to call: asking in rising
 * order decodes each frame once, while going back replays from the first. The canvas, the position
 * in the file and the last picture are shared state that frameAt guards with a mutex; the timing
 * methods read just the scanned records.
 */
#include "platform/gfx/GifReader.h"

#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "platform/gfx/Image.h"

namespace gfx {

namespace {

    // Players show delays of 0 and 1 centisecond at 0.1 s: such files were made for browsers that never ran
    // them faster.
    constexpr int kSmallestHonouredDelay = 2;
    // A delay of 1 centisecond thus plays for 0.1 s, longer than a delay of 2, which is kept at
    // 0.02 s.
    constexpr double kDelayForTooShort = 0.1;
    constexpr double kDurationWithoutDelay = 0.02;

} // namespace

base::Expected<Ref<GifReader>> GifReader::create(std::span<const uint8_t> bytes)
{
    // Copied because frames are decoded long after this call, when the caller's bytes may be gone.
    return create(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

base::Expected<Ref<GifReader>> GifReader::create(std::vector<uint8_t> bytes)
{
    // Scanned before the bytes are moved into the reader. A scan that fails returns its error, so
    // no reader exists without a structure.
    ASSIGN_OR_RETURN(GifStructure structure, GifStream::scan(bytes));
    return base::makeRef<GifReader>(base::PassKey<GifReader>(), std::move(bytes), std::move(structure));
}

GifReader::GifReader(base::PassKey<GifReader>, std::vector<uint8_t> bytes, GifStructure structure)
    : m_bytes(std::move(bytes))
    , m_structure(std::move(structure))
{
}

std::optional<double> GifReader::unclampedDelayTime(size_t index) const
{
    const GifFrameRecord& record = frameRecord(index);
    if (!record.hasControlExtension)
        return std::nullopt;
    return record.delayCentiseconds / 100.0;
}

std::optional<double> GifReader::delayTime(size_t index) const
{
    const GifFrameRecord& record = frameRecord(index);
    if (!record.hasControlExtension)
        return std::nullopt;
    return frameDurationForDelay(record.delayCentiseconds);
}

// Unlike delayTime, this has a number for a frame without a control extension too: 0.02 s.
double GifReader::frameDuration(size_t index) const
{
    const GifFrameRecord& record = frameRecord(index);
    return frameDurationForDelay(
        record.hasControlExtension ? std::optional<int>(record.delayCentiseconds) : std::nullopt);
}

double GifReader::frameDurationForDelay(std::optional<int> delayCentiseconds)
{
    if (!delayCentiseconds)
        return kDurationWithoutDelay;
    if (*delayCentiseconds < kSmallestHonouredDelay)
        return kDelayForTooShort;
    return *delayCentiseconds / 100.0;
}

base::Expected<Ref<Image>> GifReader::frameAt(size_t index)
{
    if (index >= frameCount())
        return base::makeError(base::ErrorCode::InvalidArgument,
            "GIF frame " + std::to_string(index) + " of " + std::to_string(frameCount()));

    std::lock_guard lock(m_mutex);
    // Answers a repeated request without touching the canvas, which has already moved past this
    // frame.
    if (m_cachedIndex == index)
        return m_cachedFrame;

    // Each frame draws on what the frames before it left, so going back means starting over.
    if (m_canvas.empty() || index < m_nextFrame)
        resetCanvas();

    IntRect canvasRect { 0, 0, canvasSize().width, canvasSize().height };
    std::optional<base::Expected<Ref<Image>>> result;
    std::vector<uint32_t> saved;
    // After frame 5, asking for 7 decodes 6 and 7; asking for 3 starts again and decodes 0 to 3.
    for (size_t k = m_nextFrame; k <= index; ++k) {
        const GifFrameRecord& record = m_structure.frames[k];
        IntRect area = record.rect.intersection(canvasRect);
        // A frame that fails to decode does not end the loop: it draws nothing, its disposal still
        // applies, and later frames can be shown.
        auto decoded = GifStream::decodeFrame(m_bytes, record, canvasSize());

        // Saved before drawing, and just the part inside the canvas, so that the same rows can be
        // put back afterwards.
        if (record.disposal == GifDisposal::RestoreToPrevious && !area.isEmpty()) {
            saved.resize(static_cast<size_t>(area.width) * area.height);
            for (int y = 0; y < area.height; ++y)
                std::memcpy(saved.data() + static_cast<size_t>(y) * area.width,
                    m_canvas.data() + static_cast<size_t>(area.y + y) * canvasRect.width + area.x,
                    area.width * sizeof(uint32_t));
        }
        if (decoded.hasValue())
            drawFrame(decoded.value());

        // The picture is taken before disposal, which prepares the canvas for the next frame and
        // must not show in this one.
        if (k == index) {
            if (decoded.hasValue())
                result = snapshot();
            else
                result = decoded.error();
        }

        if (area.isEmpty())
            continue;
        if (record.disposal == GifDisposal::RestoreToBackground) {
            // The background shows through as transparency, as browsers and the platform draw it.
            for (int y = area.y; y < area.maxY(); ++y)
                std::fill_n(m_canvas.data() + static_cast<size_t>(y) * canvasRect.width + area.x, area.width, 0u);
        } else if (record.disposal == GifDisposal::RestoreToPrevious) {
            for (int y = 0; y < area.height; ++y)
                std::memcpy(m_canvas.data() + static_cast<size_t>(area.y + y) * canvasRect.width + area.x,
                    saved.data() + static_cast<size_t>(y) * area.width, area.width * sizeof(uint32_t));
        }
    }
    // Moves on even after a failure, since the canvas already has this frame's disposal applied.
    m_nextFrame = index + 1;

    // Errors are not cached, so asking for the same frame again replays from the start.
    if (result->hasValue()) {
        m_cachedIndex = index;
        m_cachedFrame = result->value();
    }
    // Set by now: after the reset check m_nextFrame is at most `index`, so the loop reached it.
    return std::move(*result);
}

void GifReader::resetCanvas()
{
    // The size was checked against the image limits when the file was scanned.
    m_canvas.assign(static_cast<size_t>(canvasSize().width) * canvasSize().height, 0u);
    m_nextFrame = 0;
}

// Transparent indices leave the canvas showing what was there. Nothing is clipped here, so the
// frame's rectangle must lie within the canvas. On a canvas 100 wide, row 2 of a frame at x 10, y
// 5 starts at word 710.
void GifReader::drawFrame(const GifIndexedFrame& frame)
{
    int canvasWidth = canvasSize().width;
    for (int y = 0; y < frame.rect.height; ++y) {
        const uint8_t* source = frame.indices.data() + static_cast<size_t>(y) * frame.rect.width;
        uint32_t* destination = m_canvas.data() + static_cast<size_t>(frame.rect.y + y) * canvasWidth + frame.rect.x;
        for (int x = 0; x < frame.rect.width; ++x) {
            uint8_t index = source[x];
            if (frame.opaque[index])
                destination[x] = frame.palette[index];
        }
    }
}

// Copies the canvas, so frames drawn later do not change a picture already handed out.
base::Expected<Ref<Image>> GifReader::snapshot() const
{
    IntSize size = canvasSize();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    // Cairo reports failure through a surface in an error state, not a null pointer, and that one
    // is released as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return base::makeError(base::ErrorCode::TooLarge, "no memory for a GIF frame of " + size.toString());
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Row by row, because cairo's stride may be wider than the packed canvas rows.
    for (int y = 0; y < size.height; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * stride, m_canvas.data() + static_cast<size_t>(y) * size.width,
            static_cast<size_t>(size.width) * sizeof(uint32_t));
    // Cairo has to be told that its pixels were written directly, or it may go on using what it
    // knew before.
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface);
}

} // namespace gfx
