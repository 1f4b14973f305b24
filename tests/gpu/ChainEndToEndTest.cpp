/*
 * Runs real pictures through filters linked as the app would link them and compares the pixels
 * that come out. A picture source pushes its texture to its consumers, each filter renders and
 * passes its own output on, and a view may end the chain. The tests link the consumers and ask for
 * synchronous runs before any texture is sent, because they read the outputs straight after
 * sending. Two tests skip the linking and call a filter with a list of pictures instead.
 */
#include <gtest/gtest.h>

#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "gpu/filters/LMGpuBeautyFilter.h"
#include "gpu/filters/LMGpuBoxBlurFilter.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuExposureFilter.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "gpu/filters/LMGpuHighlightShadowFilter.h"
#include "gpu/filters/LMGpuHueFilter.h"
#include "gpu/filters/LMGpuNormalBlendFilter.h"
#include "gpu/filters/LMGpuRGBAFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "gpu/filters/LMGpuSharpenFilter.h"
#include "gpu/filters/LMGpuWhiteBalanceFilter.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Texture.h"
#include "tests/gpu/support/GpuTestSupport.h"
#include "tests/support/ChannelDifference.h"

namespace {

// An opaque picture with a different colour in every pixel.
Ref<gfx::Image> gradientImage(int width, int height)
{
    // Rows are packed without padding, four bytes a pixel, which is why the stride given below is
    // width * 4.
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &pixels[std::size_t((y * width + x) * 4)];
            // Red climbs from 0 at the left edge to 255 at the right: with a width of 37, x = 20
            // gives 5100 / 36 = 141. The max keeps a picture one pixel wide from dividing by zero.
            p[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = std::uint8_t((x + y) * 7 % 256);
            p[3] = 255;
        }
    }
    return gfx::Image::fromRGBA(pixels.data(), { width, height }, std::size_t(width * 4), gfx::AlphaFormat::Straight)
        .value();
}

// Only the size of a is handed on, so b has to be at least as large; tests that care about the
// size check it separately.
int largestDifference(const gfx::Image& a, const gfx::Image& b)
{
    return testing_support::largestChannelDifference(
        std::size_t(a.pixelWidth()), std::size_t(a.pixelHeight()),
        [&](std::size_t x, std::size_t y) { return a.pixelAt(int(x), int(y)); },
        [&](std::size_t x, std::size_t y) { return b.pixelAt(int(x), int(y)); });
}

} // namespace

TEST(ChainEndToEndTest, AdjustmentsMadeAtTheirStartingValuesLeaveThePictureUnchanged)
{
    auto picture = gradientImage(37, 23);
    auto source = LMGpuStaticImageSource::create(picture);
    std::vector<Ref<LMGpuBaseFilter>> chain {
        std::make_shared<LMGpuBrightnessFilter>(0.0f),
        std::make_shared<LMGpuContrastFilter>(1.0f),
        std::make_shared<LMGpuSaturationFilter>(1.0f),
        std::make_shared<LMGpuExposureFilter>(0.0f),
        std::make_shared<LMGpuHueFilter>(0.0f),
        std::make_shared<LMGpuWhiteBalanceFilter>(5000.0f, 0.0f),
        std::make_shared<LMGpuHighlightShadowFilter>(0.0f, 1.0f),
        std::make_shared<LMGpuRGBAFilter>(1.0f, 1.0f, 1.0f, 1.0f),
        std::make_shared<LMGpuSharpenFilter>(0.0f),
        std::make_shared<LMGpuGaussianBlurFilter>(0.0f),
    };
    // Walks the chain while building it: each filter consumes the one before, from the picture
    // through brightness to the Gaussian blur. Rounding errors of all ten passes therefore add up
    // in the last output.
    Ref<LMGpuImageSource> previous = source;
    for (auto& filter : chain) {
        previous->addConsumer(filter);
        previous = filter;
    }
    // The view has the picture's own size and stretches, so texel (20, 10) shown is texel (20, 10)
    // of the output.
    auto view = std::make_shared<LMGpuView>(gfx::Rect { 0, 0, 37, 23 });
    view->setContentModeSetting(LMGpuView::TextureContentMode::stretch);
    chain.back()->addConsumer(view);
    chain.back()->setRunSynchronously(true);

    source->transmitTexture();
    auto output = chain.back()->outputTexture();
    ASSERT_TRUE(output);
    auto result = LMGpuStaticImageSource::imageFromTexture(*output);
    EXPECT_LE(largestDifference(*picture, *result), 1);

    auto shown = view->presentedTextureForTesting();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 37u);
    EXPECT_EQ(shown->texel(20, 10), output->texel(20, 10));
}

