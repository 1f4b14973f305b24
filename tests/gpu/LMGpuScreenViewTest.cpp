/*
 * Pushes textures into a screen view's GPU end and reads back the image its layer then shows, and,
 * in the last two tests, draws a plain UI view into a texture or bitmap. A frame goes from
 * newTextureAvailable, or from a picture source's transmitTexture, through work queued on the main
 * run loop to the layer's contents. The screen tests therefore install a loop of their own as the
 * main one before creating the view, and run it until idle before they look at the layer. The
 * snapshot tests draw directly and need no loop.
 */
#include "gpu/LMGpuScreenView.h"

#include <gtest/gtest.h>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuUISource.h"
#include "gpu/LMGpuView.h"
#include "gpu/UIViewSnapshotSource.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Texture.h"
#include "platform/ui/Layer.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;

// Sends two frames to one view. The sender's own 1 by 1 texture is not sent; the sender is there
// because newTextureAvailable takes the source by reference.
TEST(LMGpuScreenViewTest, ShowsEachPresentedTextureInItsLayerOnTheMainThread)
{
    base::RunLoop loop;
    // Declared after the loop: locals are destroyed in reverse order, so the loop stops being the
    // main one while it still exists.
    base::ScopedMainRunLoop scopedMain(loop);
    auto screen = LMGpuScreenView::create({ 0, 0, 8, 4 });
    auto sender = LMGpuStaticImageSource::create(makeTexture(1, 1));
    EXPECT_EQ(screen->layer().contents(), nullptr);

    screen->gpuView()->newTextureAvailable(LMGpuDefaultTexture(makeTexture(8, 4, { 200, 10, 20, 255 })), *sender);
    // Nothing touches the view until the main loop runs.
    EXPECT_EQ(screen->layer().contents(), nullptr);
    loop.runUntilIdle();
    auto shown = screen->layer().contents();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixelSize(), (gfx::IntSize { 8, 4 }));
    EXPECT_EQ(shown->pixelAt(4, 2), (gfx::Pixel { 200, 10, 20, 255 }));

    // The second colour differs from the first, so a layer that kept the old image would fail the
    // check below.
    screen->gpuView()->newTextureAvailable(LMGpuDefaultTexture(makeTexture(8, 4, { 0, 0, 255, 255 })), *sender);
    loop.runUntilIdle();
    EXPECT_EQ(screen->layer().contents()->pixelAt(0, 0), (gfx::Pixel { 0, 0, 255, 255 }));
}

