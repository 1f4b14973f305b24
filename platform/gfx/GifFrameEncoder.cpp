#include "platform/gfx/GifFrameEncoder.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>

#include <cairo.h>
#include <gif_lib.h>
#include <libimagequant.h>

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

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const GifFramePixels& frame, int delayCentiseconds, const GifWriter::Options& options)
{
    IntRect rect = frame.rect;
    if (rect.isEmpty() || frame.rgba.size() != static_cast<size_t>(rect.width) * rect.height)
        return base::makeError(base::ErrorCode::InvalidArgument, "GIF frame pixels do not fill their rectangle");
    ASSIGN_OR_RETURN(IndexedImage indexed,
        quantize(reinterpret_cast<const uint8_t*>(frame.rgba.data()), rect.size(), options));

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
    // giflib checks the image against this screen; the file's own screen comes from the writer.
    if (EGifPutScreenDesc(gif, rect.maxX(), rect.maxY(), 8, 0, nullptr) == GIF_ERROR)
        return fail("screen descriptor");

    GraphicsControlBlock control {};
    control.DisposalMode = static_cast<int>(frame.disposal);
    control.UserInputFlag = false;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = indexed.transparentIndex;
    GifByteType extension[4];
    size_t extensionLength = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength), extension) == GIF_ERROR)
        return fail("control extension");

    ColorMapObject* colorMap = GifMakeMapObject(static_cast<int>(indexed.colors.size()), indexed.colors.data());
    if (!colorMap)
        return fail("colour table");
    bool described = EGifPutImageDesc(gif, rect.x, rect.y, rect.width, rect.height, false, colorMap) != GIF_ERROR;
    GifFreeMapObject(colorMap);
    if (!described)
        return fail("image descriptor");
    if (EGifPutLine(gif, indexed.indices.data(), static_cast<int>(indexed.indices.size())) == GIF_ERROR)
        return fail("image data");
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        return base::makeError(base::ErrorCode::Encode, "GIF frame end: " + std::string(GifErrorString(error)));

    if (bytes.size() <= kHeaderLength + 1 || std::memcmp(bytes.data(), "GIF8", 4) != 0 || bytes.back() != ';')
        return base::makeError(base::ErrorCode::Encode, "GIF encoder wrote an unexpected layout");
    return std::vector<uint8_t>(bytes.begin() + kHeaderLength, bytes.end() - 1);
}

} // namespace gfx
