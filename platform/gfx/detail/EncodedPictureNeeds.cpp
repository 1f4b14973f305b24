#include "platform/gfx/detail/EncodedPictureNeeds.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gfx::detail {

namespace {

    // Deflate at its worst: fixed codes take up to nine bits a byte (an eighth over), stored blocks five bytes in
    // 65,535; the zlib header and check, and a last empty block, fit the slack.
    constexpr std::uintmax_t kDeflateSlack = 4096;
    // Noise at full quality takes 88 (colour) to 101 (grey) bytes a block with the standard tables; 145 is the
    // most those tables can give a block of 8-bit samples. Restart markers and stuffed bytes fit the room left.
    constexpr std::uintmax_t kJpegBytesPerBlock = 160;
    constexpr std::uintmax_t kJpegSlack = 16384;
    // At worst a clear code and a one-pixel code of twelve bits each a pixel, and a length byte every 255.
    constexpr std::uintmax_t kGifSlack = 1024;
    // Lossless noise takes 4 bytes a pixel, lossy with alpha about 2; four Huffman codes of at most 15 bits a
    // pixel are 7.5.
    constexpr std::uintmax_t kWebpBytesPerPixel = 8;
    constexpr std::uintmax_t kWebpSlack = 65536;
    constexpr std::uintmax_t kWebpFrameSlack = 16384;

    std::string sized(const char* format, std::uintmax_t width, std::uintmax_t height)
    {
        return std::string("a ") + format + " of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    }

    std::uintmax_t pngRowsBytes(std::uintmax_t width, std::uintmax_t height, std::uintmax_t bitsPerPixel)
    {
        if (!width || !height)
            return 0;
        // Each row starts with its filter byte.
        return height * (1 + (width * bitsPerPixel + 7) / 8);
    }

} // namespace

PictureNeed pngNeed(std::span<const std::uint8_t> head)
{
    std::uintmax_t width = bigEndian(head, 16, 4);
    std::uintmax_t height = bigEndian(head, 20, 4);
    // A header cut short is judged as the largest pixels a PNG has.
    bool whole = head.size() >= 29;
    std::uintmax_t depth = whole ? std::clamp<std::uintmax_t>(head[24], 1, 16) : 16;
    std::uintmax_t channels = 4;
    switch (whole ? head[25] : 6) {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    default:
        break;
    }
    std::uintmax_t bitsPerPixel = depth * channels;
    std::uintmax_t rows = 0;
    if (whole && head[28] == 1) {
        // Adam7: seven passes, each a smaller picture of its own rows.
        struct Pass {
            std::uintmax_t x, y, stepX, stepY;
        };
        constexpr std::array<Pass, 7> passes { { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
            { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } } };
        for (const auto& pass : passes) {
            std::uintmax_t columns = width > pass.x ? (width - pass.x + pass.stepX - 1) / pass.stepX : 0;
            std::uintmax_t passRows = height > pass.y ? (height - pass.y + pass.stepY - 1) / pass.stepY : 0;
            rows += pngRowsBytes(columns, passRows, bitsPerPixel);
        }
    } else {
        rows = pngRowsBytes(width, height, bitsPerPixel);
    }
    return { rows + rows / 8 + kDeflateSlack, sized("PNG", width, height) };
}

PictureNeed jpegNeed(std::span<const std::uint8_t> segment)
{
    std::uintmax_t height = bigEndian(segment, 3, 2);
    std::uintmax_t width = bigEndian(segment, 5, 2);
    size_t components = segment.size() >= 8 ? std::min<size_t>(segment[7], (segment.size() - 8) / 3) : 0;
    std::uintmax_t mostH = 1;
    std::uintmax_t mostV = 1;
    for (size_t i = 0; i < components; ++i) {
        std::uint8_t sampling = segment[9 + 3 * i];
        mostH = std::max<std::uintmax_t>(mostH, std::clamp(sampling >> 4, 1, 4));
        mostV = std::max<std::uintmax_t>(mostV, std::clamp(sampling & 15, 1, 4));
    }
    // Each component's blocks, as many as its sampling asks over the picture's MCUs (a lone component's are not
    // gathered into MCUs, which only makes fewer).
    std::uintmax_t unitsAcross = (width + 8 * mostH - 1) / (8 * mostH);
    std::uintmax_t unitsDown = (height + 8 * mostV - 1) / (8 * mostV);
    std::uintmax_t blocks = 0;
    for (size_t i = 0; i < components; ++i) {
        std::uint8_t sampling = segment[9 + 3 * i];
        blocks += unitsAcross * unitsDown * std::uintmax_t(std::clamp(sampling >> 4, 1, 4))
            * std::uintmax_t(std::clamp(sampling & 15, 1, 4));
    }
    return { blocks * kJpegBytesPerBlock + kJpegSlack, sized("JPEG", width, height) };
}

PictureNeed gifFrameNeed(std::uint32_t width, std::uint32_t height)
{
    std::uintmax_t pixels = std::uintmax_t(width) * height;
    std::uintmax_t codes = 3 * pixels;
    return { codes + codes / 255 + kGifSlack, sized("GIF frame", width, height) };
}

WebpCanvas webpCanvas(std::span<const std::uint8_t> head)
{
    WebpCanvas canvas;
    std::uintmax_t width = 0;
    std::uintmax_t height = 0;
    if (head.size() >= 30 && std::memcmp(head.data() + 12, "VP8X", 4) == 0) {
        canvas.animated = head[20] & 0x02;
        width = 1 + std::uintmax_t(littleEndian(head, 24, 3));
        height = 1 + std::uintmax_t(littleEndian(head, 27, 3));
    } else if (head.size() >= 25 && std::memcmp(head.data() + 12, "VP8L", 4) == 0) {
        std::uint32_t bits = littleEndian(head, 21, 4);
        width = 1 + (bits & 0x3FFF);
        height = 1 + (bits >> 14 & 0x3FFF);
    } else if (head.size() >= 30 && std::memcmp(head.data() + 12, "VP8 ", 4) == 0) {
        width = littleEndian(head, 26, 2) & 0x3FFF;
        height = littleEndian(head, 28, 2) & 0x3FFF;
    }
    canvas.need = { width * height * kWebpBytesPerPixel + kWebpSlack, sized("WebP", width, height) };
    return canvas;
}

PictureNeed webpFrameNeed(std::uint32_t width, std::uint32_t height)
{
    return { std::uintmax_t(width) * height * kWebpBytesPerPixel + kWebpFrameSlack,
        sized("WebP frame", width, height) };
}

} // namespace gfx::detail
