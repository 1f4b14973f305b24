#include "platform/gfx/GifFrameEncoder.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <cairo.h>
#include <gif_lib.h>
#include <libimagequant.h>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"

namespace gfx {

namespace {

    // giflib writes a version and a screen descriptor before, and a trailer after, what we want to keep.
    constexpr size_t kHeaderLength = 6 + 7;

    int appendToVector(GifFileType* gif, const GifByteType* bytes, int length)
    {
        auto* output = static_cast<std::vector<uint8_t>*>(gif->UserData);
        output->insert(output->end(), bytes, bytes + length);
        return length;
    }

    struct LiqAttrDeleter {
        void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    };
    struct LiqImageDeleter {
        void operator()(liq_image* image) const { liq_image_destroy(image); }
    };
    struct LiqResultDeleter {
        void operator()(liq_result* result) const { liq_result_destroy(result); }
    };

    struct IndexedImage {
        std::vector<uint8_t> indices;
        std::vector<GifColorType> colors;
        int transparentIndex { NO_TRANSPARENT_COLOR };
    };

    // The quantiser parallelises itself with OpenMP. Frames already run one per pool thread, and OpenMP
    // threads nested inside them only compete for the same cores, so each thread that quantises asks for
    // one OpenMP thread. Looked up at run time: the OpenMP runtime is the quantiser's dependency, not ours.
    void useOneOpenMpThreadHere()
    {
        thread_local bool done = false;
        if (done)
            return;
        done = true;
        using SetThreads = void (*)(int);
        if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
            set(1);
    }

    // The quantiser settings of one thread, made again only when the options change.
    liq_attr* attributesFor(const GifWriter::Options& options)
    {
        struct Cached {
            std::unique_ptr<liq_attr, LiqAttrDeleter> attr;
            int speed { -1 };
            int minimum { -1 };
            int maximum { -1 };
        };
        thread_local Cached cached;
        int speed = std::clamp(options.speed, 1, 10);
        int maximum = std::clamp(options.maximumQuality, 0, 100);
        int minimum = std::clamp(options.minimumQuality, 0, maximum);
        if (cached.attr && cached.speed == speed && cached.minimum == minimum && cached.maximum == maximum)
            return cached.attr.get();
        cached.attr.reset(liq_attr_create());
        if (!cached.attr)
            return nullptr;
        liq_set_max_colors(cached.attr.get(), 256);
        liq_set_speed(cached.attr.get(), speed);
        liq_set_quality(cached.attr.get(), minimum, maximum);
        cached.speed = speed;
        cached.minimum = minimum;
        cached.maximum = maximum;
        return cached.attr.get();
    }

    // `rgba`: straight, snapped pixels (transparent ones all zero).
    base::Expected<IndexedImage> quantize(const uint8_t* rgba, IntSize size, const GifWriter::Options& options)
    {
        useOneOpenMpThreadHere();
        liq_attr* attr = attributesFor(options);
        if (!attr)
            return base::makeError(base::ErrorCode::Encode, "palette quantiser unavailable");
        std::unique_ptr<liq_image, LiqImageDeleter> liqImage(
            liq_image_create_rgba(attr, rgba, size.width, size.height, 0));
        if (!liqImage)
            return base::makeError(
                base::ErrorCode::Encode, "palette quantiser refused a " + size.toString() + " frame");
        liq_result* rawResult = nullptr;
        liq_error status = liq_image_quantize(liqImage.get(), attr, &rawResult);
        std::unique_ptr<liq_result, LiqResultDeleter> result(rawResult);
        if (status == LIQ_QUALITY_TOO_LOW)
            return base::makeError(
                base::ErrorCode::Encode, "frame cannot reach quality " + std::to_string(options.minimumQuality));
        if (status != LIQ_OK || !result)
            return base::makeError(
                base::ErrorCode::Encode, "palette quantisation failed (" + std::to_string(status) + ")");
        liq_set_dithering_level(result.get(), static_cast<float>(std::clamp(options.dithering, 0.0, 1.0)));

        IndexedImage indexed;
        indexed.indices.resize(static_cast<size_t>(size.width) * size.height);
        if (liq_write_remapped_image(result.get(), liqImage.get(), indexed.indices.data(), indexed.indices.size())
            != LIQ_OK)
            return base::makeError(base::ErrorCode::Encode, "palette remapping failed");

        const liq_palette* palette = liq_get_palette(result.get());
        std::vector<bool> transparent(palette->count, false);
        for (unsigned i = 0; i < palette->count; ++i) {
            const liq_color& c = palette->entries[i];
            indexed.colors.push_back({ c.r, c.g, c.b });
            if (c.a < GifFrameEncoder::alphaThreshold) {
                transparent[i] = true;
                if (indexed.transparentIndex == NO_TRANSPARENT_COLOR)
                    indexed.transparentIndex = static_cast<int>(i);
            }
        }
        if (indexed.transparentIndex != NO_TRANSPARENT_COLOR) {
            for (uint8_t& index : indexed.indices) {
                if (transparent[index])
                    index = static_cast<uint8_t>(indexed.transparentIndex);
            }
        }
        // A GIF colour table holds a power of two entries.
        size_t tableSize = 2;
        while (tableSize < indexed.colors.size())
            tableSize *= 2;
        indexed.colors.resize(tableSize, GifColorType { 0, 0, 0 });
        return indexed;
    }

