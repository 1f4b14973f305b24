#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/render/BackdropCache.h"
#include "platform/ui/render/FadeCache.h"
#include "platform/ui/render/LayerRenderer.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/KeptPictureScenes.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    TEST(LayerRendererBackdropsTest, AFadeOverAStillScreenDrawsTheScreenFromOnePicture)
    {
        Fade fade;
        // Made once, on the fade's first frame (the fade asks for it every frame): the screen is drawn that once.
        expectPaintedOnce(fade, 9, BackdropCache::drawCount, *fade.scene.painted);
    }

    TEST(LayerRendererBackdropsTest, ASublayerAnimatedToTheValuesItHoldsStaysInThePictureBelowAFade)
    {
        // A layout inside an animation that moved nothing gives the screen's layers animations from their place to
        // the same place: the screen still draws from one picture while they run. One that moves draws every frame.
        struct Case {
            const char* name;
            // Where the screen's layer stands, and where its animation starts from.
            gfx::Rect frame;
            gfx::Point from;
            bool moves;
        };
        const Case cases[] = {
            { "in place", { 36, 8, 14, 10 }, { 43, 13 }, false },
            { "in place a fraction of a pixel off", { 36.3, 8.4, 14, 10 }, { 43.3, 13.4 }, false },
            { "moving", { 36, 8, 14, 10 }, { 40, 20 }, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            fade.scene.painted->setFrame(c.frame);
            fade.compositor.renderFrame();
            auto move = animation("position", c.from, fade.scene.painted->position());
            move->setDuration(2);
            fade.scene.painted->addAnimation(move, "move");
            auto made = BackdropCache::drawCount.watch();
            FrameDraws draws { *fade.scene.painted };
            EXPECT_TRUE(framesMatchPlainRepaint(fade, 8, nullptr, &draws));
            EXPECT_EQ(draws.count, c.moves ? 8 : 1);
            if (!c.moves) {
                EXPECT_EQ(made.count(), 1u);
            }
        }
    }

    TEST(LayerRendererBackdropsTest, APictureOfTheScreenBelowAFadeReplacesWhatIsBelowItOnlyWhereItIsOpaque)
    {
        // The screen below the fade is a container of its own over the root: where its kept picture is clear or
        // half-transparent, the root's background must show through it.
        struct Case {
            const char* name;
            std::optional<gfx::Color> background;
        };
        const Case cases[] = {
            { "opaque", gfx::Color(0.3, 0.8, 0.4) },
            { "clear", std::nullopt },
            { "half-transparent", gfx::Color(0.3, 0.8, 0.4, 0.5) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            auto screen = ui::testing::plainLayer({ 0, 0, 80, 60 });
            screen->setBackgroundColor(c.background);
            fade.scene.root->addSublayer(screen);
            fade.scene.card->removeFromSuperlayer();
            screen->addSublayer(fade.scene.card);
            fade.cover->removeFromSuperlayer();
            screen->addSublayer(fade.cover);
            auto made = BackdropCache::drawCount.watch();
            EXPECT_TRUE(framesMatchPlainRepaint(fade, 5));
            EXPECT_GT(made.count(), 0u);
        }
    }

    TEST(LayerRendererBackdropsTest, AnOpaqueFadeOverAPictureOfTheScreenBlendsWithItInOnePass)
    {
        // Where both are opaque, each pixel of a frame is the blend of the cover's picture and the screen's;
        // elsewhere each is drawn as it would be alone.
        struct Case {
            const char* name;
            std::function<void(Fade&)> arrange;
            // Whether frames blend the two pictures in one pass (none: either, as the window draws a part).
            std::optional<bool> blended;
        };
        const Case cases[] = {
            { "over the whole window", [](Fade&) {}, true },
            { "over part of the window",
                [](Fade& f) {
                    f.cover->setFrame({ 10, 6, 50, 40 });
                },
                std::nullopt },
            { "reaching past the window",
                [](Fade& f) {
                    f.cover->setFrame({ -12, 20, 70, 60 });
                },
                std::nullopt },
            { "with a spinning sublayer",
                [](Fade& f) {
                    auto ring = solid({ 34, 24, 12, 12 }, gfx::Color(0.9, 0.2, 0.1, 0.7));
                    f.cover->addSublayer(ring);
                    ring->addAnimation(spin(0.5), "spin");
                },
                true },
            { "at a fractional place",
                [](Fade& f) {
                    f.cover->setFrame({ 10.3, 6.6, 50, 40 });
                },
                false },
            { "half-transparent", [](Fade& f) { f.cover->setBackgroundColor(gfx::Color(0.9, 0.4, 0.2, 0.5)); }, false },
            { "clipped by the window's own bounds", [](Fade& f) { f.scene.root->setMasksToBounds(true); }, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            c.arrange(fade);
            auto blends = FadeCache::blendCount.watch();
            EXPECT_TRUE(framesMatchPlainRepaint(fade, 6));
            if (c.blended) {
                EXPECT_EQ(blends.count() > 0, *c.blended);
            }
        }
    }

    TEST(LayerRendererBackdropsTest, WhatAScreenShowsOpaqueInItsKeptPictureHidesWhatIsBelowIt)
    {
        // The screen's content draws itself opaque, which only the screen's kept picture below a fade shows.
        class OpaqueContent : public Layer {
        public:
            void draw(gfx::GraphicsContext& context) override
            {
                context.setFillColor(gfx::Color(0.3, 0.6, 0.2));
                context.fillRect(bounds());
            }
        };
        struct Case {
            const char* name;
            // Done before the fifth frame; none: nothing changes.
            std::function<void(Layer& screen, Layer& content)> change;
        };
        const Case cases[] = {
            { "nothing changes", nullptr },
            { "the content redraws", [](Layer&, Layer& content) { content.setNeedsDisplay(); } },
            { "the content shrinks",
                [](Layer&, Layer& content) {
                    content.setFrame({ 10, 10, 50, 30 });
                } },
            { "the screen moves",
                [](Layer& screen, Layer&) {
                    screen.setPosition({ 44.5, 32.25 });
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ui::testing::ManualMainLoop loop;
            auto root = ui::testing::plainLayer({ 0, 0, 80, 60 });
            auto under = base::makeRef<CountingLayer>();
            under->setFrame({ 0, 0, 80, 60 });
            root->addSublayer(under);
            auto screen = ui::testing::plainLayer({ 0, 0, 80, 60 });
            root->addSublayer(screen);
            auto content = base::makeRef<OpaqueContent>();
            content->setFrame({ 0, 0, 80, 60 });
            screen->addSublayer(content);
            auto cover = solid({ 0, 0, 80, 60 }, gfx::Color::white());
            screen->addSublayer(cover);
            Compositor compositor(loop.loop(), root, { 80, 60 }, 2);
            compositor.renderFrame();
            cover->addAnimation(animation("opacity", 1.0, 0.0), "fade");
            for (int frame = 0; frame < 8; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                if (frame == 4 && c.change)
                    c.change(*screen, *content);
                // Drawn anew each frame (a live preview), so never kept in a picture of its own.
                under->setNeedsDisplay();
                under->draws = 0;
                loop.advance(Compositor::kFrameInterval);
                compositor.renderFrame();
                // Hidden once the screen's picture is kept (made on the fade's second frame) and while it holds.
                if (frame == 2 || frame == 3) {
                    EXPECT_EQ(under->draws, 0);
                }
                EXPECT_TRUE(matchesPlainRepaint(compositor, *root, loop.now(), 1));
            }
        }
    }

    TEST(LayerRendererBackdropsTest, APictureOfTheScreenBelowAFadeFollowsEveryChangeOfIt)
    {
        struct Case {
            const char* name;
            std::function<void(Fade&)> change;
        };
        const Case cases[] = {
            { "background", [](Fade& f) { f.scene.card->setBackgroundColor(gfx::Color(0.3, 0.9, 0.1)); } },
            { "moved",
                [](Fade& f) {
                    f.scene.clipper->setPosition({ 30.5, 40.25 });
                } },
            { "moved within a clip",
                [](Fade& f) {
                    f.scene.clipper->sublayers().front()->setPosition({ 4, 12 });
                } },
            { "sublayer added",
                [](Fade& f) {
                    f.scene.root->insertSublayer(solid({ 2, 2, 9, 7 }, gfx::Color(0.6, 0, 0.6)), 0);
                } },
            { "sublayer removed", [](Fade& f) { f.scene.card->removeFromSuperlayer(); } },
            { "content redisplayed", [](Fade& f) { f.scene.painted->setNeedsDisplay(); } },
            { "mask moved",
                [](Fade& f) {
                    f.scene.masked->mask()->setPosition({ 14, 12 });
                } },
            { "shadow restyled",
                [](Fade& f) {
                    f.scene.card->setShadowOffset({ -3, 4 });
                } },
            { "root background", [](Fade& f) { f.scene.root->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2)); } },
            { "animation starts below",
                [](Fade& f) {
                    f.scene.card->addAnimation(
                        animation("position", gfx::Point { 20, 16 }, gfx::Point { 50, 40 }), "move");
                } },
            { "window resized",
                [](Fade& f) {
                    f.compositor.setSize({ 70, 50 }, 3);
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            fade.frame();
            fade.frame();
            fade.frame();
            c.change(fade);
            EXPECT_TRUE(framesMatchPlainRepaint(fade, 3));
        }
    }

    // A box with a turning ring fading in over a still window, as a progress HUD arrives, frame after frame in the
    // window's compositor. A layer that draws itself lies wholly below the box.
    struct Arrival {
        ui::testing::ManualMainLoop loop;
        HiddenScene scene;
        Ref<CountingLayer> under = base::makeRef<CountingLayer>();
        Ref<Layer> box = solid({ 30, 12, 26, 22 }, gfx::Color(1, 1, 1, 0.95));
        Ref<CountingLayer> ring = base::makeRef<CountingLayer>();
        Compositor compositor;

        Arrival()
            : compositor(loop.loop(), scene.root, { 80, 60 }, 2)
        {
            scene.panel->removeFromSuperlayer();
            under->setFrame({ 36, 18, 12, 10 });
            scene.root->addSublayer(under);
            compositor.renderFrame();
            box->setCornerRadius(5);
            ring->setFrame({ 8, 6, 10, 10 });
            box->addSublayer(ring);
            ring->addAnimation(spin(1), "spin");
            scene.root->addSublayer(box);
            auto fade = BasicAnimation::create("opacity");
            fade->setFromValue(0.1);
            fade->setToValue(1.0);
            fade->setDuration(0.15);
            box->addAnimation(fade, "fade");
        }

        void frame()
        {
            loop.advance(Compositor::kFrameInterval);
            compositor.renderFrame();
        }

        // A layer above the box sliding up to `place` from `rise` points below it.
        void slideIn(gfx::Rect place, double rise)
        {
            auto slider = solid(place, gfx::Color(0.2, 0.4, 0.8));
            auto position = slider->position();
            auto slide = BasicAnimation::create("position");
            slide->setFromValue(gfx::Point { position.x, position.y + rise });
            slide->setToValue(position);
            slide->setDuration(0.06);
            slider->addAnimation(slide, "slide");
            scene.root->addSublayer(slider);
        }
    };

    TEST(LayerRendererBackdropsTest, ALayerArrivingOverAStillWindowIsDrawnOverWhatTheWindowShowed)
    {
        struct Case {
            const char* name;
            // Done before the fifth frame; none: nothing changes.
            std::function<void(Arrival&)> change;
            // Whether the layer below the box is painted again after the change (none: either is right).
            std::optional<bool> paintedAgain;
        };
        const Case cases[] = {
            { "nothing changes", nullptr, false },
            { "the layer below changes colour",
                [](Arrival& a) { a.under->setBackgroundColor(gfx::Color(0.2, 0.8, 0.9)); }, true },
            { "the layer below redraws", [](Arrival& a) { a.under->setNeedsDisplay(); }, true },
            { "the layer below moves within the box",
                [](Arrival& a) {
                    a.under->setPosition({ 44.5, 24.25 });
                },
                true },
            { "a layer is added below",
                [](Arrival& a) {
                    a.scene.root->insertSublayer(solid({ 34, 14, 8, 8 }, gfx::Color(0.6, 0, 0.6)), 1);
                },
                true },
            { "the layer below goes", [](Arrival& a) { a.under->removeFromSuperlayer(); }, std::nullopt },
            { "a layer below elsewhere goes", [](Arrival& a) { a.scene.clipper->removeFromSuperlayer(); },
                std::nullopt },
            { "the window's background changes",
                [](Arrival& a) { a.scene.root->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2)); }, true },
            { "the box goes", [](Arrival& a) { a.box->removeFromSuperlayer(); }, false },
            { "the box changes", [](Arrival& a) { a.box->setBackgroundColor(gfx::Color(0.1, 0.1, 0.1, 0.8)); }, false },
            { "a second layer arrives within the box",
                [](Arrival& a) {
                    a.scene.root->addSublayer(solid({ 32, 16, 20, 12 }, gfx::Color(0.9, 0.5, 0.1, 0.7)));
                },
                false },
            // Where the box was drawn, the window no longer shows what is below alone.
            { "a second layer arrives reaching past the box",
                [](Arrival& a) {
                    a.scene.root->addSublayer(solid({ 24, 20, 30, 12 }, gfx::Color(0.9, 0.5, 0.1, 0.7)));
                },
                true },
            { "the window is resized",
                [](Arrival& a) {
                    a.compositor.setSize({ 70, 50 }, 3);
                },
                true },
            // As a screen rising from the bottom while the box fades: the box's area stays drawn over what the
            // window showed, until the sliding layer reaches it.
            { "a layer slides in elsewhere",
                [](Arrival& a) {
                    a.slideIn({ 1, 48, 14, 12 }, 10);
                },
                false },
            { "a layer slides in over the box",
                [](Arrival& a) {
                    a.slideIn({ 28.5, 30.25, 40, 20 }, 10);
                },
                true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Arrival arrival;
            int drawsAfter = 0;
            for (int frame = 0; frame < 8; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                if (frame == 4 && c.change)
                    c.change(arrival);
                arrival.under->draws = 0;
                arrival.ring->draws = 0;
                arrival.frame();
                // The window below the box is not painted again while it stays as it was.
                if (frame < 4) {
                    EXPECT_EQ(arrival.under->draws, 0);
                } else {
                    drawsAfter += arrival.under->draws;
                }
                if (arrival.box->superlayer()) {
                    EXPECT_GT(arrival.ring->draws, 0);
                }
                EXPECT_TRUE(matchesPlainRepaint(arrival.compositor, *arrival.scene.root, arrival.loop.now(), 1));
            }
            if (c.paintedAgain) {
                EXPECT_EQ(drawsAfter > 0, *c.paintedAgain);
            }
        }
    }

    // A picture that differs from pixel to pixel, opaque, drawn by the layer itself.
    class Speckled : public Layer {
    public:
        void draw(gfx::GraphicsContext& context) override
        {
            context.setFillColor(gfx::Color(0.4, 0.5, 0.3));
            context.fillRect(bounds());
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 40; ++column) {
                    double shade = double((row * 7 + column * 13) % 17) / 16;
                    context.setFillColor(gfx::Color(shade, 1 - shade, 0.5 * shade, 0.3 + 0.7 * shade));
                    context.fillRect({ column * 1.9 + 0.3, row * 1.85 + 0.2, 1.3, 1.1 });
                }
            }
        }
    };

    // A canvas placed a fraction of a pixel off (a photo whose height the screen does not divide) and clipped to
    // its bounds: a photo, a sticker casting a shadow across its top edge, a masked one across its bottom edge and a
    // text that draws itself, with a new sticker animating over all of it, frame after frame in the window's
    // compositor.
    struct HiddenCanvas {
        ui::testing::ManualMainLoop loop;
        Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> canvas = ui::testing::plainLayer({ 2, 20.0833, 76, 29.25 });
        Ref<Speckled> photo = base::makeRef<Speckled>();
        Ref<Layer> shadowed = solid({ 6, -3, 16, 9 }, gfx::Color(0.9, 0.2, 0.2));
        Ref<Layer> masked = solid({ 52, 24, 14, 10 }, gfx::Color(0.1, 0.7, 0.3, 0.8));
        Ref<CountingLayer> text = base::makeRef<CountingLayer>();
        // Over the whole window wherever the canvas is, so each frame is drawn whole.
        Ref<Layer> sticker = solid({ -20, -60, 116, 150 }, gfx::Color(0.2, 0.3, 0.9, 0.4));
        Compositor compositor;

        explicit HiddenCanvas(double scale)
            : compositor(loop.loop(), root, { 80, 60 }, scale)
        {
            canvas->setMasksToBounds(true);
            canvas->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2));
            photo->setFrame({ 0, 0, 76, 29.25 });
            canvas->addSublayer(photo);
            shadowed->setShadowOpacity(0.6);
            shadowed->setShadowRadius(2);
            shadowed->setShadowOffset({ 1, 1.5 });
            canvas->addSublayer(shadowed);
            masked->setMask(solid({ 2, 1.5, 10, 7 }, gfx::Color::black()));
            canvas->addSublayer(masked);
            text->setFrame({ 8, 10, 14, 9 });
            canvas->addSublayer(text);
            root->addSublayer(canvas);
            compositor.renderFrame();
            canvas->addSublayer(sticker);
        }

        void frame()
        {
            loop.advance(Compositor::kFrameInterval);
            compositor.renderFrame();
        }

        ::testing::AssertionResult matchesPlainRepaint()
        {
            return ui::testing::matchesPlainRepaint(compositor, *root, loop.now());
        }
    };

    TEST(
        LayerRendererBackdropsTest, WhatLiesBelowAnAnimationInACanvasPlacedBetweenPixelsIsKeptAndDrawnAsThePlainRepaint)
    {
        struct Animate {
            const char* name;
            const char* keyPath;
            double from, to;
            // Whether a sublayer of the sticker changes each frame (a picture still loading into it).
            bool changesWithin;
        };
        const Animate animations[] = {
            { "growing", "transform.scale", 1, 1.3, false },
            { "turning", "transform.rotation", 0, 0.4, false },
            { "fading in", "opacity", 0.2, 1, false },
            { "growing as it fills in", "transform.scale", 1, 1.3, true },
        };
        struct Place {
            const char* name;
            std::function<void(HiddenCanvas&)> arrange;
            // Whether what lies below the sticker is drawn afresh each frame rather than kept.
            bool drawnAfresh;
        };
        const Place places[] = {
            { "a fraction of a pixel down", [](HiddenCanvas&) {}, false },
            { "a fraction of a pixel off both ways",
                [](HiddenCanvas& c) {
                    c.canvas->setPosition({ 40.3, 30.1 });
                },
                false },
            { "with its top on a whole point",
                [](HiddenCanvas& c) {
                    c.canvas->setPosition({ 40, 34.625 });
                },
                false },
            { "cut by the window's edge",
                [](HiddenCanvas& c) {
                    c.canvas->setPosition({ 40, 52.3 });
                },
                false },
            { "with rounded corners", [](HiddenCanvas& c) { c.canvas->setCornerRadius(6); }, true },
        };
        for (double scale : { 1.0, 2.0, 3.0 }) {
            for (const auto& place : places) {
                for (const auto& animate : animations) {
                    SCOPED_TRACE(std::string(animate.name) + " over a canvas " + place.name + " at scale "
                        + std::to_string(scale));
                    HiddenCanvas canvas(scale);
                    place.arrange(canvas);
                    // The new place drawn first: a frame that repaints the whole window asks for no picture of
                    // what lies below the sticker where later frames' rectangles do.
                    canvas.frame();
                    canvas.sticker->addAnimation(animation(animate.keyPath, animate.from, animate.to), "arrive");
                    auto made = BackdropCache::drawCount.watch();
                    // Kept from the animation's second frame on.
                    FrameDraws textDraws { *canvas.text };
                    auto inside = solid({ 20, 40, 30, 20 }, gfx::Color::white());
                    canvas.sticker->addSublayer(inside);
                    EXPECT_TRUE(framesMatchPlainRepaint(
                        canvas, 6,
                        [&](int frame) {
                            if (animate.changesWithin)
                                inside->setBackgroundColor(gfx::Color(0.1 * frame, 0.5, 0.2));
                            if (frame == 2)
                                textDraws.count = 0;
                        },
                        &textDraws));
                    EXPECT_EQ(made.count() == 0, place.drawnAfresh);
                    EXPECT_EQ(textDraws.count > 0, place.drawnAfresh);
                }
            }
        }
    }

    TEST(LayerRendererBackdropsTest, PicturesKeptForAnAnimationGoWhenItsLayerLeavesTheWindow)
    {
        struct Case {
            const char* name;
            std::function<void(Layer& root, const Ref<Layer>& animated)> leave;
        };
        const Case cases[] = {
            { "removed", [](Layer&, const Ref<Layer>& animated) { animated->removeFromSuperlayer(); } },
            { "moved under a hidden layer",
                [](Layer& root, const Ref<Layer>& animated) {
                    auto holder = solid({ 0, 0, 80, 60 }, gfx::Color::black());
                    holder->setHidden(true);
                    root.addSublayer(holder);
                    holder->addSublayer(animated);
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::size_t before = KeptPicture::heldBytes();
            {
                // The fade keeps the cover's picture and the screen's below it.
                Fade fade;
                for (int frame = 0; frame < 3; ++frame)
                    fade.frame();
                EXPECT_GT(KeptPicture::heldBytes(), before);
                c.leave(*fade.scene.root, fade.cover);
                fade.frame();
                EXPECT_EQ(KeptPicture::heldBytes(), before);
                EXPECT_TRUE(fade.matchesPlainRepaint());
            }
            {
                Slide slide;
                for (int frame = 0; frame < 3; ++frame)
                    slide.frame();
                EXPECT_GT(KeptPicture::heldBytes(), before);
                c.leave(*slide.scene.root, slide.screen);
                slide.frame();
                EXPECT_EQ(KeptPicture::heldBytes(), before);
                EXPECT_TRUE(slide.matchesPlainRepaint());
            }
        }
    }

    TEST(LayerRendererBackdropsTest, PicturesAnotherThreadKeepsStayThroughTheWindowsFrames)
    {
        // An export draws its own layers on its own thread while the window keeps painting: the window's
        // frames must not take the export's pictures from under it.
        struct Export {
            Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.9, 0.8, 0.1));
            Ref<Layer> cover = solid({ 10, 10, 50, 30 }, gfx::Color::white());

            Export()
            {
                cover->addSublayer(solid({ 20, 10, 12, 12 }, gfx::Color(0.1, 0.6, 0.9)));
                root->addSublayer(cover);
                auto fade = BasicAnimation::create("opacity");
                fade->setFromValue(1.0);
                fade->setToValue(0.0);
                fade->setDuration(1);
                fade->setBeginTime(kAnimationBeginTimeAtZero);
                cover->addAnimation(fade, "fade");
            }
        };
        // One export thread for the whole export, as a real one: it draws, the window paints, it draws again.
        std::promise<std::size_t> drawn;
        std::promise<void> windowPainted;
        std::thread exportThread([&drawn, painted = windowPainted.get_future()] {
            Export exported;
            for (double time : { 0.1, 0.2 })
                ui::testing::renderLayer(*exported.root, { 80, 60 }, 2, time);
            std::size_t kept = KeptPicture::heldBytes();
            drawn.set_value(kept);
            painted.wait();

            EXPECT_EQ(KeptPicture::heldBytes(), kept);
            auto made = FadeCache::drawCount.watch();
            auto image = ui::testing::renderLayer(*exported.root, { 80, 60 }, 2, 0.3);
            EXPECT_EQ(made.count(), 0u);
            EXPECT_TRUE(samePixels(*image, *plainRepaint(*exported.root, { 80, 60 }, 2, 0.3), 1));
        });
        EXPECT_GT(drawn.get_future().get(), 0u);
        {
            Fade fade;
            for (int frame = 0; frame < 4; ++frame)
                fade.frame();
        }
        windowPainted.set_value();
        exportThread.join();
    }

} // namespace
} // namespace ui::testing
