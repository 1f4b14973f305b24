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
#include "platform/ui/render/ShadowCache.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/NoisyPicture.h"

namespace ui::testing {
namespace {

    TEST(FrameDamageTest, AChangeInsideAShadowCasterRepaintsOnlyWhereItOrTheShadowCanChange)
    {
        struct Case {
            const char* name;
            std::function<void(ui::testing::ManualMainLoop&, Layer& chip)> change;
            // Whether the caster's outline, and so its shadow, stays as it was.
            bool outlineStays;
        };
        const Case cases[] = {
            { "animation where the caster is opaque",
                [](auto& loop, Layer& chip) {
                    chip.addAnimation(animation("position", gfx::Point { 40, 30 }, gfx::Point { 200, 140 }), "move");
                    loop.advance(0.3);
                },
                true },
            { "new colour where the caster is opaque",
                [](auto&, Layer& chip) { chip.setBackgroundColor(gfx::Color(0.9, 0.5, 0)); }, true },
            { "animation along the caster's edge, sticking out",
                [](auto& loop, Layer& chip) {
                    chip.addAnimation(animation("position", gfx::Point { 258, 90 }, gfx::Point { 258, 120 }), "move");
                    loop.advance(0.3);
                },
                false },
            { "animation beside a rounded corner",
                [](auto& loop, Layer& chip) {
                    chip.addAnimation(animation("position", gfx::Point { 8, 8 }, gfx::Point { 20, 8 }), "move");
                    loop.advance(0.3);
                },
                false },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            ui::testing::ManualMainLoop loop;
            auto root = solid({ 0, 0, 300, 200 }, gfx::Color(0.95, 0.95, 0.9));
            // A panel with a wide soft shadow, as the editing canvas has.
            auto panel = solid({ 20, 20, 260, 160 }, gfx::Color(1, 1, 1));
            panel->setCornerRadius(6);
            panel->setShadowOpacity(0.5);
            panel->setShadowRadius(12);
            panel->setShadowOffset({ 0, 4 });
            auto chip = solid({ 50, 40, 12, 8 }, gfx::Color(0.2, 0.3, 0.8));
            panel->addSublayer(chip);
            root->addSublayer(panel);
            Compositor compositor(loop.loop(), root, { 300, 200 }, 2);
            compositor.renderFrame();
            compositor.renderFrame();
            auto blurs = ShadowCache::blurCount.watch();

            testCase.change(loop, *chip);
            // A few frames' time with none painted, so the frame below shows the chip's move: one the loop painted
            // could leave it less than a pixel, which a sliding layer shows as it was.
            compositor.setPaintsOnlyWhenLooked(true);
            loop.advance(0.05);
            compositor.renderFrame();
            ASSERT_FALSE(compositor.lastDamage().empty());
            gfx::IntRect panelPixels { 40, 40, 520, 320 };
            bool outside = std::any_of(compositor.lastDamage().begin(), compositor.lastDamage().end(),
                [&](gfx::IntRect rect) { return rect.unionWith(panelPixels) != panelPixels; });
            if (testCase.outlineStays) {
                EXPECT_LT(damagedArea(compositor), 4000) << "more than the chip's old and new place";
                EXPECT_FALSE(outside);
                EXPECT_EQ(blurs.count(), 0u);
            } else {
                // The shadow where the chip sticks out or leaves a corner, not the whole panel.
                EXPECT_LT(damagedArea(compositor), 0.5 * panelPixels.width * panelPixels.height);
                EXPECT_TRUE(outside);
            }
            EXPECT_TRUE(frameMatchesFullRepaint(compositor, *root, loop.now()));
        }
    }