    IntRect boundsOf(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, IntSize size,
        bool (*differs)(uint32_t, uint32_t))
    {
        int minX = size.width, minY = size.height, maxX = -1, maxY = -1;
        for (int y = 0; y < size.height; ++y) {
            const uint32_t* rowA = a.data() + static_cast<size_t>(y) * size.width;
            const uint32_t* rowB = b.data() + static_cast<size_t>(y) * size.width;
            int first = 0;
            while (first < size.width && !differs(rowA[first], rowB[first]))
                ++first;
            if (first == size.width)
                continue;
            int last = size.width - 1;
            while (!differs(rowA[last], rowB[last]))
                --last;
            minX = std::min(minX, first);
            maxX = std::max(maxX, last);
            minY = std::min(minY, y);
            maxY = y;
        }
        if (maxX < 0)
            return {};
        return { minX, minY, maxX - minX + 1, maxY - minY + 1 };
    }

} // namespace

GifFramePlanner::GifFramePlanner(IntSize canvasSize)
    : m_size(canvasSize)
    , m_canvas(static_cast<size_t>(canvasSize.width) * canvasSize.height, 0u)
{
}

GifFramePixels GifFramePlanner::plan(const std::vector<uint32_t>& frame, const std::vector<uint32_t>* next)
{
    const int width = m_size.width;
    GifFramePixels planned;
    IntRect changed;
    if (m_first) {
        changed = { 0, 0, m_size.width, m_size.height };
        m_first = false;
    } else {
        changed = boundsOf(frame, m_canvas, m_size, [](uint32_t a, uint32_t b) { return a != b; });
    }

    // Pixels that go from drawn to transparent in the next frame cannot be cleared by drawing: this frame is
    // disposed to the background over a rectangle that holds them.
    IntRect cleared;
    if (next)
        cleared = boundsOf(frame, *next, m_size, [](uint32_t now, uint32_t after) { return now && !after; });
    IntRect rect = cleared.isEmpty() ? changed : (changed.isEmpty() ? cleared : changed.unionWith(cleared));
    // A frame that changes nothing still needs one pixel to carry its delay.
    if (rect.isEmpty())
        rect = { 0, 0, 1, 1 };

    planned.rect = rect;
    planned.rgba.resize(static_cast<size_t>(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y) {
        const uint32_t* source = frame.data() + static_cast<size_t>(rect.y + y) * width + rect.x;
        const uint32_t* shown = m_canvas.data() + static_cast<size_t>(rect.y + y) * width + rect.x;
        uint32_t* out = planned.rgba.data() + static_cast<size_t>(y) * rect.width;
        for (int x = 0; x < rect.width; ++x)
            out[x] = source[x] != shown[x] ? source[x] : 0u;
    }
    m_canvas = frame;
    if (!cleared.isEmpty()) {
        planned.disposal = GifDisposal::RestoreToBackground;
        for (int y = rect.y; y < rect.maxY(); ++y)
            std::fill_n(m_canvas.data() + static_cast<size_t>(y) * width + rect.x, rect.width, 0u);
    }
    return planned;
}

bool GifFrameEncoder::hasTransparentPixels(const Image& image)
{
    if (!image.hasAlpha())
        return false;
    cairo_surface_t* surface = image.cairoSurface();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.pixelHeight(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if ((row[x] >> 24) < alphaThreshold)
                return true;
        }
    }
    return false;
}

bool GifFrameEncoder::hasTransparentPixels(const std::vector<uint32_t>& snapped)
{
    return std::find(snapped.begin(), snapped.end(), 0u) != snapped.end();
}

std::vector<uint32_t> GifFrameEncoder::snappedPixels(const Image& image)
{
    std::vector<uint8_t> rgba = image.toRGBA(AlphaFormat::Straight);
    std::vector<uint32_t> words(rgba.size() / 4);
    std::memcpy(words.data(), rgba.data(), words.size() * 4);
    // GIF has one transparent entry and no partial alpha: snap every pixel to one or the other, and give all
    // transparent pixels the same colour so they share a single palette entry.
    for (uint32_t& word : words) {
        uint32_t alpha = word >> 24;
        word = alpha < alphaThreshold ? 0u : (word | 0xff000000u);
    }
    return words;
}

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const Image& image, int delayCentiseconds, GifDisposal disposal, const GifWriter::Options& options)
{
    GifFramePixels whole { { 0, 0, image.pixelWidth(), image.pixelHeight() }, snappedPixels(image), disposal };
    return encode(whole, delayCentiseconds, options);
}

