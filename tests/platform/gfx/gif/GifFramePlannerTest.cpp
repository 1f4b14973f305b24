#include "platform/gfx/gif/GifFramePlanner.h"

#include <gtest/gtest.h>
#include <random>

#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifFrameEncoder.h"
#include "platform/gfx/gif/GifPaletteMap.h"
#include "platform/gfx/gif/GifReader.h"

using namespace gfx;

namespace {

constexpr uint32_t rgba(int r, int g, int b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | 0xff000000u;
}

int channel(uint32_t word, int shift)
{
    return int((word >> shift) & 0xff);
}

// Frames planned with `tolerance`, mapped to one palette (dithered) and written as a GIF, as a video's are.
std::vector<uint8_t> gifOf(const std::vector<std::vector<uint32_t>>& frames, IntSize size, int tolerance,
    const GifPaletteMap& palette, std::vector<GifFramePixels>* plans = nullptr)
{
    std::vector<uint8_t> bytes = { 'G', 'I', 'F', '8', '9', 'a', uint8_t(size.width), uint8_t(size.width >> 8),
        uint8_t(size.height), uint8_t(size.height >> 8), 0xF7, 0, 0 };
    std::vector<uint8_t> table = palette.colorTable();
    table.resize(256 * 3, 0);
    bytes.insert(bytes.end(), table.begin(), table.end());
    GifFramePlanner planner(size, tolerance);
    for (const auto& frame : frames) {
        GifFramePixels planned = planner.plan(frame, nullptr);
        GifIndexedPixels indexed { planned.rect, {}, planned.disposal };
        std::vector<int32_t> scratch;
        palette.remap(planned, 1.0, indexed.indices, scratch);
        auto chunk = GifFrameEncoder::encode(indexed, 10, palette.transparentIndex());
        EXPECT_TRUE(chunk.hasValue());
        if (chunk.hasValue())
            bytes.insert(bytes.end(), chunk.value().begin(), chunk.value().end());
        if (plans)
            plans->push_back(std::move(planned));
    }
    bytes.push_back(0x3B);
    return bytes;
}

// A still picture whose pixels jitter by up to 2 a channel from frame to frame, as a video's compression
// leaves them, beside a square that moves. Planned exactly, the whole still half is drawn again every frame
// and its dithering shifts; with a tolerance it is left transparent, so it shows the same pixels in every
// frame, and every shown frame stays within the tolerance (and the palette's error) of its picture.
TEST(GifFramePlannerTest, JitteringStillAreaIsLeftAsShown)
{
    const IntSize size { 64, 32 };
    std::mt19937 random(7);
    std::vector<std::vector<uint32_t>> frames;
    for (int t = 0; t < 6; ++t) {
        std::vector<uint32_t> frame;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                int jitter = int(random() % 5) - 2;
                bool square = x >= 36 + 4 * t && x < 44 + 4 * t && y >= 8 && y < 16;
                frame.push_back(x < 32 ? rgba(100 + x * 3 + jitter, 60 + y * 4 + jitter, 140 + jitter)
                        : square       ? rgba(250, 250, 30)
                                       : rgba(20, 30, 40));
            }
        }
        frames.push_back(std::move(frame));
    }
    // Few entries, so the still half is dithered.
    std::vector<uint32_t> colors = { rgba(20, 30, 40), rgba(250, 250, 30) };
    for (int r = 96; r <= 200; r += 26) {
        for (int g = 56; g <= 190; g += 30)
            colors.push_back(rgba(r, g, 140));
    }
    GifPaletteMap palette(colors);

    struct Case {
        int tolerance;
        bool stillAreaStable;
    };
    for (Case c : { Case { 0, false }, Case { 4, true } }) {
        SCOPED_TRACE(c.tolerance);
        std::vector<GifFramePixels> plans;
        auto reader = GifReader::create(gifOf(frames, size, c.tolerance, palette, &plans));
        ASSERT_TRUE(reader.hasValue()) << reader.error().toString();
        ASSERT_EQ(reader.value()->frameCount(), frames.size());
        auto first = reader.value()->frameAt(0).value();
        std::vector<Pixel> firstStill;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < 32; ++x)
                firstStill.push_back(first->pixelAt(x, y));
        }
        for (size_t t = 1; t < frames.size(); ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(plans[t].rect.x >= 32, c.stillAreaStable) << plans[t].rect.toString();
            auto shown = reader.value()->frameAt(t).value();
            bool same = true;
            double error = 0;
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    Pixel p = shown->pixelAt(x, y);
                    uint32_t source = frames[t][size_t(y) * size.width + x];
                    EXPECT_EQ(p.a, 255);
                    error += std::abs(p.r - channel(source, 0)) + std::abs(p.g - channel(source, 8))
                        + std::abs(p.b - channel(source, 16));
                    if (x < 32)
                        same = same && p == firstStill[size_t(y) * 32 + x];
                    else
                        EXPECT_EQ(p.r, channel(source, 0)) << x << "," << y << ": the moving half is exact";
                }
            }
            EXPECT_EQ(same, c.stillAreaStable);
            // The palette is 26 and 30 apart: dithered, a pixel is about a quarter of that off on average.
            EXPECT_LT(error / (size.width * size.height * 3), 8 + c.tolerance / 2.0);
        }
    }
}

