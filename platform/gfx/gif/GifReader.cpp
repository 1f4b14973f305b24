#include "platform/gfx/gif/GifReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <cairo.h>

#include "platform/gfx/Image.h"

namespace gfx {

namespace {

    // Players show delays of 0 and 1 centisecond at 0.1 s: such files were made for browsers that never ran
    // them faster.
    constexpr int kSmallestHonouredDelay = 2;
    constexpr double kDelayForTooShort = 0.1;
    constexpr double kDurationWithoutDelay = 0.02;
    // Retired canvases kept for reuse: the frame on screen and the one being replaced cover a player's usual
    // hold; more would keep memory for users that hold frames for long.
    constexpr size_t kRetiredCanvases = 2;

    // Every caller writes each pixel of a new canvas (a copy of the last one, or a clear or a covering frame
    // after a restart), so clearing it when it is made would be wasted.
    cairo_surface_t* createUnclearedCanvas(IntSize size)
    {
        int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, size.width);
        if (stride <= 0)
            return nullptr;
        void* pixels = std::malloc(static_cast<size_t>(stride) * static_cast<size_t>(size.height));
        if (!pixels)
            return nullptr;
        cairo_surface_t* canvas = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, size.width, size.height, stride);
        static const cairo_user_data_key_t pixelsKey {};
        if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS
            || cairo_surface_set_user_data(canvas, &pixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(canvas);
            std::free(pixels);
            return nullptr;
        }
        return canvas;
    }

} // namespace

