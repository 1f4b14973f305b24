// WebP with libwebp: still images decode straight into the surface, animations through the demuxing decoder
// for their first composited frame; stills encode losslessly or, for pictures decoded often, lossily.

#include <algorithm>
#include <cstring>

#include <cairo.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/Codecs.h"

namespace gfx::detail {

namespace {

    base::Error webpError(const char* message)
    {
        return base::makeError(base::ErrorCode::Decode, std::string("WebP: ") + message);
    }

    // Tests the size before cairo allocates anything. The caller owns the surface returned and has
    // to destroy it on each failure until it passes it on to an Image.
    base::Expected<cairo_surface_t*> makeSurface(int width, int height)
    {
        if (auto check = Image::checkSize({ width, height }); !check.hasValue())
            return check.error();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        // Cairo reports failure through the status of the surface it returns, not through a null
        // pointer, and such a surface may still be passed to destroy.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return base::makeError(base::ErrorCode::TooLarge, "WebP: cannot allocate the image");
        }
        return surface;
    }

    // Asks the decoder for a single frame, which arrives as the whole canvas with that frame drawn
    // in place. The decoder refers to the input instead of copying it, so bytes must stay valid
    // until the decoder is deleted, and each exit after its creation has to delete it.
    base::Expected<Ref<Image>> decodeAnimatedFirstFrame(std::span<const uint8_t> bytes, double scale)
    {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            return webpError("cannot start the decoder");
        // Blue, green, red and premultiplied alpha in byte order, which is how cairo's ARGB32 lies
        // in memory on a little-endian machine, so rows can be copied as they are.
        options.color_mode = MODE_bgrA;
        options.use_threads = 0;
        WebPData data { bytes.data(), bytes.size() };
        WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
        if (!decoder)
            return webpError("damaged animation");
        WebPAnimInfo info;
        uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetInfo(decoder, &info) || !WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) {
            WebPAnimDecoderDelete(decoder);
            return webpError("damaged animation frame");
        }
        auto surface = makeSurface(int(info.canvas_width), int(info.canvas_height));
        if (!surface.hasValue()) {
            WebPAnimDecoderDelete(decoder);
            return surface.error();
        }
        uint8_t* pixels = cairo_image_surface_get_data(surface.value());
        int stride = cairo_image_surface_get_stride(surface.value());
        // The decoder packs its rows at four bytes a pixel, while cairo may pad them to its
        // stride, so rows are copied one by one. The frame lives in the decoder's own memory, so
        // the copy has to finish before the decoder is deleted.
        for (uint32_t y = 0; y < info.canvas_height; ++y)
            std::memcpy(
                pixels + size_t(y) * stride, frame + size_t(y) * info.canvas_width * 4, size_t(info.canvas_width) * 4);
        WebPAnimDecoderDelete(decoder);
        // The pixels were written directly, and cairo needs to be told so that it drops anything
        // it has cached for the surface.
        cairo_surface_mark_dirty(surface.value());
        return Image::adoptSurface(surface.value(), scale, ImageOrientation::Up, true);
    }

} // namespace

// Judges the image by its header without decoding it. The file size is passed separately because
// head may hold only the beginning of the file.
base::Expected<void> checkWebpHeader(std::span<const uint8_t> head, size_t fileBytes, int64_t maximumPixels)
{
    WebPBitstreamFeatures features;
    // Too few bytes to read the features also fail here, with the same message as a corrupt
    // header.
    if (WebPGetFeatures(head.data(), head.size(), &features) != VP8_STATUS_OK)
        return webpError("damaged header");
    IntSize declared { features.width, features.height };
    if (features.has_animation)
        return checkAnimationCanvas("WebP", declared, fileBytes, maximumPixels);
    return checkDeclaredPixels("WebP", declared, fileBytes, maximumPixels);
}

