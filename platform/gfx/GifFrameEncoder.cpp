/*
 * Turns pictures, planned frames or ready palette indices into the bytes of single GIF frames.
 * Pixels are first snapped to fully opaque or to zero; an RGBA frame is then reduced to a palette
 * of its own, while an indexed frame skips that step and comes with a table to embed or with none.
 * Both ways end in writeFrame, which lays out the control extension, the descriptor and the
 * compressed indices. What is kept between calls is one set of quantiser settings for each thread.
 */
#include "platform/gfx/GifFrameEncoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <cairo.h>
#include <gif_lib.h>
#include <libimagequant.h>

#include "platform/gfx/GifLzw.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/detail/PixelConversion.h"
#include "platform/gfx/detail/Quantiser.h"

namespace gfx {

using detail::LiqAttrDeleter;
using detail::LiqImageDeleter;
using detail::LiqResultDeleter;
using detail::useOneOpenMpThreadHere;

namespace {

    // One palette index for each pixel in row order, with the table they point into. quantize pads
    // that table, so it can hold more entries than the pixels use.
    struct IndexedImage {
        std::vector<uint8_t> indices;
        std::vector<GifColorType> colors;
        int transparentIndex { NO_TRANSPARENT_COLOR };
    };

    // The quantiser settings of one thread, made again only when the options change.
    liq_attr* attributesFor(const GifWriter::Options& options)
    {
        struct Cached {
            std::unique_ptr<liq_attr, LiqAttrDeleter> attr;
            int speed { -1 };
            int minimum { -1 };
            int maximum { -1 };
        };
        // A copy for each thread needs no lock. The returned pointer is borrowed from it and lasts
        // until this thread asks with other options.
        thread_local Cached cached;
        int speed = std::clamp(options.speed, 1, 10);
        int maximum = std::clamp(options.maximumQuality, 0, 100);
        // The minimum is held to the clamped maximum: a minimum of 90 with a maximum of 80 becomes
        // 80 and 80.
        int minimum = std::clamp(options.minimumQuality, 0, maximum);
        // Clamped values are compared, so speeds 10 and 15 share the same settings.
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
        // libimagequant keeps a pointer to these pixels, not a copy, so `rgba` must stay alive and
        // unchanged until the image is freed. Rows are taken as packed, with no gap between them.
        std::unique_ptr<liq_image, LiqImageDeleter> liqImage(
            liq_image_create_rgba(attr, rgba, size.width, size.height, 0));
        if (!liqImage)
            return base::makeError(
                base::ErrorCode::Encode, "palette quantiser refused a " + size.toString() + " frame");
        liq_result* rawResult = nullptr;
        liq_error status = liq_image_quantize(liqImage.get(), attr, &rawResult);
        // Owned before the status is looked at, so each return below frees it.
        std::unique_ptr<liq_result, LiqResultDeleter> result(rawResult);
        if (status == LIQ_QUALITY_TOO_LOW)
            return base::makeError(
                base::ErrorCode::Encode, "frame cannot reach quality " + std::to_string(options.minimumQuality));
        if (status != LIQ_OK || !result)
            return base::makeError(
                base::ErrorCode::Encode, "palette quantisation failed (" + std::to_string(status) + ")");
        // Has to come before the remapping, which is where dithering is applied.
        liq_set_dithering_level(result.get(), static_cast<float>(std::clamp(options.dithering, 0.0, 1.0)));

        IndexedImage indexed;
        indexed.indices.resize(static_cast<size_t>(size.width) * size.height);
        if (liq_write_remapped_image(result.get(), liqImage.get(), indexed.indices.data(), indexed.indices.size())
            != LIQ_OK)
            return base::makeError(base::ErrorCode::Encode, "palette remapping failed");

        // Fetched after remapping, which can still adjust the colours. The palette belongs to
        // `result`, so its entries are copied out.
        const liq_palette* palette = liq_get_palette(result.get());
        std::vector<bool> transparent(palette->count, false);
        for (unsigned i = 0; i < palette->count; ++i) {
            const liq_color& c = palette->entries[i];
            indexed.colors.push_back({ c.r, c.g, c.b });
            // More than one entry may fall below the threshold, but a GIF frame can name just one
            // transparent index, so the first stands for them all.
            if (c.a < GifFrameEncoder::alphaThreshold) {
                transparent[i] = true;
                if (indexed.transparentIndex == NO_TRANSPARENT_COLOR)
                    indexed.transparentIndex = static_cast<int>(i);
            }
        }
        // Pixels on the other transparent entries move to the first, or they would be drawn as
        // solid colours. With entries 3 and 7 transparent, each 7 becomes 3.
        if (indexed.transparentIndex != NO_TRANSPARENT_COLOR) {
            for (uint8_t& index : indexed.indices) {
                if (transparent[index])
                    index = static_cast<uint8_t>(indexed.transparentIndex);
            }
        }
        // A GIF colour table holds a power of two entries.
        size_t tableSize = 2;
        // Five colours give a table of 8, one colour gives 2, and 256 stay 256. No pixel uses the
        // black entries added.
        while (tableSize < indexed.colors.size())
            tableSize *= 2;
        indexed.colors.resize(tableSize, GifColorType { 0, 0, 0 });
        return indexed;
    }

} // namespace

// Reads the picture's own pixels without converting them: alpha is the top byte of a cairo ARGB32
// word and premultiplying leaves it as it is, so the same threshold as in snapPixels gives the
// same answer.
bool GifFrameEncoder::hasTransparentPixels(const Image& image)
{
    if (!image.hasAlpha())
        return false;
    auto held = image.heldSurface();
    cairo_surface_t* surface = held.get();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.pixelHeight(); ++y) {
        // Rows start a stride apart, which may be more than four bytes for each pixel.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if ((row[x] >> 24) < alphaThreshold)
                return true;
        }
    }
    return false;
}

