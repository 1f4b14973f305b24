/*
 * Plays small GIFs, made in memory, through AnimatedImageView and checks which frame shows, at
 * which size, and how long decoded frames stay in memory. The helpers write GIFs whose frames can
 * be told apart, and a separate GifReader supplies the pixels to compare with. Time moves by hand
 * through a manual loop, so each check falls at a chosen moment of the animation. An AnimatedImage
 * shares its kept frames between the views that play it, so tests count them on the image, not on
 * the view. The last test loads over a fake web service with a real downloader and disk cache.
 */
#include "platform/kit/AnimatedImageView.h"

#include <gtest/gtest.h>

#include "platform/base/MemoryArenas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/net/Session.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerHost.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using kit::AnimatedImage;
using kit::AnimatedImageView;

// A frame of one colour per index, so the frame on screen can be told by its first pixel's red.
Ref<gfx::Image> solidFrame(int index)
{
    // Red is index * 12, which fits a byte up to index 21; from 22 on it would wrap and frames
    // could be mistaken for each other.
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(index * 12);
        pixels[i + 1] = 40;
        pixels[i + 2] = 90;
        pixels[i + 3] = 255;
    }
    return gfx::Image::fromRGBA(pixels.data(), { 8, 8 }, 32, gfx::AlphaFormat::Straight).value();
}

// Encodes one solid frame per delay, in seconds. A loop count of 0 repeats without end and a count
// of 1 plays two passes; nullopt leaves the writer's own default in place.
std::vector<uint8_t> gifBytes(const std::vector<double>& delays, std::optional<int> loopCount = 0)
{
    gfx::GifWriter writer;
    for (size_t i = 0; i < delays.size(); ++i)
        EXPECT_TRUE(writer.addFrame(solidFrame(int(i)), delays[i]).hasValue());
    if (loopCount)
        writer.setLoopCount(*loopCount);
    return writer.encode().value();
}

// Adding 6 before dividing by 12 rounds to the nearest index, so a red that the GIF palette moved
// slightly still names its frame: 34 gives (34 + 6) / 12 = 3. The view must be showing an image.
int shownFrame(const AnimatedImageView& view)
{
    return (view.image()->pixelAt(0, 0).r + 6) / 12;
}

// A 16-pixel square over a grey ground with a block that moves and changes colour each frame: after the
// first, each frame holds only what changed, so a frame is right only when drawn over the ones before it.
std::vector<uint8_t> movingBlockGif(int frames)
{
    // Without dithering the flat ground stays identical from frame to frame, so a frame differs
    // from the one before it just where the block was and is.
    gfx::GifWriter writer(gfx::GifWriter::Options { .dithering = 0 });
    for (int frame = 0; frame < frames; ++frame) {
        std::vector<uint8_t> pixels(16 * 16 * 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &pixels[size_t(y * 16 + x) * 4];
                // The block's left edge runs from 0 to 11, so its four columns stay inside the
                // 16-pixel width, and twelve frames pass before a position repeats.
                bool block = x >= frame % 12 && x < frame % 12 + 4 && y >= 6 && y < 10;
                p[0] = block ? uint8_t(40 + frame * 20) : 128;
                p[1] = block ? 200 : 128;
                p[2] = block ? uint8_t(250 - frame * 20) : 128;
                p[3] = 255;
            }
        }
        auto image = gfx::Image::fromRGBA(pixels.data(), { 16, 16 }, 64, gfx::AlphaFormat::Straight).value();
        EXPECT_TRUE(writer.addFrame(image, 0.1).hasValue());
    }
    return writer.encode().value();
}

// Every frame's pixels as a reader of its own decodes them, one after the other.
std::vector<std::vector<gfx::Pixel>> referenceFrames(const std::vector<uint8_t>& gif)
{
    // A reader apart from the one under test, so stepping through it leaves the canvas of the
    // played image alone. Frames are read in order because each is drawn over those before it.
    auto reader = gfx::GifReader::create(gif).value();
    std::vector<std::vector<gfx::Pixel>> frames;
    for (size_t index = 0; index < reader->frameCount(); ++index) {
        auto image = reader->frameAt(index).value();
        auto& pixels = frames.emplace_back();
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                pixels.push_back(image->pixelAt(x, y));
    }
    return frames;
}

