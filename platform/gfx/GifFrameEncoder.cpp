#include "platform/gfx/GifFrameEncoder.h"

#include <algorithm>
#include <cstring>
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

    base::Expected<IndexedImage> quantize(const Image& image, const GifWriter::Options& options)
    {
        int width = image.pixelWidth();
        int height = image.pixelHeight();
        std::vector<uint8_t> rgba = image.toRGBA(AlphaFormat::Straight);
        // GIF has one transparent entry and no partial alpha: snap every pixel to one or the other, and give
        // all transparent pixels the same colour so they share a single palette entry.
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i + 3] < GifFrameEncoder::alphaThreshold)
                std::memset(&rgba[i], 0, 4);
            else
                rgba[i + 3] = 255;
        }

        std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
        if (!attr)
            return base::makeError(base::ErrorCode::Encode, "palette quantiser unavailable");
        liq_set_max_colors(attr.get(), 256);
        liq_set_speed(attr.get(), std::clamp(options.speed, 1, 10));
        int maximum = std::clamp(options.maximumQuality, 0, 100);
        liq_set_quality(attr.get(), std::clamp(options.minimumQuality, 0, maximum), maximum);

        std::unique_ptr<liq_image, LiqImageDeleter> liqImage(
            liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
        if (!liqImage)
            return base::makeError(
                base::ErrorCode::Encode, "palette quantiser refused a " + image.pixelSize().toString() + " frame");
        liq_result* rawResult = nullptr;
        liq_error status = liq_image_quantize(liqImage.get(), attr.get(), &rawResult);
        std::unique_ptr<liq_result, LiqResultDeleter> result(rawResult);
        if (status == LIQ_QUALITY_TOO_LOW)
            return base::makeError(
                base::ErrorCode::Encode, "frame cannot reach quality " + std::to_string(options.minimumQuality));
        if (status != LIQ_OK || !result)
            return base::makeError(
                base::ErrorCode::Encode, "palette quantisation failed (" + std::to_string(status) + ")");
        liq_set_dithering_level(result.get(), static_cast<float>(std::clamp(options.dithering, 0.0, 1.0)));

        IndexedImage indexed;
        indexed.indices.resize(static_cast<size_t>(width) * height);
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

} // namespace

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

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const Image& image, int delayCentiseconds, GifDisposal disposal, const GifWriter::Options& options)
{
    ASSIGN_OR_RETURN(IndexedImage indexed, quantize(image, options));
    int width = image.pixelWidth();
    int height = image.pixelHeight();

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
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR)
        return fail("screen descriptor");

    GraphicsControlBlock control {};
    control.DisposalMode = static_cast<int>(disposal);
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
    bool described = EGifPutImageDesc(gif, 0, 0, width, height, false, colorMap) != GIF_ERROR;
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
