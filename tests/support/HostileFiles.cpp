/*
 * Builds small image files in memory whose declared or expanded size far exceeds their bytes. The
 * PNG is assembled from length-prefixed, checksummed chunks around a deflate stream fed one row at
 * a time. The SVG doubles its content with each nested group, the JPEG stops right after its scan
 * header, and the WebP has its size field overwritten.
 */
#include "tests/support/HostileFiles.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <zlib.h>

namespace testing_support {

namespace {

    // Highest byte first, as PNG stores its numbers: 0x01020304 is appended as 01 02 03 04.
    void appendBigEndian(std::string& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(char(uint8_t(value >> shift)));
    }

    // The length counts the data alone, while the checksum covers the type and the data. `type`
    // must have at least four characters.
    void appendChunk(std::string& png, const char* type, const std::string& data)
    {
        appendBigEndian(png, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        png += body;
        appendBigEndian(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    }

} // namespace

std::string flatBlackPng(int width, int height, std::size_t paddingBytes)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, uint32_t(width));
    appendBigEndian(header, uint32_t(height));
    // Bit depth 8, then zeros for greyscale and the default methods. The explicit length keeps the
    // zero bytes, at which a plain literal would end.
    header += std::string("\x08\x00\x00\x00\x00", 5);
    appendChunk(png, "IHDR", header);
    if (paddingBytes > 0)
        appendChunk(png, "vtPd", std::string(paddingBytes, '\0'));

    // Row by row, so that making the file never holds the whole image.
    z_stream stream {};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    // Black rows with no filter: one long run of zero bytes, which deflate shrinks furthest.
    std::vector<uint8_t> row(size_t(width) + 1, 0);
    std::string compressed;
    std::vector<uint8_t> out(1 << 16);
    // A full output buffer may mean deflate holds more, so it is called again until space is left
    // over. Finishing also has to go on until the stream reports its end.
    auto drain = [&](int flush) {
        int result = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            result = deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    };
    for (int y = 0; y < height; ++y) {
        // Deflate advances this pointer as it consumes input, so each pass points it back at the
        // same row.
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&stream);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", "");
    return png;
}

// Level 0 is the rectangle itself. With 3 levels, l3 uses l2 twice, l2 uses l1 twice and l1 uses
// l0 twice: 8 rectangles.
std::string svgUseBomb(int levels)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"400\" height=\"400\"><defs><rect id=\"l0\" width=\"400\" height=\"400\" "
                      "fill=\"#804020\" opacity=\"0.5\"/>";
    for (int level = 1; level <= levels; ++level) {
        std::string previous = "#l" + std::to_string(level - 1);
        svg += "<g id=\"l" + std::to_string(level) + "\"><use xlink:href=\"" + previous + "\"/><use xlink:href=\""
            + previous + "\" x=\"1\"/></g>";
    }
    svg += "</defs><use xlink:href=\"#l" + std::to_string(levels) + "\"/></svg>";
    return svg;
}

std::string jpegHeadBeforeScanData(int width, int height, int components)
{
    // A JPEG segment's length includes its own two bytes: the 65 bytes of the quantisation table
    // are announced as 67.
    auto segment = [](std::uint8_t marker, const std::string& data) {
        std::string out { char(0xFF), char(marker) };
        out.push_back(char((data.size() + 2) >> 8));
        out.push_back(char(data.size() + 2));
        return out + data;
    };
    auto twoBytes = [](int value) { return std::string { char(value >> 8), char(value) }; };
    // Sample precision of 8 bits, then height before width, the order a JPEG frame header
    // requires.
    std::string frame = std::string(1, 8) + twoBytes(height) + twoBytes(width) + char(components);
    std::string scan(1, char(components));
    for (int component = 1; component <= components; ++component) {
        frame += std::string { char(component), 0x11, 0 };
        scan += std::string { char(component), 0 };
    }
    scan += std::string { 0, 63, 0 };
    // One code of one bit in each table: a difference of zero, and the end of a block.
    std::string oneCode = std::string(1, 1) + std::string(15, '\0') + std::string(1, '\0');
    // The Huffman segments differ in their first byte: 0x00 is DC table 0 and 0x10 is AC table 0,
    // the pair each component names in the scan.
    return std::string("\xFF\xD8", 2) + segment(0xDB, std::string(1, '\0') + std::string(64, 1)) + segment(0xC0, frame)
        + segment(0xC4, std::string(1, 0x00) + oneCode) + segment(0xC4, std::string(1, 0x10) + oneCode)
        + segment(0xDA, scan);
}

// The size sits in bytes 4 to 7, lowest byte first, so `webp` must hold at least 8 bytes.
// 0x01020304 is written as 04 03 02 01.
std::string webpClaiming(std::string webp, std::uint32_t riffBytes)
{
    for (int i = 0; i < 4; ++i)
        webp[4 + size_t(i)] = char(riffBytes >> (8 * i));
    return webp;
}

} // namespace testing_support