// Checks the colour rule and the lifetime of the shown image together, with a new view and loop
// for each case.
TEST(LMGpuScreenViewTest, ShownPixelsAreTheDrawnOnesAndOutliveTheNextFrame)
{
    struct Case {
        const char* name;
        metal::Texture::Texel drawn;
        gfx::Pixel shown;
    };
    // Colours are premultiplied, so no channel may exceed alpha. With alpha 50, a red of 90 is cut
    // to 50, while 40 and 10 already fit and pass unchanged.
    const Case cases[] = {
        { "opaque", { 200, 10, 20, 255 }, { 200, 10, 20, 255 } },
        { "translucent", { 60, 30, 0, 128 }, { 60, 30, 0, 128 } },
        { "transparent", { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        // A filter may brighten transparent pixels; what shows is still a valid picture.
        { "colour above alpha is clamped", { 90, 40, 10, 50 }, { 50, 40, 10, 50 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::RunLoop loop;
        base::ScopedMainRunLoop scopedMain(loop);
        auto screen = LMGpuScreenView::create({ 0, 0, 5, 3 });
        auto sender = LMGpuStaticImageSource::create(makeTexture(1, 1));
        screen->gpuView()->newTextureAvailable(LMGpuDefaultTexture(makeTexture(5, 3, c.drawn)), *sender);
        loop.runUntilIdle();
        // This reference is kept across the next send. If the view reused one image's storage for
        // its frames, the picture held here would turn into { 1, 2, 3, 255 }.
        auto shown = screen->layer().contents();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixelSize(), (gfx::IntSize { 5, 3 }));
        EXPECT_EQ(shown->uniformPixel(), c.shown);

        // A later frame leaves the picture taken before it as it was.
        screen->gpuView()->newTextureAvailable(LMGpuDefaultTexture(makeTexture(5, 3, { 1, 2, 3, 255 })), *sender);
        loop.runUntilIdle();
        EXPECT_EQ(shown->uniformPixel(), c.shown);
        EXPECT_EQ(screen->layer().contents()->uniformPixel(), (gfx::Pixel { 1, 2, 3, 255 }));
    }
}

// Runs two separate sources and views over one picture, then asks two things: whether the layers
// hold that very image object, and whether the pixels match the upright picture. The second must
// hold whether the image is shared or copied.
TEST(LMGpuScreenViewTest, ViewsShowingOneStillPictureUntouchedShareIt)
{
    // Stickers made from one picture each run a chain of their own; shown as it is, the picture itself is shown,
    // so the views share it and what is kept with it. Other pictures show a copy of the same pixels.
    auto picture = [](double scale, gfx::ImageOrientation orientation) {
        auto bitmap = gfx::BitmapContext::createWithPixels({ 6, 4 }).valueOrFixme();
        bitmap->context().setFillColor(gfx::Color(0.8, 0.2, 0.1, 0.5));
        // The half-transparent block covers columns 1 to 3 of 6, leaving one empty column on its
        // left and two on its right. Being off centre, it shows up a picture that was turned
        // wrongly.
        bitmap->context().fillRect({ 1, 1, 3, 2 });
        return bitmap->makeImage()->withScaleAndOrientation(scale, orientation);
    };
    struct Case {
        const char* name;
        Ref<gfx::Image> picture;
        bool shared;
    };
    const Case cases[] = {
        { "upright, with alpha", picture(1, gfx::ImageOrientation::Up), true },
        { "turned: shown redrawn upright", picture(1, gfx::ImageOrientation::Right), false },
        { "at a scale of two", picture(2, gfx::ImageOrientation::Up), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::RunLoop loop;
        base::ScopedMainRunLoop scopedMain(loop);
        std::vector<Ref<ui::Layer>> shown;
        // Views and sources are held here until the loop has run. A view released at the end of
        // its pass would be gone before its queued frame could be shown.
        std::vector<Ref<LMGpuScreenView>> screens;
        std::vector<Ref<LMGpuStaticImageSource>> sources;
        for (int view = 0; view < 2; ++view) {
            auto screen = LMGpuScreenView::create({ 0, 0, 6, 4 });
            // As a sticker's view shows its picture.
            screen->gpuView()->setContentModeSetting(LMGpuView::TextureContentMode::stretch);
            auto source = LMGpuStaticImageSource::create(c.picture);
            // Added before sending, because a texture goes to the consumers present at that moment
            // and is not replayed to later ones.
            source->addConsumer(screen->gpuView());
            source->transmitTexture();
            screens.push_back(screen);
            sources.push_back(source);
        }
        loop.runUntilIdle();
        auto first = screens[0]->layer().contents();
        auto second = screens[1]->layer().contents();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first == c.picture, c.shared);
        EXPECT_EQ(second == c.picture, c.shared);
        // The upright redraw serves as the reference for the copies too: for the turned case its
        // size is 4 by 6, not the stored 6 by 4.
        auto upright = c.picture->redrawnUpright();
        for (const auto& contents : { first, second }) {
            ASSERT_EQ(contents->pixelSize(), upright->pixelSize());
            EXPECT_EQ(
                contents->toRGBA(gfx::AlphaFormat::Premultiplied), upright->toRGBA(gfx::AlphaFormat::Premultiplied));
        }
    }
}

// Releases the screen view while a frame is still queued for it. There is nothing to compare: the
// test passes when the loop runs the leftover work without touching the dead view.
TEST(LMGpuScreenViewTest, AViewGoneBeforeTheMainLoopRunsIsLeftAlone)
{
    base::RunLoop loop;
    base::ScopedMainRunLoop scopedMain(loop);
    auto screen = LMGpuScreenView::create({ 0, 0, 8, 4 });
    // Held separately, so the GPU end outlives the screen view that handed it out.
    auto gpuView = screen->gpuView();
    auto sender = LMGpuStaticImageSource::create(makeTexture(1, 1));
    gpuView->newTextureAvailable(LMGpuDefaultTexture(makeTexture(8, 4)), *sender);
    screen.reset();
    loop.runUntilIdle();
}

// Sends a solid green view through the UI source, and checks the texture's size and two opposite
// corners. An unset texture size falls back to the view's own.
TEST(UIViewSnapshotSourceTest, UISourceSendsTheViewsLayerAsATexture)
{
    struct Case {
        const char* name;
        gfx::Rect bounds;
        gfx::Size textureSize;
        std::size_t width;
        std::size_t height;
    };
    const Case cases[] = {
        { "view size", { 0, 0, 6, 4 }, {}, 6, 4 },
        { "scaled up", { 0, 0, 6, 4 }, { 12, 8 }, 12, 8 },
        { "shifted bounds", { 3, 2, 6, 4 }, {}, 6, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = ui::View::create({ 0, 0, 6, 4 });
        // With bounds starting at (3, 2), a drawing that ignored the origin would start at that
        // point and leave texel (0, 0) empty.
        view->setBounds(c.bounds);
        view->setBackgroundColor(gfx::Color::fromRGBA8(0, 200, 0));
        auto source = LMGpuUISource::create(std::make_shared<UIViewSnapshotSource>(view));
        source->textureSize = c.textureSize;
        source->transmitTexture(gpu::MediaTime::make(1, 600));
        auto texture = source->texture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), c.width);
        EXPECT_EQ(texture->height(), c.height);
        for (auto [x, y] : { std::pair<std::size_t, std::size_t> { 0, 0 }, { c.width - 1, c.height - 1 } })
            EXPECT_EQ(texture->texel(x, y), (metal::Texture::Texel { 0, 200, 0, 255 }));
    }
}

// The view has no width, while the target rectangle is a full 4 by 4. The refusal must thus come
// from the view's own bounds and not from where it is drawn.
TEST(UIViewSnapshotSourceTest, AViewWithoutAreaCannotBeDrawn)
{
    UIViewSnapshotSource adapter(ui::View::create({ 0, 0, 0, 5 }));
    auto bitmap = gfx::BitmapContext::createWithPixels({ 4, 4 }).value();
    EXPECT_FALSE(adapter.drawHierarchy(bitmap->context(), { 0, 0, 4, 4 }));
}
