#include "platform/kit/AnimatedImage.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cmath>
#include <mutex>

#include "platform/base/DispatchQueue.h"
#include "platform/base/MemoryArenas.h"
#include "platform/gfx/BoxDownscale.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"

namespace kit {

namespace {

    // Main thread only, as the images are.
    std::size_t s_allKeptBytes = 0;

    base::Expected<Ref<gfx::Image>> scaledFrame(const gfx::Image& frame, gfx::IntSize pixels, double scale)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return base::makeError(base::ErrorCode::TooLarge, "no memory for a GIF frame of " + pixels.toString());
        }
        // Kept frames are only ever shrunk: an area average looks as the full frame drawn small did, at a fraction
        // of the cost of the general filter.
        auto held = frame.heldSurface();
        cairo_surface_flush(held.get());
        cairo_surface_flush(surface);
        gfx::boxDownscale(cairo_image_surface_get_data(held.get()), frame.pixelSize(),
            std::size_t(cairo_image_surface_get_stride(held.get())), cairo_image_surface_get_data(surface), pixels,
            std::size_t(cairo_image_surface_get_stride(surface)));
        cairo_surface_mark_dirty(surface);
        return gfx::Image::adoptSurface(surface, scale);
    }

    // Runs on the image's queue (or any thread): the frame decoded at full size, then scaled.
    base::Expected<Ref<gfx::Image>> makeFrame(
        gfx::GifReader& reader, const Ref<gfx::Image>& poster, size_t index, gfx::IntSize pixels)
    {
        Ref<gfx::Image> full = poster;
        if (index > 0) {
            ASSIGN_OR_RETURN(full, reader.frameAt(index));
        }
        if (pixels == full->pixelSize())
            return full;
        // The same size in points: a view places a scaled frame as it placed the full one.
        return scaledFrame(*full, pixels, full->scale() * pixels.width / full->pixelWidth());
    }

} // namespace

// A frame being made on the queue. The task holds it only weakly: once nobody waits for it, it is not made.
struct AnimatedImage::PreparedFrame {
    size_t index { 0 };
    std::mutex mutex;
    std::optional<base::Expected<Ref<gfx::Image>>> result;
};

base::Expected<Ref<AnimatedImage>> AnimatedImage::create(
    std::span<const std::uint8_t> data, std::size_t keptFramesBudget)
{
    return create(std::vector<std::uint8_t>(data.begin(), data.end()), keptFramesBudget);
}

base::Expected<Ref<AnimatedImage>> AnimatedImage::create(std::vector<std::uint8_t> data, std::size_t keptFramesBudget)
{
    ASSIGN_OR_RETURN(auto reader, gfx::GifReader::create(std::move(data)));
    ASSIGN_OR_RETURN(auto poster, reader->frameAt(0));
    return base::makeRef<AnimatedImage>(
        base::PassKey<AnimatedImage> {}, std::move(reader), std::move(poster), keptFramesBudget);
}

AnimatedImage::AnimatedImage(
    base::PassKey<AnimatedImage>, Ref<gfx::GifReader> reader, Ref<gfx::Image> poster, std::size_t keptFramesBudget)
    : m_reader(std::move(reader))
    , m_poster(std::move(poster))
    , m_queue(base::DispatchQueue::makeSerial("gif.frame.queue"))
    , m_keptFramesBudget(keptFramesBudget)
    , m_tasksInFlight(std::make_shared<std::atomic<int>>(0))
{
    size_t frames = m_reader->frameCount();
    for (size_t index = 0; index < frames; ++index)
        m_duration += m_reader->frameDuration(index);
}

AnimatedImage::~AnimatedImage()
{
    for (auto& rendition : m_renditions)
        dropKept(*rendition);
    // Frames being made go with the image, not later on the queue's thread.
    m_renditions.clear();
    if (m_tasksInFlight->load() > 0)
        m_queue->sync([] {});
}

const std::vector<std::uint8_t>& AnimatedImage::data() const
{
    return m_reader->data();
}

gfx::Size AnimatedImage::size() const
{
    auto pixels = m_reader->canvasSize();
    return { double(pixels.width), double(pixels.height) };
}

gfx::IntSize AnimatedImage::pixelSize() const
{
    return m_reader->canvasSize();
}

size_t AnimatedImage::frameCount() const
{
    return m_reader->frameCount();
}

double AnimatedImage::frameDuration(size_t index) const
{
    return index < frameCount() ? m_reader->frameDuration(index) : 0;
}

int AnimatedImage::loopCount() const
{
    return m_reader->loopCount().value_or(0);
}

gfx::IntSize AnimatedImage::keptSize(gfx::Size shownPixels) const
{
    gfx::IntSize own = pixelSize();
    if (!(shownPixels.width > 0 && shownPixels.height > 0))
        return own;
    double factor = std::max(shownPixels.width / own.width, shownPixels.height / own.height);
    if (factor >= 1)
        return own;
    // A hair over a whole pixel is that pixel: sizes worked out in floating point fall a hair apart.
    constexpr double kHair = 1e-6;
    auto side = [&](int length) { return std::clamp(int(std::ceil(length * factor - kHair)), 1, length); };
    return { side(own.width), side(own.height) };
}

AnimatedImage::Rendition* AnimatedImage::rendition(gfx::IntSize pixels) const
{
    for (auto& rendition : m_renditions) {
        if (rendition->pixels == pixels)
            return rendition.get();
    }
    return nullptr;
}

std::size_t AnimatedImage::bytesOfAllFrames(gfx::IntSize pixels) const
{
    // Premultiplied ARGB, four bytes a pixel.
    return std::size_t(pixels.width) * std::size_t(pixels.height) * 4 * frameCount();
}