// Compares every pixel exactly, which works because both sides decode the same bytes. No image, or
// one of another pixel count, counts as a mismatch before any pixel is read.
bool showsFrame(const AnimatedImageView& view, const std::vector<gfx::Pixel>& expected)
{
    auto image = view.image();
    if (!image || size_t(image->pixelWidth() * image->pixelHeight()) != expected.size())
        return false;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            if (image->pixelAt(x, y) != expected[size_t(y * image->pixelWidth() + x)])
                return false;
        }
    }
    return true;
}

// Views play on screen: in a window, where a person could see them.
class AnimatedImageViewTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the window and view exist here.
    AnimatedImageViewTest() { window->addSubview(view); }

    // Declared first so that it is destroyed last, after the window and the view that play on it.
    ui::testing::ManualMainLoop loop;
    Ref<ui::Window> window { ui::Window::create({ 0, 0, 32, 32 }) };
    Ref<AnimatedImageView> view { AnimatedImageView::create({ 0, 0, 8, 8 }) };
};

TEST_F(AnimatedImageViewTest, FramesShowForTheirOwnDurationsAndStoppingShowsThePoster)
{
    auto gif = AnimatedImage::create(gifBytes({ 0.1, 0.3, 0.2 })).value();
    EXPECT_EQ(gif->frameCount(), 3u);
    EXPECT_NEAR(gif->duration(), 0.6, 1e-9);
    EXPECT_EQ(gif->size(), gfx::Size(8, 8));
    // Setting an image shows its poster at once, before anything plays.
    view->setAnimatedImage(gif);
    EXPECT_EQ(view->image(), gif->posterImage());

    view->startAnimating();
    // Steps are measured from here and the loop is moved to an absolute moment each time, so
    // rounding in earlier steps does not add up. The total is 0.6, so 0.65 is 0.05 into the second
    // pass and shows frame 0 again.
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
    // Far longer than a whole pass: a timer left running after the stop would replace the poster.
    loop.advance(2);
    EXPECT_EQ(view->image(), gif->posterImage());

    // Starting again begins at the first frame.
    view->startAnimating();
    loop.advance(0.15);
    EXPECT_EQ(shownFrame(*view), 1);
}

TEST_F(AnimatedImageViewTest, AFiniteLoopCountEndsOnTheLastFrame)
{
    // A count of 1 means one repeat after the first pass, so two passes of 0.2 end at 0.4. The
    // view still plays at 0.35 and has stopped by 0.45, keeping the last frame and not going back
    // to the poster.
    view->setAnimatedImage(AnimatedImage::create(gifBytes({ 0.1, 0.1 }, 1)).value());
    view->startAnimating();
    loop.advance(0.35);
    EXPECT_TRUE(view->isAnimating());
    loop.advance(0.1);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(shownFrame(*view), 1);
}