// Which pixels of a changed row are left transparent: ones equal to what is shown always; ones only near it in
// runs of four or more; never a change to or from transparency. A pixel that creeps a little each frame is
// drawn again once it has strayed past the tolerance from the colour last drawn, never further.
TEST(GifFramePlannerTest, NearPixelsAreLeftOnlyInRuns)
{
    const IntSize size { 8, 1 };
    const uint32_t base = rgba(100, 100, 100);
    const uint32_t near = rgba(103, 98, 100);
    const uint32_t far = rgba(106, 100, 100);
    struct Case {
        const char* name;
        std::vector<uint32_t> first;
        std::vector<uint32_t> second;
        // 1 where the second frame draws the pixel.
        std::vector<int> drawn;
    };
    const std::vector<uint32_t> still(8, base);
    const Case cases[] = {
        { "a run of four near pixels", still, { far, near, near, near, near, far, base, far },
            { 1, 0, 0, 0, 0, 1, 0, 1 } },
        { "three near pixels and an equal one", still, { far, near, base, near, near, far, far, far },
            { 1, 0, 0, 0, 0, 1, 1, 1 } },
        { "near pixels in short runs", still, { far, near, near, far, near, far, base, far },
            { 1, 1, 1, 1, 1, 1, 0, 1 } },
        { "transparency is never near", { base, 0u, base, base, base, base, base, base },
            { far, rgba(1, 1, 1), 0u, base, base, base, base, far }, { 1, 1, 0, 0, 0, 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifFramePlanner planner(size, 4);
        planner.plan(c.first, nullptr);
        GifFramePixels planned = planner.plan(c.second, nullptr);
        ASSERT_EQ(planned.rect, (IntRect { 0, 0, 8, 1 }));
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(planned.rgba[size_t(x)], c.drawn[size_t(x)] ? c.second[size_t(x)] : 0u) << x;
    }

    GifFramePlanner planner(size, 4);
    uint32_t shown = 0;
    for (int t = 0; t < 20; ++t) {
        uint32_t creeping = rgba(100 + t, 100, 100);
        GifFramePixels planned = planner.plan(std::vector<uint32_t>(8, creeping), nullptr);
        if (planned.rgba[0])
            shown = planned.rgba[0];
        EXPECT_LE(std::abs(channel(shown, 0) - channel(creeping, 0)), 4) << "frame " << t;
        EXPECT_EQ(planned.rgba[0] != 0, t % 5 == 0) << "frame " << t;
    }
}

} // namespace