namespace {

    // The bytes of one frame: control extension, image descriptor (with a colour table when one is given) and
    // the compressed indices.
    base::Expected<std::vector<uint8_t>> writeFrame(IntRect rect, const std::vector<uint8_t>& indices,
        const std::vector<GifColorType>* colors, int transparentIndex, GifDisposal disposal, int delayCentiseconds)
    {
        std::vector<uint8_t> bytes;
        int error = 0;
        GifFileType* gif = EGifOpen(&bytes, appendToVector, &error);
        if (!gif)
            return base::makeError(base::ErrorCode::Encode, "GIF encoder: " + std::string(GifErrorString(error)));
        auto fail = [&](const char* step) {
            std::string message = std::string("GIF ") + step + ": " + GifErrorString(gif->Error);
            int ignored = 0;
            EGifCloseFile(gif, &ignored);
            return base::makeError(base::ErrorCode::Encode, message);
        };

        EGifSetGifVersion(gif, true);
        // giflib checks the image against this screen and wants a colour table somewhere; the file's own
        // screen (with the shared table) comes from the writer, so a frame without a table of its own gets a
        // stand-in one here, cut away below with the screen. It has 256 entries, as giflib keeps only the
        // index bits the table's size needs.
        GifColorType standIn[256] = {};
        ColorMapObject* screenMap = colors ? nullptr : GifMakeMapObject(256, standIn);
        size_t screenLength = kHeaderLength + (screenMap ? sizeof(standIn) : 0);
        bool screen = EGifPutScreenDesc(gif, rect.maxX(), rect.maxY(), 8, 0, screenMap) != GIF_ERROR;
        if (screenMap)
            GifFreeMapObject(screenMap);
        if (!screen)
            return fail("screen descriptor");

        GraphicsControlBlock control {};
        control.DisposalMode = static_cast<int>(disposal);
        control.UserInputFlag = false;
        control.DelayTime = delayCentiseconds;
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        size_t extensionLength = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength), extension) == GIF_ERROR)
            return fail("control extension");

        ColorMapObject* colorMap = nullptr;
        if (colors) {
            colorMap = GifMakeMapObject(static_cast<int>(colors->size()), colors->data());
            if (!colorMap)
                return fail("colour table");
        }
        bool described = EGifPutImageDesc(gif, rect.x, rect.y, rect.width, rect.height, false, colorMap) != GIF_ERROR;
        if (colorMap)
            GifFreeMapObject(colorMap);
        if (!described)
            return fail("image descriptor");
        if (EGifPutLine(gif, const_cast<uint8_t*>(indices.data()), static_cast<int>(indices.size())) == GIF_ERROR)
            return fail("image data");
        if (EGifCloseFile(gif, &error) == GIF_ERROR)
            return base::makeError(base::ErrorCode::Encode, "GIF frame end: " + std::string(GifErrorString(error)));

        if (bytes.size() <= screenLength + 1 || std::memcmp(bytes.data(), "GIF8", 4) != 0 || bytes.back() != ';')
            return base::makeError(base::ErrorCode::Encode, "GIF encoder wrote an unexpected layout");
        return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(screenLength), bytes.end() - 1);
    }

    bool fillsRect(const GifFramePixels& frame)
    {
        return !frame.rect.isEmpty() && frame.rgba.size() == static_cast<size_t>(frame.rect.width) * frame.rect.height;
    }

    base::Expected<void> notFilling()
    {
        return base::makeError(base::ErrorCode::InvalidArgument, "GIF frame pixels do not fill their rectangle");
    }

} // namespace

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const GifFramePixels& frame, int delayCentiseconds, const GifWriter::Options& options)
{
    if (!fillsRect(frame))
        return notFilling().error();
    ASSIGN_OR_RETURN(IndexedImage indexed,
        quantize(reinterpret_cast<const uint8_t*>(frame.rgba.data()), frame.rect.size(), options));
    return writeFrame(
        frame.rect, indexed.indices, &indexed.colors, indexed.transparentIndex, frame.disposal, delayCentiseconds);
}

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const GifIndexedPixels& frame, int delayCentiseconds, int transparentIndex)
{
    if (frame.rect.isEmpty() || frame.indices.size() != static_cast<size_t>(frame.rect.width) * frame.rect.height)
        return notFilling().error();
    return writeFrame(frame.rect, frame.indices, nullptr, transparentIndex < 0 ? NO_TRANSPARENT_COLOR : transparentIndex,
        frame.disposal, delayCentiseconds);
}