base::Expected<Ref<GifReader>> GifReader::create(std::span<const uint8_t> bytes)
{
    return create(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

base::Expected<Ref<GifReader>> GifReader::create(std::vector<uint8_t> bytes)
{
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

GifReader::~GifReader()
{
    m_cachedFrame = nullptr;
    if (m_canvas)
        cairo_surface_destroy(m_canvas);
    for (cairo_surface_t* canvas : m_retired)
        cairo_surface_destroy(canvas);
}

base::Expected<Ref<Image>> GifReader::frameAt(size_t index)
{
    if (index >= frameCount())
        return base::makeError(base::ErrorCode::InvalidArgument,
            "GIF frame " + std::to_string(index) + " of " + std::to_string(frameCount()));

    std::lock_guard lock(m_mutex);
    if (m_cachedIndex == index)
        return m_cachedFrame;

    // Each frame draws on what the frames before it left, so going back means starting over.
    bool restart = !m_canvas || index < m_nextFrame;
    if (restart)
        RETURN_IF_ERROR(resetCanvas());
    else
        RETURN_IF_ERROR(makeCanvasWritable());

    // A frame that paints every pixel of the canvas hides all the frames before it: drawing starts there, with
    // nothing cleared. Only the latest frame that may do so is decoded to find out; it is drawn from that decode.
    size_t from = m_nextFrame;
    bool clear = restart;
    std::optional<GifIndexedFrame> first;
    for (size_t k = index + 1; k-- > from;) {
        if (!mayCoverCanvas(m_structure.frames[k]))
            continue;
        ++framesDecoded;
        auto decoded = GifStream::decodeFrame(m_bytes, m_structure.frames[k], canvasSize());
        if (decoded.hasValue() && coversCanvas(decoded.value())) {
            from = k;
            clear = false;
            m_pendingDisposal.reset();
            first = std::move(decoded.value());
        }
        break;
    }
    if (clear) {
        IntSize size = canvasSize();
        for (int y = 0; y < size.height; ++y)
            std::fill_n(canvasRow(y), size.width, 0u);
    }

    std::optional<base::Error> failure;
    for (size_t k = from; k <= index; ++k) {
        const GifFrameRecord& record = m_structure.frames[k];
        std::optional<base::Expected<GifIndexedFrame>> decoded;
        if (k == from && first) {
            decoded.emplace(std::move(*first));
        } else {
            ++framesDecoded;
            decoded.emplace(GifStream::decodeFrame(m_bytes, record, canvasSize()));
        }
        IntRect area = record.rect.intersection({ 0, 0, canvasSize().width, canvasSize().height });
        // A frame drawn right where the last one was cleared to the background writes every pixel of its area
        // (nothing where it is transparent), which is what clearing first and drawing over would leave.
        bool drawsOverCleared = decoded->hasValue() && m_pendingDisposal
            && record.disposal != GifDisposal::RestoreToPrevious
            && m_structure.frames[*m_pendingDisposal].disposal == GifDisposal::RestoreToBackground
            && m_structure.frames[*m_pendingDisposal].rect.intersection(
                   { 0, 0, canvasSize().width, canvasSize().height })
                == area;
        if (drawsOverCleared)
            m_pendingDisposal.reset();
        else
            applyPendingDisposal();
        if (!decoded->hasValue()) {
            // A damaged frame leaves the canvas as it was, and so does its disposal.
            if (k == index)
                failure = decoded->error();
            continue;
        }
        if (record.disposal == GifDisposal::RestoreToPrevious && !area.isEmpty()) {
            m_saved.resize(static_cast<size_t>(area.width) * area.height);
            for (int y = 0; y < area.height; ++y)
                std::memcpy(m_saved.data() + static_cast<size_t>(y) * area.width, canvasRow(area.y + y) + area.x,
                    area.width * sizeof(uint32_t));
        }
        drawFrame(decoded->value(), drawsOverCleared);
        // Its disposal waits until the next frame: the canvas is this frame's image until then.
        m_pendingDisposal = k;
    }
    m_nextFrame = index + 1;
    cairo_surface_mark_dirty(m_canvas);

    if (failure)
        return *failure;
    // The image takes a reference of its own to the canvas; nothing draws into it while that is held.
    m_cachedFrame = Image::adoptSurface(cairo_surface_reference(m_canvas));
    m_cachedIndex = index;
    return m_cachedFrame;
}

void GifReader::releaseCanvas()
{
    std::lock_guard lock(m_mutex);
    m_cachedFrame = nullptr;
    m_cachedIndex.reset();
    if (m_canvas)
        cairo_surface_destroy(m_canvas);
    m_canvas = nullptr;
    for (cairo_surface_t* canvas : m_retired)
        cairo_surface_destroy(canvas);
    m_retired.clear();
    m_nextFrame = 0;
    m_pendingDisposal.reset();
    std::vector<uint32_t>().swap(m_saved);
}

bool GifReader::holdsCanvas() const
{
    std::lock_guard lock(m_mutex);
    return m_canvas != nullptr;
}

base::Expected<void> GifReader::makeCanvasWritable()
{
    m_cachedFrame = nullptr;
    m_cachedIndex.reset();
    if (cairo_surface_get_reference_count(m_canvas) > 1) {
        // Someone still holds the last frame's image, whose pixels must not change: go on with a copy.
        ASSIGN_OR_RETURN(cairo_surface_t * copy, takeCanvas());
        cairo_surface_flush(m_canvas);
        IntSize size = canvasSize();
        size_t rowBytes = static_cast<size_t>(size.width) * sizeof(uint32_t);
        for (int y = 0; y < size.height; ++y) {
            std::memcpy(
                cairo_image_surface_get_data(copy) + static_cast<size_t>(y) * cairo_image_surface_get_stride(copy),
                canvasRow(y), rowBytes);
        }
        retireCanvas();
        m_canvas = copy;
    }
    cairo_surface_flush(m_canvas);
    return {};
}

base::Expected<void> GifReader::resetCanvas()
{
    m_cachedFrame = nullptr;
    m_cachedIndex.reset();
    m_nextFrame = 0;
    m_pendingDisposal.reset();
    if (m_canvas && cairo_surface_get_reference_count(m_canvas) > 1)
        retireCanvas();
    if (!m_canvas) {
        ASSIGN_OR_RETURN(m_canvas, takeCanvas());
    }
    cairo_surface_flush(m_canvas);
    return {};
}

base::Expected<cairo_surface_t*> GifReader::takeCanvas()
{
    auto free = std::find_if(m_retired.begin(), m_retired.end(),
        [](cairo_surface_t* canvas) { return cairo_surface_get_reference_count(canvas) == 1; });
    if (free != m_retired.end()) {
        cairo_surface_t* canvas = *free;
        m_retired.erase(free);
        cairo_surface_flush(canvas);
        return canvas;
    }
    // The size was checked against the image limits when the file was scanned.
    IntSize size = canvasSize();
    cairo_surface_t* canvas = createUnclearedCanvas(size);
    if (!canvas)
        return base::makeError(base::ErrorCode::TooLarge, "no memory for a GIF canvas of " + size.toString());
    ++canvasesMade;
    cairo_surface_flush(canvas);
    return canvas;
}

void GifReader::retireCanvas()
{
    // The oldest is the likeliest still held for long; dropping our reference leaves it to its holders.
    if (m_retired.size() == kRetiredCanvases) {
        cairo_surface_destroy(m_retired.front());
        m_retired.erase(m_retired.begin());
    }
    m_retired.push_back(m_canvas);
    m_canvas = nullptr;
}

uint32_t* GifReader::canvasRow(int y) const
{
    return reinterpret_cast<uint32_t*>(
        cairo_image_surface_get_data(m_canvas) + static_cast<size_t>(y) * cairo_image_surface_get_stride(m_canvas));
}

void GifReader::applyPendingDisposal()
{
    if (!m_pendingDisposal)
        return;
    const GifFrameRecord& record = m_structure.frames[*m_pendingDisposal];
    m_pendingDisposal.reset();
    IntRect area = record.rect.intersection({ 0, 0, canvasSize().width, canvasSize().height });
    if (area.isEmpty())
        return;
    if (record.disposal == GifDisposal::RestoreToBackground) {
        // The background shows through as transparency, as browsers and the platform draw it.
        for (int y = area.y; y < area.maxY(); ++y)
            std::fill_n(canvasRow(y) + area.x, area.width, 0u);
    } else if (record.disposal == GifDisposal::RestoreToPrevious) {
        for (int y = 0; y < area.height; ++y)
            std::memcpy(canvasRow(area.y + y) + area.x, m_saved.data() + static_cast<size_t>(y) * area.width,
                area.width * sizeof(uint32_t));
    }
}

bool GifReader::mayCoverCanvas(const GifFrameRecord& record) const
{
    // A frame restored to the canvas before it needs what lay under it, so it cannot stand alone.
    return !record.transparentIndex && record.disposal != GifDisposal::RestoreToPrevious && record.rect.x <= 0
        && record.rect.y <= 0 && record.rect.maxX() >= canvasSize().width && record.rect.maxY() >= canvasSize().height;
}

bool GifReader::coversCanvas(const GifIndexedFrame& frame) const
{
    // Indices past the colour table leave the pixel under them, as a transparent one does.
    return frame.rect == IntRect { 0, 0, canvasSize().width, canvasSize().height }
    && std::all_of(frame.indices.begin(), frame.indices.end(), [&](uint8_t index) { return frame.opaque[index]; });
}

void GifReader::drawFrame(const GifIndexedFrame& frame, bool overCleared)
{
    for (int y = 0; y < frame.rect.height; ++y) {
        const uint8_t* source = frame.indices.data() + static_cast<size_t>(y) * frame.rect.width;
        uint32_t* destination = canvasRow(frame.rect.y + y) + frame.rect.x;
        if (overCleared) {
            // The palette is 0 wherever a pixel is not opaque.
            for (int x = 0; x < frame.rect.width; ++x)
                destination[x] = frame.palette[source[x]];
            continue;
        }
        for (int x = 0; x < frame.rect.width; ++x) {
            uint8_t index = source[x];
            if (frame.opaque[index])
                destination[x] = frame.palette[index];
        }
    }
}

} // namespace gfx
