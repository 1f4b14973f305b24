/*
 * Checks how transparent margins are measured and cut off an image. Each case draws a few visible
 * pixels on a transparent ground, compares the margins found around them, then trims and compares
 * the kept rectangle and the image. Images that need no trimming or are too small for it must come
 * back as the same object.
 */
#include <gtest/gtest.h>
#include <vector>

#include "cutout/CutoutTrim.h"
#include "platform/gfx/Image.h"

namespace {

struct Dot {
    int x;
    int y;
    uint8_t alpha;
};

// A transparent image with the given pixels made visible.
Ref<gfx::Image> imageWithDots(gfx::IntSize size, std::vector<Dot> dots, double scale = 1)
{
    std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4, 0);
    for (const auto& dot : dots) {
        // Four bytes a pixel, row by row: the dot at (6, 3) in an image 10 wide starts at byte (3
        // * 10 + 6) * 4 = 144, and its alpha is 3 bytes on.
        size_t at = (size_t(dot.y) * size_t(size.width) + size_t(dot.x)) * 4;
        rgba[at] = 200;
        rgba[at + 3] = dot.alpha;
    }
    return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight, scale).value();
}

TEST(CutoutTrimTest, CropsToTheVisiblePixels)
{
    struct Case {
        const char* name;
        Ref<gfx::Image> image;
        gfx::EdgeInsets insets;
        gfx::IntRect rect;
        bool unchanged;
    };
    // Insets run top, left, bottom, right, in pixels. For the dot at (6, 3) in 10 x 8 that is 3
    // above, 6 to the left, 8 - 1 - 3 = 4 below and 10 - 1 - 6 = 3 to the right. An alpha of 1
    // already counts as visible. A fully transparent image has no content to measure from and
    // reports no margins.
    const Case cases[] = {
        { "one faint pixel", imageWithDots({ 10, 8 }, { { 6, 3, 1 } }), { 3, 6, 4, 3 }, { 6, 3, 1, 1 }, false },
        { "two corners of a box", imageWithDots({ 10, 8 }, { { 2, 1, 255 }, { 7, 5, 90 } }), { 1, 2, 2, 2 },
            { 2, 1, 6, 5 }, false },
        { "fully transparent", imageWithDots({ 6, 6 }, {}), { 0, 0, 0, 0 }, { 0, 0, 6, 6 }, true },
        { "touches every edge", imageWithDots({ 4, 3 }, { { 0, 0, 9 }, { 3, 2, 9 } }), { 0, 0, 0, 0 }, { 0, 0, 4, 3 },
            true },
        // Under 2 points on one side: left alone, whatever its margins.
        { "one point wide", imageWithDots({ 1, 6 }, { { 0, 3, 255 } }), { 3, 0, 2, 0 }, { 0, 0, 1, 6 }, true },
        { "3 pixels at scale 2", imageWithDots({ 3, 8 }, { { 1, 4, 255 } }, 2), { 4, 1, 3, 1 }, { 0, 0, 3, 8 }, true },
        // 4 pixels at scale 2 are 2 points: trimmed, in pixels, keeping the scale.
        { "4 pixels at scale 2", imageWithDots({ 4, 4 }, { { 1, 2, 255 } }, 2), { 2, 1, 1, 2 }, { 1, 2, 1, 1 }, false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(cutout::transparentEdgeInsets(*testCase.image), testCase.insets);
        auto trimmed = cutout::trimmedToContent(testCase.image);
        EXPECT_EQ(trimmed.rectInPixels, testCase.rect);
        ASSERT_TRUE(trimmed.image);
        if (testCase.unchanged) {
            // Compares the references, so an equal copy would not pass.
            EXPECT_EQ(trimmed.image, testCase.image);
            continue;
        }
        EXPECT_EQ(trimmed.image->pixelSize(), testCase.rect.size());
        EXPECT_EQ(trimmed.image->scale(), testCase.image->scale());
        // The kept rectangle's corner must land at (0, 0), which a crop of the right size at the
        // wrong offset would miss.
        EXPECT_EQ(trimmed.image->pixelAt(0, 0), testCase.image->pixelAt(testCase.rect.x, testCase.rect.y));
    }
    // No image in gives no image out.
    EXPECT_FALSE(cutout::trimmedToContent(nullptr).image);
}

} // namespace