TEST_F(AnimatedImageViewTest, ShowsTheReadersFramesOnEveryPassDecodingASmallAnimationOnce)
{
    // Twelve frames of 16 x 16 x 4 bytes take 12288 bytes. The second case allows 11 frames'
    // worth, one too few, and then nothing is kept: the budget is weighed against the whole
    // animation, not filled as far as it goes.
    auto bytes = movingBlockGif(12);
    auto expected = referenceFrames(bytes);
    ASSERT_EQ(expected.size(), 12u);
    struct Case {
        const char* name;
        size_t budget;
        bool kept;
    } cases[] = {
        { "within the budget, kept", AnimatedImage::kKeptFramesBudget, true },
        { "over the budget, a frame at a time", 16 * 16 * 4 * 11, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gif = AnimatedImage::create(bytes, c.budget).value();
        EXPECT_EQ(gif->keepsFrames(), c.kept);
        view->setAnimatedImage(gif);
        view->startAnimating();
        std::vector<Ref<gfx::Image>> firstPass;
        // Three passes of twelve frames. The first collects the images shown, and later passes
        // must show the very same objects, since equal pixels alone would not reveal a second
        // decode.
        for (int step = 0; step < 3 * 12; ++step) {
            size_t index = view->currentFrameIndex();
            SCOPED_TRACE(step);
            EXPECT_EQ(index, size_t(step % 12));
            EXPECT_TRUE(showsFrame(*view, expected[index]));
            if (step < 12) {
                firstPass.push_back(view->image());
            } else if (c.kept) {
                EXPECT_EQ(view->image(), firstPass[index]) << "decoded again";
            }
            // The first frame is not counted, so step 0 has 0 kept frames, step 1 has 1, and the
            // count stays at 11 from step 11 on.
            EXPECT_EQ(gif->keptFrameCount(), c.kept ? std::min<size_t>(step, 11) : 0u);
            loop.advance(0.1);
        }
        // The view is shared by both cases, so the image is taken out before the next one comes
        // in.
        view->setAnimatedImage(nullptr);
    }
}

TEST_F(AnimatedImageViewTest, KeptFramesGoWhenNoViewPlaysThemAndWithTheImage)
{
    auto bytes = movingBlockGif(4);
    auto gif = AnimatedImage::create(bytes).value();
    auto other = AnimatedImageView::create({ 8, 0, 8, 8 });
    window->addSubview(other);
    view->setAnimatedImage(gif);
    other->setAnimatedImage(gif);
    view->startAnimating();
    other->startAnimating();
    // At 0.35 frame 3 is showing, and frames 1 to 3 are kept. The count is 3 and not 6 because
    // both views draw from the same set.
    loop.advance(0.35);
    EXPECT_EQ(gif->keptFrameCount(), 3u);

    // One view stopping leaves the frames to the other; the last one stopping drops them.
    view->stopAnimating();
    EXPECT_EQ(gif->keptFrameCount(), 3u);
    other->stopAnimating();
    EXPECT_EQ(gif->keptFrameCount(), 0u);
    EXPECT_EQ(other->image(), gif->posterImage());

    // A frame is held by nothing once the image is gone from the views.
    view->startAnimating();
    loop.advance(0.15);
    // A weak reference does not keep the frame alive, so it expires once the views and the image
    // have let go. The check that it is not the poster makes sure a decoded frame is being
    // watched.
    WeakRef<gfx::Image> frame = view->image();
    EXPECT_NE(view->image(), gif->posterImage());
    view->setAnimatedImage(nullptr);
    other->setAnimatedImage(nullptr);
    gif = nullptr;
    EXPECT_TRUE(frame.expired());

    // Frames made on every pass need the reader's canvas while the image plays, and only then.
    auto unkept = AnimatedImage::create(bytes, 0).value();
    view->setAnimatedImage(unkept);
    view->startAnimating();
    loop.advance(0.15);
    EXPECT_EQ(unkept->keptFrameCount(), 0u);
    EXPECT_TRUE(unkept->reader().holdsCanvas());
    view->stopAnimating();
    EXPECT_FALSE(unkept->reader().holdsCanvas());
}

TEST_F(AnimatedImageViewTest, OffScreenItKeepsTimeWithoutDecodingAndShowsTheDueFrameBack)
{
    auto bytes = movingBlockGif(6);
    auto expected = referenceFrames(bytes);
    auto container = ui::View::create({ 0, 0, 16, 16 });
    window->addSubview(container);
    // Two ways to be out of sight: detached from the window, or still attached under a hidden
    // parent. The view has to notice both, though its own hidden flag does not change in the
    // second.
    struct Case {
        const char* name;
        std::function<void(bool onScreen)> show;
    } cases[] = {
        { "out of the window",
            [&](bool onScreen) {
                if (onScreen)
                    container->addSubview(view);
                else
                    view->removeFromSuperview();
            } },
        { "under a hidden view", [&](bool onScreen) { container->setHidden(!onScreen); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the view in the container for both cases; at first it still sits directly in the
        // window.
        container->addSubview(view);
        auto gif = AnimatedImage::create(bytes).value();
        view->setAnimatedImage(gif);
        view->startAnimating();
        loop.advance(0.15);
        EXPECT_EQ(gif->keptFrameCount(), 1u);

        // Time runs on from 0.15 to 0.35, so the index moves from 1 to 3 while the picture stays
        // at frame 1. The kept frames are dropped as well, since no visible view needs them.
        c.show(false);
        auto shown = view->image();
        loop.advance(0.2);
        EXPECT_EQ(view->currentFrameIndex(), 3u);
        EXPECT_EQ(view->image(), shown) << "nothing decoded off screen";
        EXPECT_EQ(gif->keptFrameCount(), 0u);

        c.show(true);
        // At 0.45 frame 4 is due. Frames 2 and 3 were never shown, yet frame 4 must match the
        // reference, so what they changed has to be drawn in before it.
        loop.advance(0.1);
        EXPECT_EQ(view->currentFrameIndex(), 4u);
        EXPECT_TRUE(showsFrame(*view, expected[4]));
        view->setAnimatedImage(nullptr);
    }
}

TEST_F(AnimatedImageViewTest, StillsAndBadDataDoNotAnimate)
{
    // Just the six-byte signature, with no screen size and no frames after it, so creating the
    // image fails.
    EXPECT_FALSE(AnimatedImage::create(std::vector<uint8_t> { 'G', 'I', 'F', '8', '9', 'a' }).hasValue());
    // A single frame has nothing to advance to, so starting leaves the view still. With no image,
    // starting does nothing either, and the view shows nothing.
    view->setAnimatedImage(AnimatedImage::create(gifBytes({ 0.1 })).value());
    view->startAnimating();
    EXPECT_FALSE(view->isAnimating());
    view->setAnimatedImage(nullptr);
    view->startAnimating();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->image(), nullptr);
}

TEST_F(AnimatedImageViewTest, OffScreenALongFrameAndTheEndOfTheLastPassStillShowOnceBack)
{
    // A two-second frame that falls due off screen shows soon after the view is back, not at its end.
    view->setAnimatedImage(AnimatedImage::create(gifBytes({ 0.1, 2.0, 0.1 })).value());
    view->startAnimating();
    // Taken out before frame 1 falls due at 0.1. The index then follows the clock while the
    // picture stays at frame 0.
    view->removeFromSuperview();
    loop.advance(0.15);
    EXPECT_EQ(view->currentFrameIndex(), 1u);
    EXPECT_EQ(shownFrame(*view), 0);
    loop.advance(0.5);
    // The clock stands at 0.65 and frame 1 lasts until 2.1. If the view waited for the next change
    // of frame it would go on showing frame 0 for well over a second.
    window->addSubview(view);
    loop.advance(0.1);
    EXPECT_EQ(view->currentFrameIndex(), 1u);
    EXPECT_EQ(shownFrame(*view), 1);

    // A finite animation that ends off screen leaves its last frame for when it is seen.
    view->setAnimatedImage(AnimatedImage::create(gifBytes({ 0.1, 0.1, 0.1 }, 1)).value());
    view->startAnimating();
    view->removeFromSuperview();
    // Two passes of 0.3 end at 0.6, so the animation is over before the view returns. The loop is
    // not advanced after that, so adding the view to the window must itself bring up the last
    // frame.
    loop.advance(1);
    EXPECT_FALSE(view->isAnimating());
    window->addSubview(view);
    EXPECT_EQ(shownFrame(*view), 2);
}

// A GIF of `side` x side/2 pixels: a grey ground with a coloured block, both on multiples of 4 pixels, that moves
// and changes colour each frame, drawn over the frames before it.
std::vector<uint8_t> blockGif(int side, int frames)
{
    // Dithering would scatter colours over the flat areas and spoil the comparison with averaged
    // blocks.
    gfx::GifWriter writer(gfx::GifWriter::Options { .dithering = 0 });
    int height = side / 2;
    for (int frame = 0; frame < frames; ++frame) {
        std::vector<uint8_t> pixels(size_t(side * height) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < side; ++x) {
                uint8_t* p = &pixels[size_t(y * side + x) * 4];
                // The block is one 8 x 8 cell in the second row of cells, so `side` has to be at
                // least 32 for it to appear. It moves one cell a frame and returns to its first
                // place after side / 8 frames: 8 for a side of 64. The ground changes colour every
                // 16 pixels, so shrinking by 2 or 4 averages blocks of a single colour.
                bool block = x / 8 == frame % (side / 8) && y / 8 == 1;
                p[0] = block ? uint8_t(40 + frame * 20) : uint8_t(60 + (x / 16) * 40 % 160);
                p[1] = block ? 200 : 128;
                p[2] = block ? uint8_t(250 - frame * 20) : uint8_t(60 + (y / 16) * 50 % 160);
                p[3] = 255;
            }
        }
        auto image
            = gfx::Image::fromRGBA(pixels.data(), { side, height }, size_t(side) * 4, gfx::AlphaFormat::Straight);
        EXPECT_TRUE(writer.addFrame(image.value(), 0.1).hasValue());
    }
    return writer.encode().value();
}

// Where the window is shown: the pixels per point frames are made for.
struct ScaleHost final : ui::LayerHost {
    explicit ScaleHost(double scale)
        : scale(scale)
    {
    }
    void layerTreeNeedsFrame() override { }
    double displayScale() const override { return scale; }
    // Left open to change, so a test can alter the scale while a view is playing.
    double scale;
};

// The largest difference of a channel between a shown frame and the full frame averaged over blocks of
// `factor` pixels.
int differenceFromShrunk(const gfx::Image& shown, const gfx::Image& full, int factor)
{
    int worst = 0;
    for (int y = 0; y < shown.pixelHeight(); ++y) {
        for (int x = 0; x < shown.pixelWidth(); ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    gfx::Pixel p = full.pixelAt(x * factor + dx, y * factor + dy);
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
                }
            }
            gfx::Pixel p = shown.pixelAt(x, y);
            int got[4] = { p.r, p.g, p.b, p.a };
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(got[c] - sum[c] / (factor * factor)));
        }
    }
    return worst;
}

