#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/TransitionAnimation.h"
#include "platform/ui/render/FadeCache.h"
#include "platform/ui/render/FrameDamage.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/MaskCache.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/render/ShadowCache.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/NoisyPicture.h"

namespace ui::testing {
namespace {

    // An editing canvas: a panel casting a wide shadow, holding stickers shrunk from bigger pictures and cut by
    // masks of the same pictures, and a self-drawing layer; one more sticker lies outside the panel.
    struct Canvas {
        Ref<Layer> root = solid({ 0, 0, 64, 56 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> panel = solid({ 5, 5, 42, 42 }, gfx::Color(1, 1, 1));
        std::vector<Ref<Layer>> stickers;
        Ref<CountingLayer> painted = base::makeRef<CountingLayer>(gfx::Color(0.3, 0.2, 0.7));

        Canvas()
        {
            panel->setShadowOpacity(0.5);
            panel->setShadowRadius(5);
            panel->setShadowOffset({ 0, 2 });
            root->addSublayer(panel);
            const gfx::Rect places[] = { { 3, 4, 16, 15 }, { 20, 6.5, 15, 12 }, { 47, 38, 12, 11 } };
            uint32_t seed = 3;
            for (auto place : places) {
                // The picture inset in the sticker and in its mask, as an image object's margin sets it.
                gfx::Rect inset { 2.5, 2, place.width() - 4, place.height() - 3.5 };
                auto picture = testing_support::noisyPicture({ 160, 147 }, seed++);
                auto sticker = ui::testing::plainLayer(place);
                auto content = ui::testing::plainLayer(inset);
                content->setContents(picture);
                sticker->addSublayer(content);
                auto mask = ui::testing::plainLayer({ { 0, 0 }, place.size });
                auto cut = ui::testing::plainLayer(inset);
                cut->setContents(picture);
                mask->addSublayer(cut);
                sticker->setMask(mask);
                (stickers.size() < 2 ? panel : root)->addSublayer(sticker);
                stickers.push_back(sticker);
            }
            painted->setFrame({ 8, 24, 14, 10 });
            panel->addSublayer(painted);
        }

        // Drawn as a thumbnail or an export is: once, shadow casters from their own pictures.
        Ref<gfx::Image> pictureMadeOnce(double scale, double time)
        {
            auto bitmap = gfx::BitmapContext::create(root->bounds().size, scale).value();
            LayerRenderer renderer(time, RenderTarget::Picture);
            renderer.render(*root, bitmap->context());
            return bitmap->makeImage();
        }
    };

    TEST(FrameDamageTest, APictureMadeOnceAfterTheWindowsFramesIsThePictureOfAFreshCanvas)
    {
        struct Case {
            const char* name;
            std::function<void(Canvas&)> change;
            // Whether the window's frames keep the panel's blur and every mask as the picture needs them.
            bool keptForThePicture;
            // A second change, after the frames of the first.
            std::function<void(Canvas&)> then {};
        };
        const Case cases[] = {
            { "nothing", [](Canvas&) {}, true },
            // Drawn again after the window made resampled copies of their pictures.
            { "masks",
                [](Canvas& c) {
                    for (auto& sticker : c.stickers)
                        sticker->mask()->setOpacity(0.8);
                },
                true },
            { "colour where the panel is opaque",
                [](Canvas& c) { c.stickers[0]->setBackgroundColor(gfx::Color(0.1, 0.6, 0.2, 0.5)); }, true },
            { "sticker moved past the panel's edge",
                [](Canvas& c) {
                    c.stickers[1]->setPosition({ 44, 12 });
                },
                false },
            // The window's edge cuts the mask as the picture's does, and frames draw it again once resampled
            // copies of its picture are made.
            { "mask cut by the window's edge, drawn again",
                [](Canvas& c) {
                    c.stickers[2]->setPosition({ 60, 40 });
                },
                false, [](Canvas& c) { c.stickers[2]->mask()->setOpacity(0.8); } },
            { "mask casting a shadow of its own",
                [](Canvas& c) {
                    auto mask = c.stickers[0]->mask();
                    mask->setShadowOpacity(0.6);
                    mask->setShadowRadius(1.5);
                    mask->setShadowOffset({ 1, 1.5 });
                },
                false },
        };
        // The density a shadow or clip shortcut can go wrong at: a picture's pixels against user-space bounds.
        for (double scale : { 2.0, 3.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name + std::string(" at scale ") + std::to_string(scale));
                ui::testing::ManualMainLoop loop;
                Canvas canvas;
                Compositor compositor(loop.loop(), canvas.root, canvas.root->bounds().size, scale);
                compositor.renderFrame();
                compositor.renderFrame();
                c.change(canvas);
                compositor.renderFrame();
                compositor.renderFrame();
                if (c.then) {
                    c.then(canvas);
                    compositor.renderFrame();
                    compositor.renderFrame();
                }
                auto blurs = ShadowCache::blurCount.watch();
                auto masks = MaskCache::drawCount.watch();
                int draws = canvas.painted->draws;
                auto picture = canvas.pictureMadeOnce(scale, loop.now());
                if (c.keptForThePicture) {
                    EXPECT_EQ(blurs.count(), 0u);
                    EXPECT_EQ(masks.count(), 0u);
                    // At most the panel's picture: no outline drawn to find its blur unchanged.
                    EXPECT_LE(canvas.painted->draws, draws + 1);
                }
                // The export after the thumbnail takes the picture of the panel the thumbnail made.
                draws = canvas.painted->draws;
                auto again = canvas.pictureMadeOnce(scale, loop.now());
                EXPECT_EQ(canvas.painted->draws, draws);
                EXPECT_TRUE(pixelBytes(*again) == pixelBytes(*picture));

                Canvas fresh;
                c.change(fresh);
                if (c.then)
                    c.then(fresh);
                EXPECT_TRUE(pixelBytes(*picture) == pixelBytes(*fresh.pictureMadeOnce(scale, loop.now())));
            }
        }
    }

