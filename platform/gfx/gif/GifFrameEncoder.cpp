/*
 * Reduces pixels to fully opaque or fully transparent words, and separately writes palette-indexed
 * frames as GIF blocks. Mapping snapped words to indices happens between the two, in the caller's
 * hands. Both encode overloads check their input and end in writeFrame, which produces one frame
 * without file header or trailer.
 */
#include "platform/gfx/gif/GifFrameEncoder.h"

#include <algorithm>
#include <string>

#include <cairo.h>
#include <gif_lib.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/detail/PixelConversion.h"
#include "platform/gfx/gif/GifLzw.h"

namespace gfx {

bool GifFrameEncoder::hasTransparentPixels(const Image& image)
{
    if (!image.hasAlpha())
        return false;
    auto held = image.heldSurface();
    cairo_surface_t* surface = held.get();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.pixelHeight(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // Alpha is the top byte of ARGB32 and premultiplying leaves it alone, so the raw words
            // can be tested without conversion.
            if ((row[x] >> 24) < alphaThreshold)
                return true;
        }
    }
    return false;
}

// Valid only for words from snapPixels: there 0 means transparent, while opaque black is
// 0xff000000.
bool GifFrameEncoder::hasTransparentPixels(const std::vector<uint32_t>& snapped)
{
    return std::find(snapped.begin(), snapped.end(), 0u) != snapped.end();
}

void GifFrameEncoder::snapPixels(const Image& image, std::vector<uint32_t>& words)
{
    auto held = image.heldSurface();
    cairo_surface_t* surface = held.get();
    snapPixels(cairo_image_surface_get_data(surface), static_cast<size_t>(cairo_image_surface_get_stride(surface)),
        image.pixelSize(), words);
}

// Source rows may have padding (`bytesPerRow`), but the output rows are packed at exactly `width`
// words. Each row is converted to straight RGBA in its final place and then snapped there.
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
            // For example, 0x7f112233 becomes 0 and 0x80112233 becomes 0xff112233.
            uint32_t word = row[x];
            row[x] = (word >> 24) < alphaThreshold ? 0u : (word | 0xff000000u);
        }
    }
}

namespace {

    // Low byte first, as GIF stores its numbers: 300 is written as 0x2C, 0x01.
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
        // With both corners within 0 to 65535, position and size all fit the descriptor's 16-bit
        // fields.
        if (rect.x < 0 || rect.y < 0 || rect.maxX() > 65535 || rect.maxY() > 65535)
            return base::makeError(base::ErrorCode::Encode, "GIF frame " + rect.toString() + " is out of range");
        std::vector<uint8_t> bytes;
        // Compressed indices seldom take more than half their count; growing by doubling copies them again.
        bytes.reserve(indices.size() / 2 + 1024);
        const bool transparent = transparentIndex != NO_TRANSPARENT_COLOR;
        // The packed byte holds the disposal from bit 2 up and the transparency flag in bit 0: a
        // disposal of 2 with transparency gives 9.
        bytes.insert(bytes.end(),
            { 0x21, 0xF9, 0x04, static_cast<uint8_t>((static_cast<int>(disposal) & 7) << 2 | (transparent ? 1 : 0)) });
        // Without the clamp a delay of 65536 would keep only its low 16 bits and be written as 0.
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
            // GIF stores a table size as an exponent, 2 << tableBits entries. Five colours give
            // tableBits 2, a table of eight, and three black entries of padding; without them a
            // decoder would take image data for colours.
            while ((size_t(2) << tableBits) < colors->size())
                ++tableBits;
            bytes.push_back(static_cast<uint8_t>(0x80 | tableBits));
            for (const GifColorType& color : *colors)
                bytes.insert(bytes.end(), { color.Red, color.Green, color.Blue });
            bytes.insert(bytes.end(), ((size_t(2) << tableBits) - colors->size()) * 3, 0);
        } else {
            // No local table, so decoders use the file's global one.
            bytes.push_back(0x00);
        }
        // The code size is derived from the indices themselves, not from tableBits.
        GifLzw::compress(indices, GifLzw::minimumCodeSize(indices), bytes);
        return bytes;
    }

} // namespace

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const GifIndexedPixels& frame, int delayCentiseconds, int transparentIndex)
{
    // The cast widens the product before multiplying, so a large frame cannot overflow int. A
    // count that differs from the area is refused, since the descriptor promises exactly that many
    // pixels.
    if (frame.rect.isEmpty() || frame.indices.size() != static_cast<size_t>(frame.rect.width) * frame.rect.height)
        return gifPixelsNotFilling();
    return writeFrame(frame.rect, frame.indices, nullptr,
        transparentIndex < 0 ? NO_TRANSPARENT_COLOR : transparentIndex, frame.disposal, delayCentiseconds);
}

base::Expected<std::vector<uint8_t>> GifFrameEncoder::encode(
    const GifIndexedPixels& frame, int delayCentiseconds, int transparentIndex, const std::vector<uint8_t>& rgbTable)
{
    if (frame.rect.isEmpty() || frame.indices.size() != static_cast<size_t>(frame.rect.width) * frame.rect.height)
        return gifPixelsNotFilling();
    size_t entries = rgbTable.size() / 3;
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. The last
    // test catches stray bytes: 13 bytes make 4 entries, yet 4 * 3 is 12.
    if (entries < 2 || entries > 256 || (entries & (entries - 1)) || entries * 3 != rgbTable.size())
        return base::makeError(
            base::ErrorCode::InvalidArgument, "a GIF colour table holds 2 to 256 entries, a power of two");
    std::vector<GifColorType> colors(entries);
    for (size_t i = 0; i < entries; ++i)
        colors[i] = { rgbTable[i * 3], rgbTable[i * 3 + 1], rgbTable[i * 3 + 2] };
    // The size is already a power of two, so writeFrame adds no padding entries.
    return writeFrame(frame.rect, frame.indices, &colors,
        transparentIndex < 0 ? NO_TRANSPARENT_COLOR : transparentIndex, frame.disposal, delayCentiseconds);
}

} // namespace gfx