class AnimatedImageSizeTest : public AnimatedImageViewTest {
protected:
    // The host belongs to this class and is destroyed before the window, a member of the base
    // class, so the destructor takes it off the layer first.
    AnimatedImageSizeTest() { window->layer().setHost(&host); }
    ~AnimatedImageSizeTest() override { window->layer().setHost(nullptr); }

    ScaleHost host { 2 };
};

TEST_F(AnimatedImageSizeTest, FramesAreKeptAtTheSizeTheViewShowsThem)
{
    // A 64 x 32 GIF.
    auto bytes = blockGif(64, 4);
    // The kept size follows the view's pixels: points times display scale times any zoom of its
    // parents. Fitting takes the smaller of the two ratios, filling and stretching the larger. A
    // 10 x 10 view at scale 3 has 30 x 30 pixels, with ratios 30 / 64 and 30 / 32; the larger
    // gives 60 x 30. Fitting 21 x 21 pixels gives 21 x 10.5, rounded up to 11. A ratio above 1 is
    // held to 1.
    struct Case {
        const char* name;
        gfx::Size view;
        ui::ContentMode mode;
        double scale;
        double parentScale;
        gfx::IntSize kept;
    } cases[] = {
        { "filled exactly, at scale 2", { 16, 8 }, ui::ContentMode::ScaleToFill, 2, 1, { 32, 16 } },
        { "fitted in a square", { 16, 16 }, ui::ContentMode::ScaleAspectFit, 2, 1, { 32, 16 } },
        { "filling a square covers it", { 16, 16 }, ui::ContentMode::ScaleAspectFill, 2, 1, { 64, 32 } },
        { "stretched: the longer side decides", { 10, 10 }, ui::ContentMode::ScaleToFill, 3, 1, { 60, 30 } },
        { "at scale 1", { 8, 8 }, ui::ContentMode::ScaleToFill, 1, 1, { 16, 8 } },
        { "part pixels round up", { 7, 7 }, ui::ContentMode::ScaleAspectFit, 3, 1, { 21, 11 } },
        { "larger than the GIF: never enlarged", { 40, 20 }, ui::ContentMode::ScaleAspectFit, 2, 1, { 64, 32 } },
        { "in a view zoomed twice", { 8, 4 }, ui::ContentMode::ScaleToFill, 2, 2, { 32, 16 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.scale = c.scale;
        auto parent = ui::View::create({ 0, 0, 32, 32 });
        parent->setTransform(gfx::AffineTransform::makeScale(c.parentScale, c.parentScale));
        window->addSubview(parent);
        parent->addSubview(view);
        view->setFrame({ { 0, 0 }, c.view });
        view->setContentMode(c.mode);
        auto gif = AnimatedImage::create(bytes).value();
        view->setAnimatedImage(gif);
        view->startAnimating();
        // Three steps reach the fourth and last frame. The first frame is made at the reduced size
        // too, though the kept count of 3 leaves it out.
        for (int step = 0; step < 3; ++step) {
            ASSERT_TRUE(view->image());
            EXPECT_EQ(view->image()->pixelSize(), c.kept) << "frame " << step;
            // Placed as the full frame was: the same size in points.
            EXPECT_NEAR(view->image()->size().width, 64, 1e-9);
            loop.advance(0.1);
        }
        EXPECT_EQ(gif->keptFrameCount(c.kept), 3u);
        // Without a size the count covers frames of any size, so being equal to the count above
        // shows that no full-size frames were kept beside the small ones.
        EXPECT_EQ(gif->keptFrameCount(), 3u);
        // With every frame kept, the reader's canvas (as large as the GIF) has gone, and the next pass, shown
        // from the kept frames, draws nothing on it again.
        EXPECT_FALSE(gif->reader().holdsCanvas());
        for (int step = 0; step < 3; ++step)
            loop.advance(0.1);
        EXPECT_FALSE(gif->reader().holdsCanvas());
        view->setAnimatedImage(nullptr);
        parent->removeFromSuperview();
    }
}

TEST_F(AnimatedImageSizeTest, FramesShownAreTheFullFramesScaledDownOnEveryPass)
{
    auto bytes = blockGif(64, 6);
    auto reader = gfx::GifReader::create(bytes).value();
    struct Case {
        gfx::Size view;
        int factor;
    } cases[] = { { { 16, 8 }, 2 }, { { 8, 4 }, 4 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        view->setFrame({ { 0, 0 }, c.view });
        auto gif = AnimatedImage::create(bytes).value();
        view->setAnimatedImage(gif);
        view->startAnimating();
        std::vector<Ref<gfx::Image>> firstPass;
        for (int step = 0; step < 2 * 6; ++step) {
            size_t index = view->currentFrameIndex();
            SCOPED_TRACE(step);
            auto shown = view->image();
            ASSERT_EQ(shown->pixelSize(), gfx::IntSize(64 / c.factor, 32 / c.factor));
            // Up to 6 levels of difference per channel are allowed, as the scaling need not round
            // as the plain average does. The reference comes from a reader of its own, so asking
            // for a frame here does not disturb the one that is playing.
            EXPECT_LE(differenceFromShrunk(*shown, *reader->frameAt(index).value(), c.factor), 6);
            if (step < 6)
                firstPass.push_back(shown);
            else
                EXPECT_EQ(shown, firstPass[index]) << "made again";
            loop.advance(0.1);
        }
        view->setAnimatedImage(nullptr);
    }
}

TEST_F(AnimatedImageSizeTest, ASmallViewKeepsFramesThatAtFullSizeAreOverTheBudget)
{
    // 64 x 32 x 4 bytes x 8 frames is 64 KiB; the budget holds a quarter of that.
    auto gif = AnimatedImage::create(blockGif(64, 8), 16 * 1024).value();
    EXPECT_FALSE(gif->keepsFrames());
    // At 32 x 16 a frame takes 2048 bytes, and eight take 16384, exactly the budget: the limit
    // itself still counts as fitting.
    EXPECT_TRUE(gif->keepsFrames({ 32, 16 }));
    auto large = AnimatedImageView::create({ 0, 0, 32, 16 });
    window->addSubview(large);
    view->setFrame({ 0, 0, 16, 8 });
    // At scale 2 the small view needs 32 x 16 pixels and the large one all 64 x 32. One image
    // therefore keeps frames for one of its views and makes them afresh for the other.
    for (auto& player : { view, large }) {
        player->setAnimatedImage(gif);
        player->startAnimating();
    }
    // Read after both have started and before any time passes. It must be the same once seven
    // frames are kept, so the room for an animation is counted when it starts and not frame by
    // frame.
    size_t before = AnimatedImage::allKeptBytesForTesting();
    loop.advance(0.85);
    EXPECT_EQ(gif->keptFrameCount({ 32, 16 }), 7u);
    EXPECT_EQ(gif->keptFrameCount({ 64, 32 }), 0u);
    EXPECT_EQ(large->image()->pixelSize(), gfx::IntSize(64, 32));
    EXPECT_EQ(AnimatedImage::allKeptBytesForTesting(), before);
    for (auto& player : { view, large })
        player->setAnimatedImage(nullptr);
}

// The last kept frames let go (a screen of animated cells closed) leave what they freed to be given back when the
// app goes idle or leaves a screen: given back at once, the next cells shown would fault it all in afresh.
TEST_F(AnimatedImageSizeTest, TheLastFramesLetGoAreGivenBackLaterNotAtOnce)
{
    if (!test_support::kAllocatorIsGlibcs)
        GTEST_SKIP() << test_support::kSanitizerKeepsFreedMemory;
    // Bytes still kept by another image would mean that the frames dropped below are not the last
    // ones, which is the case under test.
    ASSERT_EQ(AnimatedImage::allKeptBytesForTesting(), 0u);
    // The result of the call that follows is dropped on purpose: it uses up anything noted
    // earlier, so that the true result near the end stems from the frames let go here.
    base::shareMemoryArenas();
    (void)base::returnNotedFreedMemory();
    // 64 MiB of freed but still resident memory makes the effect large enough to measure. The
    // checks use half of it, 32 MiB, as the line between given back and not, so small changes
    // elsewhere in the process do not matter.
    constexpr long kFreed = 64 << 20;
    auto kept = test_support::leaveFreedMemoryInArenas(kFreed);
    view->setFrame({ 0, 0, 32, 16 });
    view->setAnimatedImage(AnimatedImage::create(blockGif(64, 8)).value());
    view->startAnimating();
    loop.advance(1);
    ASSERT_GT(AnimatedImage::allKeptBytesForTesting(), 0u);
    long before = test_support::residentBytes();
    // Letting go brings the kept bytes to 0 while the resident size stays up. It falls once the
    // noted memory is returned explicitly.
    view->stopAnimating();
    EXPECT_EQ(AnimatedImage::allKeptBytesForTesting(), 0u);
    EXPECT_GT(test_support::residentBytes(), before - kFreed / 2);
    EXPECT_TRUE(base::returnNotedFreedMemory());
    EXPECT_LT(test_support::residentBytes(), before - kFreed / 2);
    view->setAnimatedImage(nullptr);
}

TEST_F(AnimatedImageSizeTest, AllImagesTogetherKeepNoMoreThanTheirBudget)
{
    // 256 x 128 x 4 bytes x 12 frames: 1.5 MiB an image, so the shared budget holds some dozens.
    auto bytes = blockGif(256, 12);
    std::size_t each = 256 * 128 * 4 * 12;
    // The division gives how many whole images fit, and three more make sure that some are turned
    // away. At scale 2 a 128 x 64 view needs the full 256 x 128 pixels, so each image asks for its
    // full size.
    size_t count = AnimatedImage::kAllKeptFramesBudget / each + 3;
    size_t start = AnimatedImage::allKeptBytesForTesting();
    std::vector<Ref<AnimatedImageView>> views;
    for (size_t i = 0; i < count; ++i) {
        auto player = AnimatedImageView::create({ 0, 0, 128, 64 });
        window->addSubview(player);
        player->setAnimatedImage(AnimatedImage::create(bytes).value());
        player->startAnimating();
        views.push_back(player);
    }
    // A pass takes 1.2, so 1.25 is just into the second: the index is 0 again and the first image
    // has kept its 11 later frames.
    loop.advance(1.25);
    EXPECT_LE(AnimatedImage::allKeptBytesForTesting(), AnimatedImage::kAllKeptFramesBudget);
    // One more image would go over the budget, so images were not turned away while there was
    // still room.
    EXPECT_GT(AnimatedImage::allKeptBytesForTesting() + each, AnimatedImage::kAllKeptFramesBudget);
    // The ones past the budget still play, a frame at a time.
    EXPECT_EQ(views.back()->animatedImage()->keptFrameCount(), 0u);
    EXPECT_EQ(views.back()->currentFrameIndex(), 0u);
    EXPECT_EQ(views.front()->animatedImage()->keptFrameCount(), 11u);
    for (auto& player : views)
        player->stopAnimating();
    // Stopping gives back all that was counted, with the images still set on their views.
    EXPECT_EQ(AnimatedImage::allKeptBytesForTesting(), start);
}

TEST_F(AnimatedImageSizeTest, AViewThatGrowsGetsSharperFramesAndLetsTheSmallOnesGo)
{
    auto gif = AnimatedImage::create(blockGif(64, 4)).value();
    view->setFrame({ 0, 0, 8, 4 });
    view->setAnimatedImage(gif);
    view->startAnimating();
    // Frame 1 is showing, made for 8 x 4 points at scale 2, which is 16 x 8 pixels.
    loop.advance(0.15);
    EXPECT_EQ(view->image()->pixelSize(), gfx::IntSize(16, 8));
    EXPECT_EQ(gif->keptFrameCount({ 16, 8 }), 1u);

    view->setFrame({ 0, 0, 24, 12 });
    // One more frame is let through before checking. By then the picture has the new size, and the
    // view, the sole player, has let go of the old set.
    loop.advance(0.1);
    EXPECT_EQ(view->image()->pixelSize(), gfx::IntSize(48, 24));
    EXPECT_EQ(gif->keptFrameCount({ 16, 8 }), 0u);
    EXPECT_EQ(gif->keptFrameCount({ 48, 24 }), 1u);

    // Shown on a sharper screen, the same view gets frames at the GIF's own size.
    host.scale = 3;
    loop.advance(0.1);
    EXPECT_EQ(view->image()->pixelSize(), gfx::IntSize(64, 32));
    EXPECT_EQ(gif->keptFrameCount(), 1u);
}

// Loading needs a loop that runs until an answer arrives, and a home directory for the disk cache,
// so this fixture does not build on the one with the manual clock.
class AnimatedImageViewLoadTest : public ::testing::Test, protected testing_support::HomeAndLoop { };

TEST_F(AnimatedImageViewLoadTest, LoadsGifsAnimatedOtherImagesStillAndFailuresAsNothing)
{
    testing_support::FakeWebService service;
    net::Session session;
    kit::ImageCache cache { kit::ImageCache::Configuration { home.path() / "cache" } };
    // Declared after the cache and the session it is built on, so it is destroyed before them.
    kit::ImageDownloader downloader { cache, session };
    auto gif = gifBytes({ 0.1, 0.2 });
    service.addRoute(testing_support::FakeRoute::bytes("/a.gif", std::string(gif.begin(), gif.end()), "image/gif"));
    auto png = gfx::encodePng(*solidFrame(3)).value();
    service.addRoute(testing_support::FakeRoute::bytes("/b.png", std::string(png.begin(), png.end()), "image/png"));
    service.addRoute(testing_support::FakeRoute::bytes("/c.txt", "not an image", "text/plain"));

    auto view = AnimatedImageView::create({ 0, 0, 8, 8 });
    // Turns the asynchronous load into a plain result. The callback writes to a local variable, so
    // the loop runs until it has been called; a load that does not finish within the limit fails
    // the test and counts as not shown.
    auto load = [&](const std::string& path) {
        std::optional<bool> result;
        view->loadImage(service.url(path), downloader, [&](bool shown) { result = shown; });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
        return result.value_or(false);
    };
    EXPECT_TRUE(load("/a.gif"));
    ASSERT_TRUE(view->animatedImage());
    // The image keeps the downloaded bytes unchanged. Loading alone does not start it playing.
    EXPECT_EQ(view->animatedImage()->data(), gif);
    EXPECT_FALSE(view->isAnimating());

    // The second load comes from the disk cache, with the same bytes.
    EXPECT_TRUE(load("/a.gif"));
    EXPECT_EQ(service.requestCount("/a.gif"), 1u);

    // A still replaces the GIF: the animated image is cleared and the picture is shown directly.
    // Its red of 36 reads back as index 3.
    EXPECT_TRUE(load("/b.png"));
    EXPECT_FALSE(view->animatedImage());
    EXPECT_EQ(shownFrame(*view), 3);

    // The text arrives without error but does not decode, while the other path has no route at
    // all; both report false.
    EXPECT_FALSE(load("/c.txt"));
    EXPECT_FALSE(load("/missing.gif"));
    // Bytes that turned out to be no image must not stay in the disk cache, where a later load
    // would find them again.
    EXPECT_FALSE(cache.diskData(service.url("/c.txt")).has_value());
}

} // namespace