// Reads the header first, then sends animations to the demuxing decoder and decodes stills
// directly into cairo's memory.
base::Expected<Ref<Image>> decodeWebp(std::span<const uint8_t> bytes, double scale)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return webpError("damaged header");
    // The canvas is checked before either decoder allocates it; an animation's canvas is allocated twice over
    // (the frame shown and the one being built), so it has a tighter limit.
    IntSize declared { features.width, features.height };
    if (features.has_animation) {
        RETURN_IF_ERROR(checkAnimationCanvas("WebP", declared, bytes.size()));
        return decodeAnimatedFirstFrame(bytes, scale);
    }
    RETURN_IF_ERROR(checkDeclaredPixels("WebP", declared, bytes.size()));

    // From here this function owns the surface, so the failure branches below destroy it before
    // they return.
    ASSIGN_OR_RETURN(cairo_surface_t * surface, makeSurface(features.width, features.height));
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        cairo_surface_destroy(surface);
        return webpError("cannot start the decoder");
    }
    config.output.colorspace = MODE_bgrA;
    // With external memory libwebp writes into the surface's own pixels and allocates no output
    // buffer. The stride is cairo's, and the size bounds the writes: a stride of 400 and 50 rows
    // give 20000 bytes.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = cairo_image_surface_get_data(surface);
    config.output.u.RGBA.stride = cairo_image_surface_get_stride(surface);
    config.output.u.RGBA.size = size_t(config.output.u.RGBA.stride) * features.height;
    VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    // Called before the status is looked at, so it covers both outcomes. It leaves external memory
    // alone, and the surface's pixels survive it.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        cairo_surface_destroy(surface);
        return webpError(status == VP8_STATUS_NOT_ENOUGH_DATA ? "the data ends early" : "damaged image data");
    }
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, scale, ImageOrientation::Up, features.has_alpha);
}

} // namespace gfx::detail

namespace gfx {

namespace {

    // Serves both encoders, which differ only in the configuration they pass. The image is redrawn
    // upright first, and the size is read from that copy because turning an image can swap its
    // width and height.
    base::Expected<std::vector<uint8_t>> encodeWebp(const Image& source, const WebPConfig& config)
    {
        Ref<Image> image = source.redrawnUpright();
        int width = image->pixelWidth();
        int height = image->pixelHeight();
        if (width <= 0 || height <= 0)
            return base::makeError(base::ErrorCode::Encode, "WebP: the image is empty");
        // WebP stores colours that are not multiplied by alpha, so straight values are requested.
        std::vector<uint8_t> rgba = image->toRGBA(AlphaFormat::Straight);
        WebPPicture picture;
        if (!WebPPictureInit(&picture))
            return base::makeError(base::ErrorCode::Encode, "WebP: cannot start the encoder");
        // Imported as it is: the encoder makes the lossy planes itself, as the configuration says (sharp or not).
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        // The encoder hands over its output in pieces, and WebPMemoryWrite appends them to this
        // buffer through custom_ptr.
        WebPMemoryWriter writer;
        WebPMemoryWriterInit(&writer);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        // The import copies the pixels into the picture, and the encoder runs only if that worked.
        bool encoded = WebPPictureImportRGBA(&picture, rgba.data(), width * 4) && WebPEncode(&config, &picture);
        WebPPictureFree(&picture);
        std::vector<uint8_t> bytes;
        // The output belongs to the writer, not to the picture, so it is still there after the
        // picture is freed. It has to be copied before the clear below, which also releases
        // whatever a failed run left.
        if (encoded)
            bytes.assign(writer.mem, writer.mem + writer.size);
        WebPMemoryWriterClear(&writer);
        if (!encoded)
            return base::makeError(base::ErrorCode::Encode, "WebP: encoding failed");
        return bytes;
    }

} // namespace

// The preset switches the configuration to lossless as well as setting the effort level.
base::Expected<std::vector<uint8_t>> encodeLosslessWebp(const Image& source)
{
    WebPConfig config;
    // Level 6 of 9: within 2% of the smallest files, at a fraction of the slowest levels' time.
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 6))
        return base::makeError(base::ErrorCode::Encode, "WebP: cannot start the encoder");
    return encodeWebp(source, config);
}

base::Expected<std::vector<uint8_t>> encodeLossyWebp(const Image& source, double quality)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return base::makeError(base::ErrorCode::Encode, "WebP: cannot start the encoder");
    // Maps 0 to 1 onto libwebp's 0 to 100, so 0.8 becomes 80. Values outside are clamped, so 1.5
    // gives 100, since WebPEncode rejects a configuration with a quality out of range.
    config.quality = float(std::clamp(quality, 0.0, 1.0) * 100);
    // The slowest method and sharp colour conversion: the files are made once and decoded at every launch, and
    // coloured lettering keeps its edges.
    config.method = 6;
    config.use_sharp_yuv = 1;
    return encodeWebp(source, config);
}

} // namespace gfx