    TEST(FrameDamageTest, AStillMaskedLayerTheDamagedRowsCutIsMaskedFromItsWholeMask)
    {
        // A bar moves across the lower part of a still masked layer at a fractional place: the rows drawn for the
        // damage cut the layer and its mask. At a desktop's part-pixel densities the mask's pixels fall between
        // device pixels, and a turned layer's mask lies on no row of them at all: a piece cut at other rows than
        // the whole mask's must still show the whole mask's pixels.
        struct Case {
            double scale;
            double turn;
            // A turned edge is rounded by the area drawn at once: a strip repaint may land a level off.
            int levels;
        };
        const Case cases[] = { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 1.25, 0, 0 }, { 1.5, 0, 0 }, { 1.75, 0, 0 },
            { 2.5, 0, 0 }, { 1, 0.3, 1 }, { 1.75, 0.3, 1 }, { 3, 0.3, 1 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "scale " << c.scale << ", turned " << c.turn);
            ui::testing::ManualMainLoop loop;
            auto root = solid({ 0, 0, 120, 70 }, gfx::Color(0.95, 0.95, 0.9));
            auto masked = solid({ 40.5, 6.25, 36, 34 }, gfx::Color(0.1, 0.5, 0.8));
            masked->addSublayer(solid({ 3, 14, 18, 9 }, gfx::Color(0.9, 0.3, 0.1, 0.7)));
            auto mask = ShapeLayer::create();
            mask->setFrame({ 2.2, 3, 30, 29 });
            mask->setPath(gfx::Path::ellipseIn({ 0, 0, 30, 29 }));
            masked->setMask(mask);
            masked->setAffineTransform(gfx::AffineTransform::makeRotation(c.turn));
            root->addSublayer(masked);
            auto bar = solid({ 30, 34, 14, 4 }, gfx::Color(0.2, 0.7, 0.3, 0.8));
            root->addSublayer(bar);
            Compositor compositor(loop.loop(), root, { 120, 70 }, c.scale);
            compositor.renderFrame();
            std::uint64_t masksDrawn = 0;
            for (int frame = 1; frame <= 4; ++frame) {
                SCOPED_TRACE(frame);
                bar->setPosition({ bar->position().x + 6.4, bar->position().y + 0.5 });
                auto masks = MaskCache::drawCount.watch();
                compositor.renderFrame();
                masksDrawn += masks.count();
                auto shown = pixelBytes(*compositor.frameBuffer()->makeImage());
                auto fresh = pixelBytes(*plainRepaint(*root, { 120, 70 }, c.scale, loop.now()));
                ASSERT_EQ(shown.size(), fresh.size());
                int largest = 0;
                for (size_t index = 0; index < shown.size(); ++index)
                    largest = std::max(largest, std::abs(int(shown[index]) - int(fresh[index])));
                EXPECT_LE(largest, c.levels);
            }
            EXPECT_EQ(masksDrawn, 0u);
        }
    }

} // namespace
} // namespace ui::testing
