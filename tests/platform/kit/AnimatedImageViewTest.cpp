#include "platform/kit/AnimatedImageView.h"

#include <gtest/gtest.h>

#include "platform/gfx/GifWriter.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/net/Session.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using kit::AnimatedImage;
using kit::AnimatedImageView;

// A frame of one colour per index, so the frame on screen can be told by its first pixel's red.
Ref<gfx::Image> solidFrame(int index)
{
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(index * 12);
        pixels[i + 1] = 40;
        pixels[i + 2] = 90;
        pixels[i + 3] = 255;
    }
    return gfx::Image::fromRGBA(pixels.data(), { 8, 8 }, 32, gfx::AlphaFormat::Straight).value();
}

std::vector<uint8_t> gifBytes(const std::vector<double>& delays, std::optional<int> loopCount = 0)
{
    gfx::GifWriter writer;
    for (size_t i = 0; i < delays.size(); ++i)
        EXPECT_TRUE(writer.addFrame(solidFrame(int(i)), delays[i]).hasValue());
    if (loopCount)
        writer.setLoopCount(*loopCount);
    return writer.encode().value();
}

int shownFrame(const AnimatedImageView& view)
{
    return (view.image()->pixelAt(0, 0).r + 6) / 12;
}

class AnimatedImageViewTest : public ::testing::Test {
protected:
    ui::testing::ManualMainLoop loop;
    Ref<AnimatedImageView> view { AnimatedImageView::create({ 0, 0, 8, 8 }) };
};

TEST_F(AnimatedImageViewTest, FramesShowForTheirOwnDurationsAndStoppingShowsThePoster)
{
    auto gif = AnimatedImage::create(gifBytes({ 0.1, 0.3, 0.2 })).value();
    EXPECT_EQ(gif->frameCount(), 3u);
    EXPECT_NEAR(gif->duration(), 0.6, 1e-9);
    EXPECT_EQ(gif->size(), gfx::Size(8, 8));
    view->setAnimatedImage(gif);
    EXPECT_EQ(view->image(), gif->posterImage());

    view->startAnimating();
    double start = loop.now();
    // Frame 0 shows during [0, 0.1), frame 1 during [0.1, 0.4), frame 2 during [0.4, 0.6), then again.
    struct Step {
        double at;
        int frame;
    } steps[] = { { 0.05, 0 }, { 0.15, 1 }, { 0.35, 1 }, { 0.45, 2 }, { 0.55, 2 }, { 0.65, 0 }, { 0.75, 1 } };
    for (auto step : steps) {
        loop.advance(start + step.at - loop.now());
        SCOPED_TRACE(step.at);
        EXPECT_EQ(view->currentFrameIndex(), size_t(step.frame));
        EXPECT_EQ(shownFrame(*view), step.frame);
    }
    view->stopAnimating();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->image(), gif->posterImage());
    loop.advance(2);
    EXPECT_EQ(view->image(), gif->posterImage());

    // Starting again begins at the first frame.
    view->startAnimating();
    loop.advance(0.15);
    EXPECT_EQ(shownFrame(*view), 1);
}

TEST_F(AnimatedImageViewTest, AFiniteLoopCountEndsOnTheLastFrame)
{
    view->setAnimatedImage(AnimatedImage::create(gifBytes({ 0.1, 0.1 }, 1)).value());
    view->startAnimating();
    loop.advance(0.35);
    EXPECT_TRUE(view->isAnimating());
    loop.advance(0.1);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(shownFrame(*view), 1);
}

TEST_F(AnimatedImageViewTest, HoldsAtMostTheCapOfDecodedFrames)
{
    std::vector<double> delays(20, 0.1);
    view->setAnimatedImage(AnimatedImage::create(gifBytes(delays)).value());
    view->startAnimating();
    for (int i = 0; i < 25; ++i) {
        loop.advance(0.1);
        EXPECT_LE(view->cachedFrameCount(), AnimatedImageView::kMaxCachedFrames);
        EXPECT_EQ(shownFrame(*view), (i + 1) % 20);
    }
}

TEST_F(AnimatedImageViewTest, StillsAndBadDataDoNotAnimate)
{
    EXPECT_FALSE(AnimatedImage::create(std::vector<uint8_t> { 'G', 'I', 'F', '8', '9', 'a' }).hasValue());
    view->setAnimatedImage(AnimatedImage::create(gifBytes({ 0.1 })).value());
    view->startAnimating();
    EXPECT_FALSE(view->isAnimating());
    view->setAnimatedImage(nullptr);
    view->startAnimating();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->image(), nullptr);
}

class AnimatedImageViewLoadTest : public ::testing::Test, protected testing_support::HomeAndLoop { };

TEST_F(AnimatedImageViewLoadTest, LoadsGifsAnimatedOtherImagesStillAndFailuresAsNothing)
{
    testing_support::FakeWebService service;
    net::Session session;
    kit::ImageCache cache { kit::ImageCache::Configuration { home.path() / "cache" } };
    kit::ImageDownloader downloader { cache, session };
    auto gif = gifBytes({ 0.1, 0.2 });
    service.addRoute(testing_support::FakeRoute::bytes("/a.gif", std::string(gif.begin(), gif.end()), "image/gif"));
    auto png = gfx::encodePng(*solidFrame(3)).value();
    service.addRoute(testing_support::FakeRoute::bytes("/b.png", std::string(png.begin(), png.end()), "image/png"));
    service.addRoute(testing_support::FakeRoute::bytes("/c.txt", "not an image", "text/plain"));

    auto view = AnimatedImageView::create({ 0, 0, 8, 8 });
    auto load = [&](const std::string& path) {
        std::optional<bool> result;
        view->loadImage(service.url(path), downloader, [&](bool shown) { result = shown; });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
        return result.value_or(false);
    };
    EXPECT_TRUE(load("/a.gif"));
    ASSERT_TRUE(view->animatedImage());
    EXPECT_EQ(view->animatedImage()->data(), gif);
    EXPECT_FALSE(view->isAnimating());

    // The second load comes from the disk cache, with the same bytes.
    EXPECT_TRUE(load("/a.gif"));
    EXPECT_EQ(service.requestCount("/a.gif"), 1u);

    EXPECT_TRUE(load("/b.png"));
    EXPECT_FALSE(view->animatedImage());
    EXPECT_EQ(shownFrame(*view), 3);

    EXPECT_FALSE(load("/c.txt"));
    EXPECT_FALSE(load("/missing.gif"));
    EXPECT_FALSE(cache.diskData(service.url("/c.txt")).has_value());
}

} // namespace