struct GifSharedPalette::Quantiser {
    std::unique_ptr<liq_attr, LiqAttrDeleter> attr;
    // Colour words (straight RGBA, transparent ones 0) and how often the frames draw them, sorted by colour.
    std::vector<std::pair<uint32_t, uint32_t>> counts;
    // Remapping keeps state in its result, so each thread that remaps takes a result of its own; all hold
    // the same fixed colours.
    std::mutex mutex;
    std::vector<std::unique_ptr<liq_result, LiqResultDeleter>> idle;
    std::unique_ptr<liq_attr, LiqAttrDeleter> exact;
    std::vector<liq_color> colors;

    base::Expected<std::unique_ptr<liq_result, LiqResultDeleter>> makeExactResult(float dithering)
    {
        liq_histogram* fixedColors = liq_histogram_create(exact.get());
        if (!fixedColors)
            return base::makeError(base::ErrorCode::Encode, "palette quantiser unavailable");
        for (const liq_color& color : colors)
            liq_histogram_add_fixed_color(fixedColors, color, 0);
        // The quantiser wants one counted colour besides the fixed ones: one of them.
        liq_histogram_entry counted { colors[0], 1 };
        liq_histogram_add_colors(fixedColors, exact.get(), &counted, 1, 0);
        liq_result* raw = nullptr;
        liq_error status = liq_histogram_quantize(fixedColors, exact.get(), &raw);
        liq_histogram_destroy(fixedColors);
        std::unique_ptr<liq_result, LiqResultDeleter> result(raw);
        if (status != LIQ_OK || !result)
            return base::makeError(
                base::ErrorCode::Encode, "palette quantisation failed (" + std::to_string(status) + ")");
        liq_set_dithering_level(result.get(), dithering);
        return result;
    }
};