bool AnimatedImage::keepsFrames(gfx::IntSize pixels) const
{
    return frameCount() > 1 && bytesOfAllFrames(pixels) <= m_keptFramesBudget;
}

base::Expected<Ref<gfx::Image>> AnimatedImage::frameAt(size_t index, gfx::IntSize pixels) const
{
    if (index >= frameCount())
        return base::makeError(base::ErrorCode::InvalidArgument, "no frame " + std::to_string(index));
    if (pixels.isEmpty() || pixels.width > pixelSize().width || pixels.height > pixelSize().height)
        return base::makeError(base::ErrorCode::InvalidArgument, "no frames of " + pixels.toString());
    if (index == 0 && pixels == pixelSize())
        return m_poster;
    Rendition* held = rendition(pixels);
    if (held && index == 0 && held->poster)
        return held->poster;
    if (held && !held->kept.empty() && held->kept[index])
        return held->kept[index];

    std::optional<base::Expected<Ref<gfx::Image>>> made;
    if (held && held->prepared && held->prepared->index == index) {
        auto prepared = std::exchange(held->prepared, nullptr);
        auto take = [&] {
            std::lock_guard lock(prepared->mutex);
            made = std::move(prepared->result);
        };
        take();
        if (!made) {
            // Still being made: the queue finishes it first.
            m_queue->sync([] {});
            take();
        }
    }
    if (!made)
        m_queue->sync([&] { made = makeFrame(*m_reader, m_poster, index, pixels); });
    if (held && made->hasValue()) {
        if (index == 0)
            held->poster = made->value();
        else if (!held->kept.empty())
            held->kept[index] = made->value();
        if (keepsEveryFrame())
            m_reader->releaseCanvas();
    }
    return std::move(*made);
}

bool AnimatedImage::keepsEveryFrame() const
{
    return !m_renditions.empty() && std::all_of(m_renditions.begin(), m_renditions.end(), [](const auto& rendition) {
        return rendition->poster && !rendition->kept.empty()
            && std::all_of(rendition->kept.begin() + 1, rendition->kept.end(), [](const auto& frame) { return frame; });
    });
}

void AnimatedImage::prepareFrame(size_t index, gfx::IntSize pixels)
{
    Rendition* held = rendition(pixels);
    if (!held || index >= frameCount() || (index == 0 && held->poster)
        || (index > 0 && !held->kept.empty() && held->kept[index])
        || (held->prepared && held->prepared->index == index))
        return;
    auto prepared = std::make_shared<PreparedFrame>();
    prepared->index = index;
    held->prepared = prepared;
    ++*m_tasksInFlight;
    m_queue->async([slot = WeakRef<PreparedFrame>(prepared), reader = WeakRef<gfx::GifReader>(m_reader),
                       poster = WeakRef<gfx::Image>(m_poster), pixels, inFlight = m_tasksInFlight] {
        {
            auto prepared = slot.lock();
            auto source = reader.lock();
            auto first = poster.lock();
            if (prepared && source && first) {
                auto made = makeFrame(*source, first, prepared->index, pixels);
                std::lock_guard lock(prepared->mutex);
                prepared->result = std::move(made);
            }
        }
        --*inFlight;
    });
}

void AnimatedImage::holdFrames(gfx::IntSize pixels)
{
    Rendition* held = rendition(pixels);
    if (!held) {
        held = m_renditions.emplace_back(std::make_unique<Rendition>()).get();
        held->pixels = pixels;
        if (pixels == pixelSize())
            held->poster = m_poster;
    }
    if (++held->holders > 1)
        return;
    std::size_t bytes = bytesOfAllFrames(pixels);
    if (keepsFrames(pixels) && s_allKeptBytes + bytes <= kAllKeptFramesBudget) {
        held->kept.resize(frameCount());
        s_allKeptBytes += bytes;
    }
}

void AnimatedImage::releaseFrames(gfx::IntSize pixels)
{
    Rendition* held = rendition(pixels);
    if (!held || --held->holders > 0)
        return;
    dropKept(*held);
    std::erase_if(m_renditions, [&](const auto& rendition) { return rendition.get() == held; });
    // Nobody plays it: the canvas, as large as the image, would be held for nothing until it plays again, and
    // then the frames are drawn again from the first anyway. A frame being made on the queue would take a canvas
    // again after the release: it ends first.
    if (m_renditions.empty()) {
        if (m_tasksInFlight->load() > 0)
            m_queue->sync([] {});
        m_reader->releaseCanvas();
    }
}

void AnimatedImage::dropKept(Rendition& rendition)
{
    if (rendition.kept.empty())
        return;
    s_allKeptBytes -= bytesOfAllFrames(rendition.pixels);
    rendition.kept.clear();
    // The last kept frames went (a screen of animated cells closed): they were made on the images' queues, in
    // blocks too small to go back to the system when freed, so the process would hold their memory to the end.
    // It goes back when the app goes idle or leaves a screen; the next cells shown often take it again first.
    if (s_allKeptBytes == 0)
        base::noteFreedMemory();
}

size_t AnimatedImage::keptFrameCount(gfx::IntSize pixels) const
{
    Rendition* held = rendition(pixels);
    if (!held)
        return 0;
    return static_cast<size_t>(
        std::count_if(held->kept.begin(), held->kept.end(), [](const auto& frame) { return frame != nullptr; }));
}

size_t AnimatedImage::keptFrameCount() const
{
    size_t count = 0;
    for (const auto& rendition : m_renditions)
        count += keptFrameCount(rendition->pixels);
    return count;
}

std::size_t AnimatedImage::allKeptBytesForTesting()
{
    return s_allKeptBytes;
}

} // namespace kit