// Looking for 0 is enough after snapping, as an opaque pixel has 255 in its top byte: opaque black
// is 0xff000000.
bool GifFrameEncoder::hasTransparentPixels(const std::vector<uint32_t>& snapped)
{
    return std::find(snapped.begin(), snapped.end(), 0u) != snapped.end();
}

std::vector<uint32_t> GifFrameEncoder::snappedPixels(const Image& image)
{
    std::vector<uint32_t> words;
    snapPixels(image, words);
    return words;
}

void GifFrameEncoder::snapPixels(const Image& image, std::vector<uint32_t>& words)
{
    auto held = image.heldSurface();
    cairo_surface_t* surface = held.get();
    snapPixels(cairo_image_surface_get_data(surface), static_cast<size_t>(cairo_image_surface_get_stride(surface)),
        image.pixelSize(), words);
}

// The other snapping functions end here. The output is packed whatever `bytesPerRow` is, and a
// caller that passes the same vector again reuses its memory.
void GifFrameEncoder::snapPixels(const uint8_t* argb, size_t bytesPerRow, IntSize size, std::vector<uint32_t>& words)
{
    const int width = size.width;
    words.resize(static_cast<size_t>(width) * size.height);
    for (int y = 0; y < size.height; ++y) {
        uint32_t* row = words.data() + static_cast<size_t>(y) * width;
        detail::argb32RowToRGBA(reinterpret_cast<const uint32_t*>(argb + static_cast<size_t>(y) * bytesPerRow),
            reinterpret_cast<uint8_t*>(row), width, true);
        // GIF has one transparent entry and no partial alpha: snap every pixel to one or the other, and give
        // all transparent pixels the same colour so they share a single palette entry.
        for (int x = 0; x < width; ++x) {
            // Read as a little-endian word, the fourth byte, alpha, is the top one. An alpha of
            // 127 gives 0; 128 gives an opaque pixel with its colour kept.
            uint32_t word = row[x];
            row[x] = (word >> 24) < alphaThreshold ? 0u : (word | 0xff000000u);
        }
    }
}

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const Image& image, int delayCentiseconds, GifDisposal disposal, const GifWriter::Options& options)
{
    // The picture becomes a frame at the canvas origin, so it shares the checks and the quantising
    // of planned frames.
    GifFramePixels whole { { 0, 0, image.pixelWidth(), image.pixelHeight() }, snappedPixels(image), disposal };
    return encode(whole, delayCentiseconds, options);
}

namespace {

    // GIF stores 16-bit numbers low byte first: 300 is written as 0x2C, 0x01. Higher bits are
    // dropped, so callers check or clamp the value beforehand.
    void appendLittleEndian16(std::vector<uint8_t>& bytes, int value)
    {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }

    // The bytes of one frame: control extension, image descriptor (with a colour table when one is given) and
    // the compressed indices.
    base::Expected<std::vector<uint8_t>> writeFrame(IntRect rect, const std::vector<uint8_t>& indices,
        const std::vector<GifColorType>* colors, int transparentIndex, GifDisposal disposal, int delayCentiseconds)
    {
        // Positions and sizes get 16 bits each. With x and y not negative, bounding the far edges
        // bounds the width and height too.
        if (rect.x < 0 || rect.y < 0 || rect.maxX() > 65535 || rect.maxY() > 65535)
            return base::makeError(base::ErrorCode::Encode, "GIF frame " + rect.toString() + " is out of range");
        std::vector<uint8_t> bytes;
        // Compressed indices seldom take more than half their count; growing by doubling copies them again.
        bytes.reserve(indices.size() / 2 + 1024);
        const bool transparent = transparentIndex != NO_TRANSPARENT_COLOR;
        // Disposal takes bits 2 to 4 of the flags byte, and bit 0 says whether the transparent
        // index written below counts.
        bytes.insert(bytes.end(),
            { 0x21, 0xF9, 0x04, static_cast<uint8_t>((static_cast<int>(disposal) & 7) << 2 | (transparent ? 1 : 0)) });
        appendLittleEndian16(bytes, std::clamp(delayCentiseconds, 0, 65535));
        bytes.push_back(static_cast<uint8_t>(transparent ? transparentIndex : 0));
        bytes.push_back(0x00);

        bytes.push_back(0x2C);
        appendLittleEndian16(bytes, rect.x);
        appendLittleEndian16(bytes, rect.y);
        appendLittleEndian16(bytes, rect.width);
        appendLittleEndian16(bytes, rect.height);
        int tableBits = 0;
        if (colors) {
            // The descriptor gives the table size as an exponent, n for 2 << n entries: 256
            // colours give 7 and the byte 0x87, 2 colours give 0 and 0x80.
            while ((size_t(2) << tableBits) < colors->size())
                ++tableBits;
            bytes.push_back(static_cast<uint8_t>(0x80 | tableBits));
            for (const GifColorType& color : *colors)
                bytes.insert(bytes.end(), { color.Red, color.Green, color.Blue });
            // Fills the table up to the announced size, or a decoder would take compressed data
            // for colours. It adds nothing when the count is already a power of two.
            bytes.insert(bytes.end(), ((size_t(2) << tableBits) - colors->size()) * 3, 0);
        } else {
            // Without the table flag a player uses the file's global colour table, so the indices
            // must refer to that one.
            bytes.push_back(0x00);
        }
        GifLzw::compress(indices, GifLzw::minimumCodeSize(indices), bytes);
        return bytes;
    }

    // The product is taken in size_t, so a large rectangle does not overflow int. An empty
    // rectangle is refused even when there are no pixels.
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
    // Checked before quantising, which gets a bare pointer and reads width times height pixels
    // from it.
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
    // Any negative index means no transparent entry and is turned into giflib's constant, which
    // writeFrame tests for.
    return writeFrame(frame.rect, frame.indices, nullptr,
        transparentIndex < 0 ? NO_TRANSPARENT_COLOR : transparentIndex, frame.disposal, delayCentiseconds);
}

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const GifIndexedPixels& frame, int delayCentiseconds, int transparentIndex, const std::vector<uint8_t>& rgbTable)
{
    if (frame.rect.isEmpty() || frame.indices.size() != static_cast<size_t>(frame.rect.width) * frame.rect.height)
        return notFilling().error();
    size_t entries = rgbTable.size() / 3;
    // A power of two has one bit set, so `entries & (entries - 1)` is 0 for 8 but 4 for 6. The
    // last test refuses leftover bytes: 13 bytes make 4 entries with one over.
    if (entries < 2 || entries > 256 || (entries & (entries - 1)) || entries * 3 != rgbTable.size())
        return base::makeError(
            base::ErrorCode::InvalidArgument, "a GIF colour table holds 2 to 256 entries, a power of two");
    std::vector<GifColorType> colors(entries);
    for (size_t i = 0; i < entries; ++i)
        colors[i] = { rgbTable[i * 3], rgbTable[i * 3 + 1], rgbTable[i * 3 + 2] };
    return writeFrame(frame.rect, frame.indices, &colors,
        transparentIndex < 0 ? NO_TRANSPARENT_COLOR : transparentIndex, frame.disposal, delayCentiseconds);
}

} // namespace gfx