base::Expected<std::unique_ptr<GifSharedPalette>> GifSharedPalette::create(const GifWriter::Options& options)
{
    auto quantiser = std::make_unique<Quantiser>();
    quantiser->attr.reset(liq_attr_create());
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
            return notFilling();
    }
    // Each frame's colours sorted and counted on its own thread, then merged into the running counts.
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> perFrame(frames.size());
    base::parallelFor(frames.size(), 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            std::vector<uint32_t> words(frames[i].rgba);
            std::sort(words.begin(), words.end());
            auto& counts = perFrame[i];
            for (size_t j = 0; j < words.size();) {
                size_t k = j + 1;
                while (k < words.size() && words[k] == words[j])
                    ++k;
                counts.emplace_back(words[j], static_cast<uint32_t>(k - j));
                j = k;
            }
        }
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
    liq_error status = liq_histogram_add_colors(
        histogram, m_quantiser->attr.get(), entries.data(), static_cast<int>(entries.size()), 0);
    liq_result* rawResult = nullptr;
    if (status == LIQ_OK)
        status = liq_histogram_quantize(histogram, m_quantiser->attr.get(), &rawResult);
    liq_histogram_destroy(histogram);
    std::unique_ptr<liq_result, LiqResultDeleter> found(rawResult);
    if (status == LIQ_QUALITY_TOO_LOW)
        return base::makeError(
            base::ErrorCode::Encode, "frames cannot reach quality " + std::to_string(m_options.minimumQuality));
    if (status != LIQ_OK || !found)
        return base::makeError(base::ErrorCode::Encode, "palette quantisation failed (" + std::to_string(status) + ")");

    // Remapping refines a palette for the image it maps, which would give every frame different colours under
    // one table. A palette of fixed colours never moves: the results that remap hold exactly the colours just
    // found, all fixed.
    const liq_palette* foundPalette = liq_get_palette(found.get());
    m_quantiser->colors.assign(foundPalette->entries, foundPalette->entries + foundPalette->count);
    m_quantiser->exact.reset(liq_attr_copy(m_quantiser->attr.get()));
    if (!m_quantiser->exact)
        return base::makeError(base::ErrorCode::Encode, "palette quantiser unavailable");
    liq_set_max_colors(m_quantiser->exact.get(), static_cast<int>(std::max(foundPalette->count, 2u)));
    float dithering = static_cast<float>(std::clamp(m_options.dithering, 0.0, 1.0));
    ASSIGN_OR_RETURN(auto first, m_quantiser->makeExactResult(dithering));

    const liq_palette* palette = liq_get_palette(first.get());
    m_indexMap.resize(256);
    for (unsigned i = 0; i < 256; ++i)
        m_indexMap[i] = static_cast<uint8_t>(i);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        m_colorTable.insert(m_colorTable.end(), { c.r, c.g, c.b, c.a });
        // Every entry below the threshold shows nothing: they all become the one transparent entry.
        if (c.a < GifFrameEncoder::alphaThreshold) {
            if (m_transparentIndex < 0)
                m_transparentIndex = static_cast<int>(i);
            m_indexMap[i] = static_cast<uint8_t>(m_transparentIndex);
        }
    }
    m_quantiser->idle.push_back(std::move(first));
    return {};
}

base::Expected<GifIndexedPixels> GifSharedPalette::remap(const GifFramePixels& frame)
{
    if (!fillsRect(frame))
        return notFilling().error();
    if (m_colorTable.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "the shared GIF palette is not made yet");
    useOneOpenMpThreadHere();
    std::unique_ptr<liq_result, LiqResultDeleter> result;
    {
        std::lock_guard lock(m_quantiser->mutex);
        if (!m_quantiser->idle.empty()) {
            result = std::move(m_quantiser->idle.back());
            m_quantiser->idle.pop_back();
        }
    }
    if (!result) {
        ASSIGN_OR_RETURN(result,
            m_quantiser->makeExactResult(static_cast<float>(std::clamp(m_options.dithering, 0.0, 1.0))));
        // The same fixed colours give the same palette; another order would scramble the frame.
        const liq_palette* palette = liq_get_palette(result.get());
        bool same = palette->count * 4 == m_colorTable.size();
        for (unsigned i = 0; same && i < palette->count; ++i)
            same = std::memcmp(&palette->entries[i], &m_colorTable[i * 4], 4) == 0;
        if (!same)
            return base::makeError(base::ErrorCode::Encode, "the shared GIF palette could not be repeated");
    }
    std::unique_ptr<liq_image, LiqImageDeleter> image(liq_image_create_rgba(
        m_quantiser->attr.get(), frame.rgba.data(), frame.rect.width, frame.rect.height, 0));
    GifIndexedPixels indexed { frame.rect, std::vector<uint8_t>(frame.rgba.size()), frame.disposal };
    bool remapped = image
        && liq_write_remapped_image(result.get(), image.get(), indexed.indices.data(), indexed.indices.size())
            == LIQ_OK;
    {
        std::lock_guard lock(m_quantiser->mutex);
        m_quantiser->idle.push_back(std::move(result));
    }
    if (!remapped)
        return base::makeError(base::ErrorCode::Encode, "palette remapping failed");
    if (m_transparentIndex >= 0) {
        for (uint8_t& index : indexed.indices)
            index = m_indexMap[index];
    }
    return indexed;
}

} // namespace gfx
