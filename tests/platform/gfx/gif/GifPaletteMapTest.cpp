/*
 * Checks how a palette turns RGBA pixels into GIF colour indices: the layout of the written colour
 * table, the entry chosen for a pixel with and without dithering, and the making of a palette from
 * an image. A map comes from a list of colours or from quantising pixels; remap then fills an
 * index buffer, which is read back through the map's own colour table.
 */
#include "platform/gfx/gif/GifPaletteMap.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace gfx;

namespace {

constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b)
{
    // Red sits in the lowest byte and alpha, fixed at 255, in the highest: rgba(200, 30, 40) is
    // 0xff281ec8.
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | 0xff000000u;
}

GifFramePixels frameOf(int width, int height, uint32_t word)
{
    return { { 0, 0, width, height }, std::vector<uint32_t>(size_t(width) * height, word), GifDisposal::DoNotDispose };
}

TEST(GifPaletteMapTest, TableHoldsTheColoursAndOneTransparentEntry)
{
    struct Case {
        size_t colors;
        size_t tableEntries;
    };
    // One entry goes to transparency and the table is padded to a power of two: 3 colours need 4
    // entries, while 128 need 129 and so get 256. Of 300 colours, 255 fit beside the transparent
    // entry, which then has index 255.
    for (Case c : { Case { 1, 2 }, Case { 3, 4 }, Case { 128, 256 }, Case { 255, 256 }, Case { 300, 256 } }) {
        SCOPED_TRACE(c.colors);
        std::vector<uint32_t> colors;
        for (size_t i = 0; i < c.colors; ++i)
            colors.push_back(rgba(uint8_t(i), uint8_t(i / 2), 7));
        GifPaletteMap map(colors);
        EXPECT_EQ(map.colorTable().size(), c.tableEntries * 3);
        EXPECT_EQ(map.transparentIndex(), int(std::min<size_t>(c.colors, 255)));
        EXPECT_EQ(map.colorTable()[3 * 0 + 2], 7);
    }
}

TEST(GifPaletteMapTest, ColoursOfThePaletteMapToTheirOwnEntries)
{
    const std::vector<uint32_t> colors = { rgba(0, 0, 0), rgba(255, 255, 255), rgba(200, 30, 40), rgba(20, 90, 210) };
    GifPaletteMap map(colors);
    // The word 0u has alpha 0 and must become the transparent index. The offset (3, 4) places the
    // frame on the canvas and must not shift which pixels are read.
    GifFramePixels frame { { 3, 4, 5, 1 }, { colors[2], 0u, colors[0], colors[3], colors[1] },
        GifDisposal::DoNotDispose };
    std::vector<uint8_t> indices;
    std::vector<int32_t> scratch;
    map.remap(frame, 1.0, indices, scratch);
    EXPECT_EQ(indices, (std::vector<uint8_t> { 2, uint8_t(map.transparentIndex()), 0, 3, 1 }));
    EXPECT_EQ(map.meanError(frame.rgba), 0);
}

// A flat colour between two entries: undithered it becomes the nearer one everywhere; dithered, the entries mix
// so the area keeps its colour on average.
TEST(GifPaletteMapTest, DitheringKeepsTheMeanOfAColourBetweenEntries)
{
    GifPaletteMap map({ rgba(0, 0, 0), rgba(24, 24, 24) });
    GifFramePixels frame = frameOf(64, 64, rgba(9, 9, 9));
    std::vector<uint8_t> indices;
    std::vector<int32_t> scratch;

    map.remap(frame, 0, indices, scratch);
    // 9 is 9 away from black and 15 away from 24, so black wins everywhere.
    EXPECT_EQ(std::count(indices.begin(), indices.end(), 0), long(indices.size()));

    map.remap(frame, 1.0, indices, scratch);
    double mean = 0;
    for (uint8_t index : indices)
        mean += map.colorTable()[index * 3];
    mean /= double(indices.size());
    // To average 9 out of 0 and 24, about 9/24 of the pixels (37.5%) must take the lighter entry.
    EXPECT_NEAR(mean, 9, 1);
    // The error is taken against the nearest entry, whatever the dithering chose: three channels,
    // each 9 off, give 243.
    EXPECT_NEAR(map.meanError(frame.rgba), 3 * 9 * 9, 1);
}

// Grain and texture hide the palette's steps by themselves: a pixel whose colour bends sharply passes on no error,
// so a busy checker comes out as undithered, while the flat area above keeps being dithered.
TEST(GifPaletteMapTest, BusyPixelsPassOnNoError)
{
    GifPaletteMap map({ rgba(0, 0, 0), rgba(24, 24, 24) });
    GifFramePixels checker = frameOf(64, 64, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            checker.rgba[size_t(y) * 64 + x] = (x + y) % 2 ? rgba(40, 40, 40) : rgba(9, 9, 9);
    }
    std::vector<uint8_t> plain, dithered;
    std::vector<int32_t> scratch;
    map.remap(checker, 0, plain, scratch);
    map.remap(checker, 1.0, dithered, scratch);
    EXPECT_EQ(dithered, plain);
}

TEST(GifPaletteMapTest, QuantisedPaletteFitsTheFrameItWasMadeFrom)
{
    // Two flat halves and a grey ramp: few enough colours for the palette to hold them closely.
    const IntSize size { 96, 64 };
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            pixels.push_back(y < 20 ? rgba(220, 40, 30) : y < 40 ? rgba(20, 60, 200) : rgba(x * 2, x * 2, x * 2));
    }
    auto map = GifPaletteMap::quantise(pixels, size, {});
    ASSERT_TRUE(map.hasValue()) << map.error().toString();
    EXPECT_LT(map.value()->meanError(pixels), 3);
    EXPECT_GT(map.value()->meanError(std::vector<uint32_t>(16, rgba(0, 255, 0))), 1000) << "a colour it never saw";

    // 6144 pixels do not make a 10 x 10 image.
    EXPECT_EQ(GifPaletteMap::quantise(pixels, { 10, 10 }, {}).error().code, base::ErrorCode::InvalidArgument);
    GifWriter::Options unreachable;
    unreachable.minimumQuality = 100;
    std::vector<uint32_t> noise;
    // The three products repeat after 256 steps, which gives 256 distinct colours: one more than
    // the 255 a palette holds beside its transparent entry.
    for (uint32_t i = 0; i < 4096; ++i)
        noise.push_back(rgba(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13)));
    EXPECT_EQ(GifPaletteMap::quantise(noise, { 64, 64 }, unreachable).error().code, base::ErrorCode::Encode);
}

} // namespace
