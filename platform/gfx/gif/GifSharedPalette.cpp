#include "platform/gfx/gif/GifSharedPalette.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/detail/Quantiser.h"
#include "platform/gfx/gif/GifFrameEncoder.h"
#include "platform/gfx/gif/GifPaletteMap.h"
#include "platform/gfx/gif/GifWorkingMemory.h"

namespace gfx {

using detail::LiqAttrDeleter;
using detail::LiqResultDeleter;
using detail::useOneOpenMpThreadHere;

namespace {

    bool fillsRect(const GifFramePixels& frame)
    {
        return !frame.rect.isEmpty() && frame.rgba.size() == static_cast<size_t>(frame.rect.width) * frame.rect.height;
    }

    // Counts a frame's colour words in an open-addressed table, kept from frame to frame by whoever holds it,
    // so counting takes neither a sorted copy of the frame nor fresh memory each time.
    class ColourCounter {
    public:
        // `counts` gets each word with how often it occurs, sorted by word.
        void count(const std::vector<uint32_t>& words, std::vector<std::pair<uint32_t, uint32_t>>& counts)
        {
            if (m_keys.empty())
                resize(1024);
            uint32_t zeros = 0;
            for (uint32_t word : words) {
                // 0 (every transparent pixel) marks an empty slot; its count is kept apart.
                if (!word) {
                    ++zeros;
                    continue;
                }
                size_t slot = slotOf(word);
                if (!m_keys[slot]) {
                    if (2 * (m_used.size() + 1) > m_keys.size()) {
                        resize(m_keys.size() * 2);
                        slot = slotOf(word);
                    }
                    m_keys[slot] = word;
                    m_used.push_back(static_cast<uint32_t>(slot));
                }
                ++m_counts[slot];
            }
            counts.clear();
            counts.reserve(m_used.size() + 1);
            if (zeros)
                counts.emplace_back(0u, zeros);
            for (uint32_t slot : m_used) {
                counts.emplace_back(m_keys[slot], m_counts[slot]);
                m_keys[slot] = 0;
                m_counts[slot] = 0;
            }
            m_used.clear();
            std::sort(counts.begin(), counts.end());
        }

