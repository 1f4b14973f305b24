/*
 * Draws image objects on an editor canvas and checks the pixels that come out. Two tests rasterise
 * a view tree with render and compare it with a stored golden picture, while the third compares an
 * object's own rendered image with its source. Each test sets a picture, runs the scene's loop
 * until idle and only then reads a result, so work queued on the loop is done by that time.
 */
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderTarget.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/GoldenImage.h"

namespace {

using editor_testing::CanvasScene;

// A sticker-like picture: a disc with a colour ramp, transparent around it.
Ref<gfx::Image> discPicture()
{
    auto bitmap = gfx::BitmapContext::create({ 60, 60 }, 2).value();
    auto& context = bitmap->context();
    // Six bands of 10 units fill the height of 60. Green climbs from 0.2 to 0.85 and blue from 0.1
    // to 0.35, so the colour runs from red towards yellow.
    for (int band = 0; band < 6; ++band) {
        context.save();
        // Clips only narrow, so each band sets its own between save and restore.
        context.clip(gfx::Path::ellipseIn({ 4, 4, 52, 52 }));
        context.setFillColor(gfx::Color(0.95, 0.2 + band * 0.13, 0.1 + band * 0.05));
        context.fillRect({ 0, band * 10.0, 60, 10 });
        context.restore();
    }
    return bitmap->makeImage();
}

Ref<gfx::Image> render(ui::View& view, double scale)
{
    // The bitmap takes its size from the view's bounds: 260 by 150 at scale 2 gives 520 by 300
    // pixels.
    auto bitmap = gfx::BitmapContext::create(view.bounds().size, scale).value();
    view.layer().renderInContext(bitmap->context(), ui::RenderTarget::Picture);
    return bitmap->makeImage();
}

TEST(ImageObjectRenderingTest, FillOutlineShadowAndEffectLookRight)
{
    CanvasScene scene;
    scene.container->setFrame({ 0, 0, 260, 150 });
    scene.container->setBackgroundColor(gfx::Color(1, 1, 1));

    // A basic shape: the fill shows through the disc's silhouette, with an outline and a shadow.
    auto shape = scene.addImageObject({ 10, 15, 120, 120 });
    shape->setImage(discPicture(), std::nullopt, false);
    shape->setBasicShape(true);
    shape->setupFillContainer();
    shape->updateFill(gfx::Color(0.2, 0.6, 1), nullptr, std::nullopt);
    shape->setOutlineWidth(5);
    shape->setOutlineColor(gfx::Color(0.1, 0.1, 0.4));
    shape->setShadowDistance(6);
    shape->setShadowRadius(3);
    shape->updateDropShadow();

    // A sticker with an effect (most colour taken out, then a vignette), an outline and a shadow.
    auto sticker = scene.addImageObject({ 130, 15, 120, 120 });
    sticker->setImage(discPicture(), std::nullopt, false);
    sticker->applyEffect(
        base::Json { { "Effect",
            { { { "filter", "saturation" }, { "value", 0.2 } }, { { "filter", "vignette" }, { "value", 0.5 } } } } },
        false, 1);
    sticker->setOutlineWidth(4);
    sticker->setOutlineColor(gfx::Color(1, 1, 1));
    sticker->setShadowDistance(5);
    sticker->setShadowColor(gfx::Color(0, 0, 0));
    sticker->updateDropShadow();

    scene.loop.runUntilIdle();
    scene.container->layoutIfNeeded();
    auto picture = render(*scene.container, 2);
    EXPECT_TRUE(testing_support::matchesGoldenImage(*picture, "editor/image_objects.png", { .channel = 6 }));

    // The effect reached the sticker: its centre is nearly grey, not the source's orange.
    auto shown = sticker->renderedImageForTesting();
    ASSERT_TRUE(shown);
    auto centre = shown->pixelAt(shown->pixelWidth() / 2, shown->pixelHeight() / 2);
    // In the source, the band that starts at the centre is about 242, 150, 64. Its gaps of 92 and
    // 86 would fail the limit of 60, so an unfiltered picture cannot pass.
    EXPECT_LT(std::abs(int(centre.r) - int(centre.g)), 60);
    EXPECT_LT(std::abs(int(centre.g) - int(centre.b)), 60);
}

TEST(ImageObjectRenderingTest, StickerWithoutEffectShowsItsPicturePixelForPixel)
{
    CanvasScene scene;
    auto picture = discPicture();
    auto sticker = scene.addImageObject({ 10, 15, 120, 120 });
    sticker->setImage(picture, std::nullopt, false);
    scene.loop.runUntilIdle();
    auto shown = sticker->renderedImageForTesting();
    ASSERT_TRUE(shown);
    // Asserted because the loops below index both pictures by the size of one.
    ASSERT_EQ(shown->pixelSize(), picture->pixelSize());
    // Counting gives one failure with a total instead of a message for each wrong pixel.
    int differing = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y) {
        for (int x = 0; x < picture->pixelWidth(); ++x)
            differing += shown->pixelAt(x, y) == picture->pixelAt(x, y) ? 0 : 1;
    }
    // The disc's soft edge included.
    EXPECT_EQ(differing, 0);
}

TEST(ImageObjectRenderingTest, SelectedObjectShowsItsBorderAndHandles)
{
    CanvasScene scene;
    scene.host->setFrame({ 0, 0, 300, 300 });
    // The host is rendered here, not the container as in the first test, so this grey is part of
    // the golden picture.
    scene.host->setBackgroundColor(gfx::Color(0.93, 0.93, 0.93));
    scene.canvas->setFrame({ 0, 0, 300, 300 });
    scene.container->setFrame({ 0, 0, 300, 300 });
    auto object = scene.addImageObject({ 70, 90, 160, 120 });
    object->setImage(discPicture(), std::nullopt, false);
    object->setTransform(gfx::AffineTransform::makeRotation(0.3));
    object->showEditingHandles(true);
    scene.loop.advance(1);
    // The outer handles are placed after the rotation is set, the handles are shown and the loop
    // has moved on.
    object->updateOuterHandlePositions();
    scene.loop.runUntilIdle();
    scene.host->layoutIfNeeded();
    auto picture = render(*scene.host, 2);
    EXPECT_TRUE(testing_support::matchesGoldenImage(*picture, "editor/selected_object.png", { .channel = 6 }));
}

} // namespace
