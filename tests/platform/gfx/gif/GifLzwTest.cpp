#include "platform/gfx/gif/GifLzw.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>

#include "platform/gfx/gif/GifFrameEncoder.h"
#include "platform/gfx/gif/GifStream.h"

using namespace gfx;

namespace {

// A GIF of one frame of `indices` (width x height) under a 256-entry grey colour table.
std::vector<uint8_t> gifOf(const std::vector<uint8_t>& indices, int width, int height)
{
    std::vector<uint8_t> bytes = { 'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
        uint8_t(height >> 8), 0xF7, 0, 0 };
    for (int i = 0; i < 256; ++i)
        bytes.insert(bytes.end(), { uint8_t(i), uint8_t(i), uint8_t(i) });
    GifIndexedPixels frame { { 0, 0, width, height }, indices, GifDisposal::DoNotDispose };
    auto chunk = GifFrameEncoder::encode(frame, 10, -1);
    EXPECT_TRUE(chunk.hasValue());
    if (chunk.hasValue())
        bytes.insert(bytes.end(), chunk.value().begin(), chunk.value().end());
    bytes.push_back(0x3B);
    return bytes;
}

std::vector<uint8_t> decoded(const std::vector<uint8_t>& gif)
{
    auto structure = GifStream::scan(gif);
    if (!structure.hasValue() || structure.value().frames.size() != 1)
        return {};
    auto frame = GifStream::decodeFrame(gif, structure.value().frames[0], structure.value().canvasSize);
    return frame.hasValue() ? frame.value().indices : std::vector<uint8_t> {};
}

std::vector<uint8_t> randomIndices(size_t count, int colors, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> indices(count);
    for (uint8_t& index : indices)
        index = uint8_t(random() % unsigned(colors));
    return indices;
}

// The pixels of one frame's data (the minimum code size, sub-blocks, the empty block) read as strictly as the format
// allows: every code at the width the decoder's own table has reached, the end code read where the pixels end, the
// last byte holding nothing after it, and nothing after the empty block. Lenient readers stop once they have the
// pixels and never read the end code; this one refuses (gives nothing) where they would go on.
std::optional<std::vector<uint8_t>> strictlyDecoded(const std::vector<uint8_t>& data, size_t pixels)
{
    if (data.empty() || data[0] < 2 || data[0] > 8)
        return std::nullopt;
    const int root = data[0];
    std::vector<uint8_t> stream;
    size_t at = 1;
    while (true) {
        if (at >= data.size())
            return std::nullopt;
        size_t length = data[at++];
        if (!length)
            break;
        if (at + length > data.size())
            return std::nullopt;
        stream.insert(stream.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    if (at != data.size())
        return std::nullopt;
    size_t bit = 0;
    auto read = [&](int width) -> std::optional<int> {
        if (bit + size_t(width) > stream.size() * 8)
            return std::nullopt;
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((stream[bit / 8] >> (bit % 8)) & 1) << i;
        return code;
    };
    const int clear = 1 << root;
    const int end = clear + 1;
    // Entry n is the string of code n; the clear and end codes hold none.
    std::vector<std::vector<uint8_t>> table;
    int width = 0;
    int previous = -1;
    auto reset = [&] {
        table.assign(size_t(end) + 1, {});
        for (int index = 0; index < clear; ++index)
            table[size_t(index)] = { uint8_t(index) };
        width = root + 1;
        previous = -1;
    };
    reset();
    std::vector<uint8_t> out;
    while (true) {
        auto code = read(width);
        if (!code)
            return std::nullopt;
        if (*code == clear) {
            reset();
            continue;
        }
        if (*code == end)
            break;
        std::vector<uint8_t> entry;
        if (previous < 0) {
            if (*code >= clear)
                return std::nullopt;
            entry = table[size_t(*code)];
        } else {
            if (size_t(*code) < table.size())
                entry = table[size_t(*code)];
            else if (size_t(*code) == table.size())
                entry = table[size_t(previous)], entry.push_back(table[size_t(previous)][0]);
            else
                return std::nullopt;
            if (table.size() < 4096) {
                auto added = table[size_t(previous)];
                added.push_back(entry[0]);
                table.push_back(std::move(added));
            }
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = *code;
        if (table.size() == (size_t(1) << width) && width < 12)
            ++width;
    }
    if (out.size() != pixels || stream.size() != (bit + 7) / 8)
        return std::nullopt;
    return out;
}

TEST(GifLzwTest, MinimumCodeSizeHoldsTheHighestIndex)
{
    struct Case {
        std::vector<uint8_t> indices;
        int bits;
    };
    const Case cases[] = { { {}, 2 }, { { 0, 1 }, 2 }, { { 3 }, 2 }, { { 4 }, 3 }, { { 0, 127 }, 7 }, { { 128 }, 8 },
        { { 255, 0 }, 8 } };
    for (const Case& c : cases)
        EXPECT_EQ(GifLzw::minimumCodeSize(c.indices), c.bits) << int(c.indices.empty() ? -1 : c.indices.back());
}

// Every kind of run through the code table decodes to the indices given: short data ending anywhere in a
// sub-block, the table widening and filling, a full table kept over noise and one cleared when the picture
// turns from noise to flat colour and back.
TEST(GifLzwTest, CompressedIndicesDecodeToThemselves)
{
    for (int colors : { 2, 5, 256 }) {
        for (size_t count = 1; count <= 1200; count += 7) {
            auto indices = randomIndices(count, colors, uint32_t(count));
            ASSERT_EQ(decoded(gifOf(indices, int(count), 1)), indices) << colors << " colours, " << count;
        }
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> indices;
    };
    std::vector<uint8_t> mixed;
    for (int part = 0; part < 6; ++part) {
        auto noise = randomIndices(60000, part % 2 ? 256 : 7, uint32_t(part));
        mixed.insert(mixed.end(), noise.begin(), noise.end());
        mixed.insert(mixed.end(), 40000, uint8_t(part * 40));
    }
    std::vector<uint8_t> stripes;
    for (int i = 0; i < 300000; ++i)
        stripes.push_back(uint8_t((i / 3) % 251));
    const Case cases[] = {
        { "noise over 256 colours", randomIndices(400 * 400, 256, 1) },
        { "noise over 16 colours", randomIndices(400 * 400, 16, 2) },
        { "noise, then flat, by turns", mixed },
        { "long repeating stripes", stripes },
        { "one colour", std::vector<uint8_t>(500 * 400, 9) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = 500;
        const int height = int(c.indices.size() / width);
        std::vector<uint8_t> indices(c.indices.begin(), c.indices.begin() + std::ptrdiff_t(width) * height);
        auto gif = gifOf(indices, width, height);
        auto back = decoded(gif);
        ASSERT_EQ(back.size(), indices.size());
        EXPECT_TRUE(back == indices);
    }
}

// The end code goes out at the width the decoder reaches on reading the last pixel's code, which adds a table entry
// and may widen: for every root size, data ending at every point of the table's growth (and past it filling) is read
// back to its end code by a strict reader, both ways the table is handled when full.
TEST(GifLzwTest, TheEndCodeIsWrittenAtTheWidthTheDecoderReadsItAt)
{
    for (int bits = 2; bits <= 8; ++bits) {
        for (size_t count = 1; count <= 700; ++count) {
            auto indices = randomIndices(count, 1 << bits, uint32_t(count * 8 + size_t(bits)));
            for (auto way : { GifLzw::FullTable::Clear, GifLzw::FullTable::KeepWhilePaying }) {
                std::vector<uint8_t> data;
                GifLzw::compress(indices, bits, way, data);
                ASSERT_EQ(strictlyDecoded(data, count), indices) << bits << " bits, " << count << ", " << int(way);
            }
        }
    }
    for (auto way : { GifLzw::FullTable::Clear, GifLzw::FullTable::KeepWhilePaying }) {
        for (int colors : { 4, 256 }) {
            auto indices = randomIndices(300 * 300, colors, uint32_t(colors));
            std::vector<uint8_t> data;
            GifLzw::compress(indices, 8, way, data);
            EXPECT_EQ(strictlyDecoded(data, indices.size()), indices) << colors << " colours, " << int(way);
        }
    }
}

// A frame is written the shorter way: a full table kept pays over grain, a fresh one where the picture's strings
// change (kept alone, the still-ish and full-motion GIFs grew by a twentieth). Each way decodes to the frame.
TEST(GifLzwTest, AFrameIsWrittenTheShorterWay)
{
    auto sizeOf = [](const std::vector<uint8_t>& indices, std::optional<GifLzw::FullTable> way) {
        std::vector<uint8_t> out;
        if (way)
            GifLzw::compress(indices, 8, *way, out);
        else
            GifLzw::compress(indices, 8, out);
        return out.size();
    };
    // Rows of a pattern that moves a step each row, with a band of grain every few rows, as a test card has.
    std::vector<uint8_t> card;
    std::mt19937 random(7);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 500; ++x)
            card.push_back(y % 40 < 4 ? uint8_t(random() % 64) : uint8_t(((x + y) / 5) % 200));
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> indices;
        GifLzw::FullTable shorter;
    };
    const Case cases[] = {
        { "grain over 16 colours", randomIndices(500 * 600, 16, 3), GifLzw::FullTable::KeepWhilePaying },
        { "a moving pattern with bands of grain", card, GifLzw::FullTable::Clear },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t clear = sizeOf(c.indices, GifLzw::FullTable::Clear);
        size_t kept = sizeOf(c.indices, GifLzw::FullTable::KeepWhilePaying);
        EXPECT_EQ(sizeOf(c.indices, std::nullopt), std::min(clear, kept));
        EXPECT_EQ(c.shorter == GifLzw::FullTable::Clear, clear < kept);
        for (auto way : { GifLzw::FullTable::Clear, GifLzw::FullTable::KeepWhilePaying }) {
            std::vector<uint8_t> gif = { 'G', 'I', 'F', '8', '9', 'a', 0xF4, 0x01, 0x58, 0x02, 0xF7, 0, 0 };
            for (int i = 0; i < 256; ++i)
                gif.insert(gif.end(), { uint8_t(i), uint8_t(i), uint8_t(i) });
            gif.insert(gif.end(), { 0x2C, 0, 0, 0, 0, 0xF4, 0x01, 0x58, 0x02, 0 });
            GifLzw::compress(c.indices, 8, way, gif);
            gif.push_back(0x3B);
            EXPECT_TRUE(decoded(gif) == c.indices) << int(way);
        }
    }
}

} // namespace