    private:
        size_t slotOf(uint32_t word) const
        {
            size_t mask = m_keys.size() - 1;
            size_t slot = static_cast<size_t>((uint64_t(word) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
            while (m_keys[slot] && m_keys[slot] != word)
                slot = (slot + 1) & mask;
            return slot;
        }

        void resize(size_t capacity)
        {
            std::vector<uint32_t> keys(capacity, 0u), counts(capacity, 0u), used;
            used.reserve(capacity / 2);
            std::swap(keys, m_keys);
            std::swap(counts, m_counts);
            std::swap(used, m_used);
            for (uint32_t slot : used) {
                size_t to = slotOf(keys[slot]);
                m_keys[to] = keys[slot];
                m_counts[to] = counts[slot];
                m_used.push_back(static_cast<uint32_t>(to));
            }
        }

        std::vector<uint32_t> m_keys;
        std::vector<uint32_t> m_counts;
        std::vector<uint32_t> m_used;
    };

} // namespace

struct GifSharedPalette::Quantiser {
    std::unique_ptr<liq_attr, LiqAttrDeleter> attr;
    // Colour words (straight RGBA, transparent ones 0) and how often the frames draw them, sorted by colour.
    std::vector<std::pair<uint32_t, uint32_t>> counts;
    // Counters not in use by a thread, kept for the next batch.
    std::vector<std::unique_ptr<ColourCounter>> idleCounters;
    // Guards the idle counters.
    std::mutex mutex;
};

base::Expected<std::unique_ptr<GifSharedPalette>> GifSharedPalette::create(const GifWriter::Options& options)
{
    auto quantiser = std::make_unique<Quantiser>();
    quantiser->attr.reset(liq_attr_create_with_allocator(GifWorkingMemory::allocate, GifWorkingMemory::release));
    if (!quantiser->attr)
        return base::makeError(base::ErrorCode::Encode, "palette quantiser unavailable");
    int maximum = std::clamp(options.maximumQuality, 0, 100);
    liq_set_max_colors(quantiser->attr.get(), 256);
    liq_set_speed(quantiser->attr.get(), std::clamp(options.speed, 1, 10));
    liq_set_quality(quantiser->attr.get(), std::clamp(options.minimumQuality, 0, maximum), maximum);
    return std::unique_ptr<GifSharedPalette>(new GifSharedPalette(std::move(quantiser), options));
}

GifSharedPalette::GifSharedPalette(std::unique_ptr<Quantiser> quantiser, const GifWriter::Options& options)
    : m_quantiser(std::move(quantiser))
    , m_options(options)
{
}

GifSharedPalette::~GifSharedPalette() = default;

base::Expected<void> GifSharedPalette::addColors(const std::vector<GifFramePixels>& frames)
{
    for (const GifFramePixels& frame : frames) {
        if (!fillsRect(frame))
            return gifPixelsNotFilling();
    }
    // Each frame's colours sorted and counted on its own thread, then merged into the running counts.
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> perFrame(frames.size());
    base::parallelFor(frames.size(), 1, [&](size_t begin, size_t end) {
        std::unique_ptr<ColourCounter> counter;
        {
            std::lock_guard lock(m_quantiser->mutex);
            if (!m_quantiser->idleCounters.empty()) {
                counter = std::move(m_quantiser->idleCounters.back());
                m_quantiser->idleCounters.pop_back();
            }
        }
        if (!counter)
            counter = std::make_unique<ColourCounter>();
        for (size_t i = begin; i < end; ++i)
            counter->count(frames[i].rgba, perFrame[i]);
        std::lock_guard lock(m_quantiser->mutex);
        m_quantiser->idleCounters.push_back(std::move(counter));
    });
    for (auto& counts : perFrame) {
        std::vector<std::pair<uint32_t, uint32_t>> merged;
        merged.reserve(m_quantiser->counts.size() + counts.size());
        auto a = m_quantiser->counts.begin(), aEnd = m_quantiser->counts.end();
        auto b = counts.begin(), bEnd = counts.end();
        while (a != aEnd || b != bEnd) {
            if (b == bEnd || (a != aEnd && a->first < b->first)) {
                merged.push_back(*a++);
            } else if (a == aEnd || b->first < a->first) {
                merged.push_back(*b++);
            } else {
                merged.emplace_back(a->first, a->second + b->second);
                ++a;
                ++b;
            }
        }
        m_quantiser->counts = std::move(merged);
    }
    return {};
}

base::Expected<void> GifSharedPalette::makePalette()
{
    useOneOpenMpThreadHere();
    if (m_quantiser->counts.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "a shared GIF palette needs colours");
    // Transparent pixels (word 0) sort first. Without any, the palette leaves room for the transparent entry
    // the map always has, so no opaque colour is dropped.
    bool anyTransparent = m_quantiser->counts.front().first == 0;
    if (!anyTransparent)
        liq_set_max_colors(m_quantiser->attr.get(), 255);
    liq_histogram* histogram = liq_histogram_create(m_quantiser->attr.get());
    if (!histogram)
        return base::makeError(base::ErrorCode::Encode, "palette quantiser unavailable");
    std::vector<liq_histogram_entry> entries;
    entries.reserve(m_quantiser->counts.size());
    for (auto [word, count] : m_quantiser->counts) {
        liq_color color { static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
            static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24) };
        entries.push_back({ color, count });
    }
    std::vector<std::pair<uint32_t, uint32_t>>().swap(m_quantiser->counts);
    m_quantiser->idleCounters.clear();
    liq_error status = liq_histogram_add_colors(
        histogram, m_quantiser->attr.get(), entries.data(), static_cast<int>(entries.size()), 0);
    liq_result* rawResult = nullptr;
    if (status == LIQ_OK)
        status = liq_histogram_quantize(histogram, m_quantiser->attr.get(), &rawResult);
    liq_histogram_destroy(histogram);
    std::unique_ptr<liq_result, LiqResultDeleter> found(rawResult);
    // Frames are mapped to the opaque colours found with our own nearest-colour table: the quantiser's own
    // remapping cost twice as much and, refining the palette for each image, needed a result per thread.
    // The one transparent entry follows the opaque ones.
    ASSIGN_OR_RETURN(auto colors,
        detail::opaquePalette(
            status, found.get(), m_options.minimumQuality, GifFrameEncoder::alphaThreshold, "frames"));
    m_map = std::make_unique<GifPaletteMap>(colors);
    for (uint32_t color : colors)
        m_colorTable.insert(m_colorTable.end(), { uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), 255 });
    if (anyTransparent) {
        m_transparentIndex = m_map->transparentIndex();
        m_colorTable.insert(m_colorTable.end(), { 0, 0, 0, 0 });
    }
    return {};
}

base::Expected<GifIndexedPixels> GifSharedPalette::remap(const GifFramePixels& frame)
{
    if (!fillsRect(frame))
        return gifPixelsNotFilling();
    if (!m_map)
        return base::makeError(base::ErrorCode::InvalidArgument, "the shared GIF palette is not made yet");
    GifIndexedPixels indexed { frame.rect, {}, frame.disposal };
    thread_local std::vector<int32_t> scratch;
    m_map->remap(frame, m_options.dithering, indexed.indices, scratch);
    return indexed;
}

} // namespace gfx