    TEST(FrameDamageTest, EveryFrameOfAShadowCasterWithSublayersMovingInsideMatchesAPlainRepaint)
    {
        // A canvas with a wide shadow over a photo that clips its stickers: the outline the shadow is made from
        // is drawn only where the opaque photo leaves it open, and must come out as drawn whole.
        struct Case {
            const char* name;
            // The caster clips and is opaque itself, rather than holding a clipping photo.
            bool casterClips;
            double photoAlpha;
            // Where the sticker moves from and to, in the photo's points.
            gfx::Point from, to;
        };
        const Case cases[] = {
            { "a sticker moving inside", false, 1, { 30, 25 }, { 70, 45 } },
            { "a sticker poking past the edge", false, 1, { 20, 30 }, { -6, 70 } },
            { "a sticker moving in a clipping caster", true, 1, { 96, 20 }, { 40, 62 } },
            { "a sticker over a photo that is not opaque", false, 0.7, { 20, 30 }, { -6, 70 } },
        };
        const double scales[] = { 1, 2, 3, 1.75 };
        for (const auto& testCase : cases) {
            for (double scale : scales) {
                SCOPED_TRACE(std::string(testCase.name) + " at " + std::to_string(scale));
                ui::testing::ManualMainLoop loop;
                auto root = solid({ 0, 0, 150, 110 }, gfx::Color(0.95, 0.95, 0.9));
                // At fractional places, so the outline's edges fall inside cells of the blur's grid.
                auto canvas = Layer::create();
                canvas->setFrame({ 13.3, 11.7, 120.5, 80.25 });
                canvas->setShadowOpacity(0.5);
                canvas->setShadowRadius(14);
                canvas->setShadowOffset({ 0, 1.5 });
                auto photo = solid({ 0, 0, 120.5, 80.25 }, gfx::Color(0.3, 0.5, 0.7, testCase.photoAlpha));
                photo->addSublayer(solid({ 30.5, 10.25, 50, 40 }, gfx::Color(0.8, 0.7, 0.2)));
                auto sticker = solid({ 0, 0, 22, 17 }, gfx::Color(0.9, 0.2, 0.3, 0.8));
                sticker->setCornerRadius(5);
                sticker->setAffineTransform(gfx::AffineTransform::makeRotation(0.3));
                if (testCase.casterClips) {
                    canvas->setBackgroundColor(gfx::Color(0.9, 0.9, 0.85));
                    canvas->setMasksToBounds(true);
                    canvas->addSublayer(sticker);
                } else {
                    photo->setMasksToBounds(true);
                    photo->addSublayer(sticker);
                    canvas->addSublayer(photo);
                }
                root->addSublayer(canvas);
                Compositor compositor(loop.loop(), root, { 150, 110 }, scale);
                compositor.renderFrame();
                sticker->addAnimation(animation("position", testCase.from, testCase.to), "move");
                for (int frame = 0; frame < 6; ++frame) {
                    SCOPED_TRACE(frame);
                    compositor.renderFrame();
                    auto full = pixelBytes(*ui::testing::renderLayer(*root, { 150, 110 }, scale, loop.now()));
                    EXPECT_TRUE(full == pixelBytes(*plainRepaint(*root, { 150, 110 }, scale, loop.now())));
                    EXPECT_TRUE(pixelBytes(*compositor.frameBuffer()->makeImage()) == full);
                    loop.advance(0.19);
                }
            }
        }
    }

    TEST(FrameDamageTest, AShadowCasterWhoseLayersAreAnimatedToTheValuesTheyHoldIsDrawnFromItsPicture)
    {
        // A layout inside an animation that moved nothing gives a canvas's layers animations from their place to the
        // same place, while a card slides over the canvas: the canvas is drawn from its picture under the card, not
        // afresh each frame. A layer that does move inside it is drawn every frame.
        struct Case {
            const char* name;
            // Where the animated layer inside starts from, in the canvas's points.
            gfx::Point from;
            bool moves;
        };
        const Case cases[] = {
            { "animated in place", { 37.25, 26.5 }, false },
            { "moving", { 60, 40 }, true },
        };
        const double scales[] = { 1, 2, 1.75 };
        for (const auto& testCase : cases) {
            for (double scale : scales) {
                SCOPED_TRACE(std::string(testCase.name) + " at " + std::to_string(scale));
                ui::testing::ManualMainLoop loop;
                auto root = solid({ 0, 0, 150, 110 }, gfx::Color(0.95, 0.95, 0.9));
                auto canvas = solid({ 13.3, 11.7, 120.5, 80.25 }, gfx::Color(0.3, 0.5, 0.7));
                canvas->setShadowOpacity(0.5);
                canvas->setShadowRadius(14);
                canvas->setShadowOffset({ 0, 1.5 });
                auto drawn = base::makeRef<CountingLayer>();
                drawn->setFrame({ 30.5, 20.25, 13.5, 12.5 });
                canvas->addSublayer(drawn);
                root->addSublayer(canvas);
                auto card = solid({ 0, 0, 30, 20 }, gfx::Color(0.9, 0.9, 0.9));
                root->addSublayer(card);
                Compositor compositor(loop.loop(), root, { 150, 110 }, scale);
                compositor.renderFrame();
                drawn->addAnimation(animation("position", testCase.from, drawn->position()), "layout");
                card->addAnimation(animation("position", gfx::Point { 20, 30 }, gfx::Point { 120, 80 }), "slide");
                int before = drawn->draws;
                for (int frame = 0; frame < 8; ++frame) {
                    SCOPED_TRACE(frame);
                    loop.advance(Compositor::kFrameInterval);
                    compositor.renderFrame();
                    EXPECT_TRUE(pixelBytes(*compositor.frameBuffer()->makeImage())
                        == pixelBytes(*plainRepaint(*root, { 150, 110 }, scale, loop.now())));
                }
                // Drawn afresh every frame (about three times each: straight, and for the outline and the picture), or
                // only while the picture and the outline are first made.
                if (testCase.moves)
                    EXPECT_GE(drawn->draws - before, 8);
                else
                    EXPECT_LE(drawn->draws - before, 4);
            }
        }
    }