TEST(ChainEndToEndTest, TransparentOverlayLeavesThePhotoAndItsSize)
{
    auto photo = gradientImage(16, 9);
    auto photoSource = LMGpuStaticImageSource::create(photo);
    auto overlaySource = LMGpuStaticImageSource::create(gfx::Image::createTransparent({ 4, 4 }).value());
    auto blend = std::make_shared<LMGpuNormalBlendFilter>();
    photoSource->addConsumer(blend);
    overlaySource->addConsumer(blend);
    blend->setRunSynchronously(true);

    // The overlay is sent first although it was attached second. An output sized by order of
    // arrival would be 4 by 4, not the photo's 16 by 9.
    overlaySource->transmitTexture();
    photoSource->transmitTexture();
    auto output = blend->outputTexture();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->width(), 16u);
    EXPECT_EQ(output->height(), 9u);
    EXPECT_LE(largestDifference(*photo, *LMGpuStaticImageSource::imageFromTexture(*output)), 1);
}

TEST(ChainEndToEndTest, BeautyFilterRunsAsOneFilterOfTheInputSize)
{
    auto beauty = std::make_shared<LMGpuBeautyFilter>(4.0f, 4.0f, 1.0f, 0.5f);
    auto first = beauty->filteredImage({ gradientImage(40, 30) });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelWidth(), 40);
    EXPECT_EQ(first->pixelHeight(), 30);
    // A second run on a new picture renders it instead of returning the first output.
    auto second = beauty->filteredImage({ gfx::Image::createTransparent({ 40, 30 }).value() });
    ASSERT_TRUE(second);
    // The first picture is opaque and the second fully transparent, so a stale output would show
    // here as an alpha above 0.
    EXPECT_EQ(second->pixelAt(20, 15).a, 0);
    EXPECT_NE(first->pixelAt(20, 15).a, 0);
}

// A picture's texture keeps its own byte order: the blurs at the head of a chain read it as the picture.
TEST(ChainEndToEndTest, BlursStraightAfterAPictureKeepItsColours)
{
    // One flat colour, which blurring can't change, so any difference comes from the channels. Red
    // 30 and blue 220 lie far apart: swapping them would give a difference of 190 where 1 is
    // allowed.
    std::vector<std::uint8_t> pixels(std::size_t(40 * 30 * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 30;
        pixels[i + 1] = 60;
        pixels[i + 2] = 220;
        pixels[i + 3] = 255;
    }
    auto picture = gfx::Image::fromRGBA(pixels.data(), { 40, 30 }, 40 * 4, gfx::AlphaFormat::Straight).value();
    struct Case {
        const char* name;
        Ref<LMGpuBaseFilter> filter;
    } cases[] = {
        { "blur of sigma 0", std::make_shared<LMGpuGaussianBlurFilter>(0.0f) },
        { "blur of sigma 4", std::make_shared<LMGpuGaussianBlurFilter>(4.0f) },
        { "box blur", std::make_shared<LMGpuBoxBlurFilter>(5, 5) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.filter->filteredImage({ picture });
        ASSERT_TRUE(result);
        EXPECT_LE(largestDifference(*picture, *result), 1);
    }
}