    TEST(FrameDamageTest, AnOpaqueShadowCastersPictureIsCopiedIntoEachFrameOfASlide)
    {
        // The editor sliding up for a panel: a clear layer carries a canvas with a wide shadow, drawn from its
        // kept picture each frame. Where that picture is opaque all over it replaces what lies below, so it is
        // copied rather than blended; every frame keeps the pixels of a plain repaint.
        struct Case {
            const char* name;
            double cornerRadius;
            double canvasAlpha;
            bool copied;
        };
        const Case cases[] = {
            { "an opaque square canvas", 0, 1, true },
            { "a canvas with rounded corners", 8, 1, false },
            { "a canvas that is not opaque", 0, 0.8, false },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            ui::testing::ManualMainLoop loop;
            auto root = solid({ 0, 0, 120, 200 }, gfx::Color(0.95, 0.95, 0.9));
            auto editor = Layer::create();
            editor->setFrame({ 0, 0, 120, 170 });
            auto canvas = solid({ 10, 40, 100, 100 }, gfx::Color(0.3, 0.5, 0.7, testCase.canvasAlpha));
            canvas->setCornerRadius(testCase.cornerRadius);
            canvas->setShadowOpacity(0.5);
            canvas->setShadowRadius(10);
            canvas->setShadowOffset({ 0, 2 });
            auto sticker = solid({ 20, 30, 40, 25 }, gfx::Color(0.9, 0.2, 0.3, 0.8));
            sticker->setAffineTransform(gfx::AffineTransform::makeRotation(0.3));
            canvas->addSublayer(sticker);
            editor->addSublayer(canvas);
            root->addSublayer(editor);
            Compositor compositor(loop.loop(), root, { 120, 200 }, 3);
            compositor.renderFrame();
            compositor.renderFrame();
            auto copies = ShadowCache::copiedPictures.watch();

            gfx::Transform3D up;
            up.m42 = -31.7;
            editor->addAnimation(animation("transform", gfx::Transform3D {}, up), "slide");
            for (int frame = 0; frame < 8; ++frame) {
                SCOPED_TRACE(frame);
                loop.advance(0.03);
                compositor.renderFrame();
                EXPECT_TRUE(frameMatchesFullRepaint(compositor, *root, loop.now()));
                EXPECT_TRUE(matchesPlainRepaint(compositor, *root, loop.now()));
            }
            EXPECT_EQ(copies.count() > 0, testCase.copied);
        }
    }

    TEST(FrameDamageTest, EveryFrameOfAShadowCasterMovingByPartsOfAPixelMatchesAFullRepaint)
    {
        // A screen with a photo canvas on it: the canvas is first drawn straight into the frame while a repaint at
        // the same moment, as the frames after, takes its kept picture.
        struct Case {
            const char* name;
            // Something else in the screen animates, so it is not slid as one: the canvas lands a new fraction of
            // a pixel in each frame.
            bool pulsing;
            const char* key;
            double from, to;
            // Frames move the pixels drawn before rather than drawing the canvas again.
            bool shifted;
        };
        const Case cases[] = {
            { "pushed in", true, "position.x", 170, 60, false },
            { "sliding alone, its pixels shifted", false, "position.y", 55, 40, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ui::testing::ManualMainLoop loop;
            auto root = solid({ 0, 0, 120, 90 }, gfx::Color(1, 1, 1));
            auto screen = plainLayer({ 0, 0, 120, 90 });
            auto canvas = plainLayer({ 10.3, 12.25, 90.5, 60.4 });
            canvas->setContents(photo(905, 604));
            canvas->setShadowOpacity(0.4);
            canvas->setShadowRadius(10);
            canvas->setShadowOffset({ 0, 2 });
            auto selection = plainLayer(canvas->bounds());
            selection->setBorderWidth(1);
            selection->setBorderColor(gfx::Color(0, 0.48, 1));
            canvas->addSublayer(selection);
            screen->addSublayer(canvas);
            if (c.pulsing) {
                auto spinner = solid({ 5, 80, 6, 6 }, gfx::Color(0.3, 0.3, 0.3));
                spinner->addAnimation(animation("opacity", 1.0, 0.2), "pulse");
                screen->addSublayer(spinner);
            }
            root->addSublayer(screen);
            Compositor compositor(loop.loop(), root, { 120, 90 }, 3);
            auto shifted = FrameDamage::shiftedFrames.watch();
            // The first frame shows the screen still, the canvas drawn there for the first time.
            for (int frame = 0; frame <= 10; ++frame) {
                SCOPED_TRACE(frame);
                if (frame == 1)
                    screen->addAnimation(animation(c.key, c.from, c.to), "move");
                if (frame > 0)
                    loop.advance(0.0617);
                compositor.renderFrame();
                EXPECT_TRUE(samePixels(*compositor.frameBuffer()->makeImage(),
                    *renderLayer(*root, compositor.size(), compositor.scale(), loop.now())));
            }
            EXPECT_EQ(shifted.count() > 0, c.shifted);
        }
    }

} // namespace
} // namespace ui::testing
