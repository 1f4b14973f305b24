#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapPool.h"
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

    // A small screen with the kinds of layers a frame must repaint correctly: a shadow-casting card with a
    // child (its picture is kept between frames), a masked layer, a clipping container, a layer that draws
    // itself, a shape and a spinner.
    struct Scene {
        ui::testing::ManualMainLoop loop;
        Ref<Layer> root = solid({ 0, 0, 90, 60 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> card = solid({ 10, 10, 24, 16 }, gfx::Color(0.9, 0.2, 0.2));
        Ref<Layer> inner = solid({ 4, 4, 6, 5 }, gfx::Color(0.1, 0.2, 0.9));
        Ref<Layer> masked = solid({ 44, 30, 18, 18 }, gfx::Color(0.1, 0.7, 0.3));
        Ref<Layer> mask = solid({ 3, 3, 11, 11 }, gfx::Color::black());
        Ref<Layer> clipper = solid({ 10, 38, 20, 14 }, gfx::Color(0.5, 0.5, 0.8));
        Ref<Layer> clipped = solid({ 12, 6, 14, 4 }, gfx::Color(1, 0.8, 0));
        Ref<CountingLayer> painted = base::makeRef<CountingLayer>(gfx::Color(0.2, 0.6, 0.3));
        Ref<ShapeLayer> shape = ShapeLayer::create();
        Ref<Layer> spinner = solid({ 70, 6, 8, 3 }, gfx::Color(0.2, 0.2, 0.2));
        Compositor compositor;

        explicit Scene(double scale = 2)
            : compositor(loop.loop(), root, { 90, 60 }, scale)
        {
            card->setCornerRadius(3);
            card->setShadowOpacity(0.6);
            card->setShadowRadius(2.5);
            card->setShadowOffset({ 1.5, 2 });
            card->addSublayer(inner);
            root->addSublayer(card);
            masked->setMask(mask);
            root->addSublayer(masked);
            clipper->setMasksToBounds(true);
            clipper->addSublayer(clipped);
            root->addSublayer(clipper);
            painted->setFrame({ 40, 8, 14, 10 });
            root->addSublayer(painted);
            shape->setFrame({ 62, 20, 20, 12 });
            shape->setPath(gfx::Path::ellipseIn({ 0, 0, 20, 12 }));
            shape->setStrokeColor(gfx::Color(0.3, 0, 0.4));
            shape->setLineWidth(1.5);
            root->addSublayer(shape);
            spinner->setAffineTransform(gfx::AffineTransform::makeRotation(0.4));
            root->addSublayer(spinner);
        }

        // The tree drawn afresh into a new buffer, as a snapshot would be.
        Ref<gfx::Image> fullRepaint()
        {
            return ui::testing::renderLayer(*root, compositor.size(), compositor.scale(), loop.now());
        }
    };

    TEST(FrameDamageTest, ARepaintOfWhatChangedMatchesAFullRepaint)
    {
        struct Case {
            const char* name;
            std::function<void(Scene&)> change;
        };
        const Case cases[] = {
            { "move",
                [](Scene& s) {
                    s.card->setPosition({ 30.5, 21 });
                } },
            { "opacity", [](Scene& s) { s.masked->setOpacity(0.4); } },
            { "transform", [](Scene& s) { s.spinner->setAffineTransform(gfx::AffineTransform::makeRotation(1.1)); } },
            { "sublayer added",
                [](Scene& s) {
                    s.root->addSublayer(solid({ 50, 44, 9, 7 }, gfx::Color(0, 0, 0)));
                } },
            { "sublayer added under a clip",
                [](Scene& s) {
                    s.clipper->addSublayer(solid({ -4, 8, 9, 9 }, gfx::Color(0, 0.5, 0.5)));
                } },
            { "sublayer removed", [](Scene& s) { s.painted->removeFromSuperlayer(); } },
            { "sublayers reordered",
                [](Scene& s) {
                    s.shape->setPosition({ 60, 36 });
                    s.compositor.renderFrame();
                    s.root->insertSublayerAbove(s.masked, *s.shape);
                } },
            { "sublayer moved to another superlayer", [](Scene& s) { s.clipper->addSublayer(s.inner); } },
            { "hidden", [](Scene& s) { s.card->setHidden(true); } },
            { "shown",
                [](Scene& s) {
                    s.spinner->setHidden(true);
                    s.compositor.renderFrame();
                    s.spinner->setBackgroundColor(gfx::Color(0.9, 0.5, 0));
                    s.spinner->setHidden(false);
                } },
            { "shadow offset",
                [](Scene& s) {
                    s.card->setShadowOffset({ -3, 5 });
                } },
            { "shadow radius", [](Scene& s) { s.card->setShadowRadius(6); } },
            { "shadow on another layer", [](Scene& s) { s.painted->setShadowOpacity(0.8); } },
            { "mask moved",
                [](Scene& s) {
                    s.mask->setPosition({ 12, 11 });
                } },
            { "mask removed", [](Scene& s) { s.masked->setMask(nullptr); } },
            { "content redisplayed",
                [](Scene& s) {
                    s.painted->color = gfx::Color(0.8, 0.1, 0.6);
                    s.painted->setNeedsDisplay();
                } },
            { "shape path",
                [](Scene& s) {
                    s.shape->setPath(gfx::Path::rect({ 2, 2, 30, 4 }));
                } },
            { "bounds grow",
                [](Scene& s) {
                    s.masked->setBounds({ 0, 0, 30, 26 });
                } },
            { "border and background",
                [](Scene& s) {
                    s.clipper->setBorderWidth(2);
                    s.spinner->setBackgroundColor(gfx::Color(0.9, 0.5, 0));
                } },
            { "moved out of its clip",
                [](Scene& s) {
                    s.clipped->setPosition({ 30, 20 });
                } },
            { "animation frame",
                [](Scene& s) {
                    s.spinner->addAnimation(animation("position", gfx::Point { 74, 8 }, gfx::Point { 20, 50 }), "move");
                    s.loop.advance(0.35);
                } },
            { "animation across a thick stroke",
                [](Scene& s) {
                    s.shape->setLineWidth(5);
                    s.compositor.renderFrame();
                    s.spinner->addAnimation(
                        animation("position", gfx::Point { 60, 16 }, gfx::Point { 90, 40 }), "move");
                    s.loop.advance(0.5);
                } },
            { "animation under a shadow caster",
                [](Scene& s) {
                    s.inner->addAnimation(animation("position", gfx::Point { 7, 6 }, gfx::Point { 30, 20 }), "move");
                    s.loop.advance(0.5);
                } },
            { "animation ended",
                [](Scene& s) {
                    s.spinner->setOpacity(0.5);
                    s.spinner->addAnimation(animation("opacity", 0.0, 0.2), "fade");
                    s.loop.advance(0.5);
                    s.compositor.renderFrame();
                    s.loop.advance(1);
                } },
            { "change under a kept picture",
                [](Scene& s) {
                    s.inner->setBackgroundColor(gfx::Color(0, 0, 0));
                    s.inner->setPosition({ 20, 12 });
                } },
            { "whole-pixel scroll of a kept picture",
                [](Scene& s) {
                    s.card->setPosition({ 24, 19 });
                } },
            { "root background", [](Scene& s) { s.root->setBackgroundColor(gfx::Color(0.2, 0.2, 0.25)); } },
        };
        // At the device scales in use.
        for (double scale : { 1.0, 2.0, 3.0 }) {
            for (const auto& testCase : cases) {
                SCOPED_TRACE(testCase.name + std::string(" at scale ") + std::to_string(scale));
                Scene scene(scale);
                scene.compositor.renderFrame();
                // A frame with no change in between, so the kept shadow pictures are in use.
                scene.compositor.renderFrame();
                auto before = pixelBytes(*scene.compositor.frameBuffer()->makeImage());
                testCase.change(scene);
                // A shadow blurred afresh draws its layer straight into the frame, a level apart at some edges
                // from the kept picture the next drawing uses: both drawings below use the kept one.
                scene.fullRepaint();
                scene.compositor.renderFrame();
                auto after = pixelBytes(*scene.compositor.frameBuffer()->makeImage());
                EXPECT_TRUE(after != before) << "the change does not show";
                EXPECT_TRUE(after == pixelBytes(*scene.fullRepaint()));
            }
        }
    }

    TEST(FrameDamageTest, OnlyWhatChangedIsRepainted)
    {
        Scene scene;
        scene.compositor.renderFrame();
        double window = 180.0 * 120;
        EXPECT_EQ(damagedArea(scene.compositor), window);

        scene.compositor.renderFrame();
        EXPECT_TRUE(scene.compositor.lastDamage().empty());

        // A turn of the small spinner repaints about its own box, not the window.
        scene.spinner->setAffineTransform(gfx::AffineTransform::makeRotation(1));
        scene.compositor.renderFrame();
        EXPECT_GT(damagedArea(scene.compositor), 0);
        EXPECT_LT(damagedArea(scene.compositor), window / 20);

        // A new size repaints everything.
        scene.compositor.setSize({ 80, 60 }, 2);
        scene.compositor.renderFrame();
        EXPECT_EQ(damagedArea(scene.compositor), 160.0 * 120);
    }

    // A window with a top bar holding a translucent rounded title, over what `below` draws.
    struct BarWindow {
        ui::testing::ManualMainLoop loop;
        double scale;
        Ref<Layer> root = solid({ 0, 0, 120, 90 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> bar;
        Ref<Layer> title = solid({ 40.3, 3.6, 39, 7 }, gfx::Color(1, 1, 1, 0.8));
        Compositor compositor;

        BarWindow(gfx::Rect barFrame, const Ref<Layer>& below, double scale)
            : scale(scale)
            , bar(solid(barFrame, gfx::Color(0.2, 0.2, 0.25)))
            , compositor(loop.loop(), root, { 120, 90 }, scale)
        {
            root->addSublayer(below);
            title->setCornerRadius(2.5);
            bar->addSublayer(title);
            root->addSublayer(bar);
            compositor.renderFrame();
        }

        bool frameMatches() { return frameMatchesFullRepaint(compositor, *root, loop.now()); }

        bool barDamaged() const
        {
            gfx::IntRect barPixels
                = gfx::IntRect::enclosing(bar->frame().applying(gfx::AffineTransform::makeScale(scale, scale)));
            return std::any_of(compositor.lastDamage().begin(), compositor.lastDamage().end(),
                [&](gfx::IntRect rect) { return !rect.intersection(barPixels).isEmpty(); });
        }
    };

    TEST(FrameDamageTest, AnAnimationThatDrawsWhatTheLastFrameDrewRepaintsNothingOfItsLayer)
    {
        // A top bar with animations that leave it where it is (a layout animated to the frame it has, a slide
        // set to start later) over a canvas that scales, as the editor does while a panel goes.
        struct Case {
            const char* name;
            std::function<void(ui::testing::ManualMainLoop&, Layer& bar)> start;
            // From when on the bar's pixels change, in seconds after the animations start.
            double barChangesAfter;
            // Whether the frame the animations end in repaints the bar: one drawn from a slide's or a fade's kept
            // picture is drawn plainly again.
            bool repaintedAtTheEnd { true };
        };
        const double never = 1e9;
        const Case cases[] = {
            { "a colour to the one it has",
                [](auto&, Layer& bar) {
                    bar.addAnimation(
                        animation("backgroundColor", gfx::Color(0.2, 0.2, 0.25), gfx::Color(0.2, 0.2, 0.25)), "colour");
                },
                never, false },
            { "position and bounds to those it has",
                [](auto&, Layer& bar) {
                    bar.addAnimation(
                        animation("position", gfx::Point { 60, 7.25 }, gfx::Point { 60, 7.25 }), "position");
                    bar.addAnimation(
                        animation("bounds", gfx::Rect { 0, 0, 120, 14.5 }, gfx::Rect { 0, 0, 120, 14.5 }), "bounds");
                },
                never },
            { "opacity to the one it has",
                [](auto&, Layer& bar) {
                    bar.setOpacity(0.7);
                    bar.addAnimation(animation("opacity", 0.7, 0.7), "fade");
                },
                never },
            { "opacity to the whole one it has",
                [](auto&, Layer& bar) { bar.addAnimation(animation("opacity", 1.0, 1.0), "fade"); }, never, false },
            { "a slide that starts later",
                [](auto& loop, Layer& bar) {
                    auto slide = animation("position", gfx::Point { 60, 7.25 }, gfx::Point { 60, -7.25 });
                    slide->setBeginTime(loop.now() + 0.45);
                    bar.addAnimation(slide, "slide");
                },
                0.45 },
            { "a cross-fade to a new colour",
                [](auto&, Layer& bar) {
                    auto fade = TransitionAnimation::create();
                    fade->setDuration(1);
                    bar.addAnimation(fade, "fade");
                    bar.setBackgroundColor(gfx::Color(0.5, 0.1, 0.3));
                },
                0 },
            // Drawn on whole pixels while it slides, it lands where it was.
            { "a move by an eighth of a point",
                [](auto&, Layer& bar) {
                    bar.addAnimation(
                        animation("position", gfx::Point { 60, 7.25 }, gfx::Point { 60.125, 7.25 }), "nudge");
                },
                never },
        };
        for (const auto& testCase : cases) {
            for (double scale : { 1.0, 2.0, 3.0, 1.75 }) {
                SCOPED_TRACE(std::string(testCase.name) + " at " + std::to_string(scale));
                auto canvas = solid({ 20.5, 25.25, 79, 50 }, gfx::Color(0.3, 0.5, 0.7));
                canvas->addSublayer(solid({ 20.5, 10.25, 30, 25 }, gfx::Color(0.8, 0.7, 0.2)));
                BarWindow window({ 0, 0, 120, 14.5 }, canvas, scale);
                auto& loop = window.loop;
                // What the model changes set off is drawn once.
                double started = loop.now();
                testCase.start(loop, *window.bar);
                window.compositor.renderFrame();
                EXPECT_TRUE(window.frameMatches());

                canvas->addAnimation(animation("transform", gfx::Transform3D {},
                                         gfx::Transform3D::fromAffine(gfx::AffineTransform::makeScale(0.8, 0.8))),
                    "scale");
                for (int frame = 1; frame <= 8; ++frame) {
                    SCOPED_TRACE(frame);
                    // The clock alone, so the frame drawn here is the first at this time.
                    loop.clock().advance(0.1);
                    window.compositor.renderFrame();
                    EXPECT_EQ(window.barDamaged(), loop.now() - started > testCase.barChangesAfter);
                    EXPECT_FALSE(window.compositor.lastDamage().empty());
                    EXPECT_TRUE(window.frameMatches());
                }
                // The animations end (the bar's on the values it has) in frames the loop draws.
                bool damagedAtTheEnd = false;
                window.compositor.setFrameCallback(
                    [&](gfx::BitmapContext&) { damagedAtTheEnd |= window.barDamaged(); });
                loop.advance(0.7);
                EXPECT_FALSE(window.bar->hasAnimations());
                EXPECT_EQ(damagedAtTheEnd, testCase.repaintedAtTheEnd);
                EXPECT_TRUE(window.frameMatches());
            }
        }
    }

    TEST(FrameDamageTest, ALayerBetweenDevicePixelsIsRepaintedWhereverItsAnimationsChangeHowItLands)
    {
        // A bar placed between device pixels: while only moves may change its place it is drawn on whole pixels,
        // and drawn where it is again once they end or something in it animates, though its values stay the same.
        struct Case {
            const char* name;
            std::function<void(ui::testing::ManualMainLoop&, Layer& bar, Layer& title)> start;
            // Whether frames between the one the animations start in and the one they end in leave the bar alone.
            bool leavesTheBarWhileRunning;
        };
        const gfx::Point place { 60.3, 27.6 };
        const Case cases[] = {
            { "a slide held at its place for a while after it ends",
                [&](auto& loop, Layer& bar, Layer&) {
                    auto slide = animation("position", gfx::Point { 60.3, -10.15 }, place);
                    slide->setFillMode(FillMode::Forwards);
                    slide->setRemovedOnCompletion(false);
                    bar.addAnimation(slide, "slide");
                    loop.loop().postAfter(1.2, [&bar] { bar.removeAnimation("slide"); });
                },
                false },
            { "a move from its place to the same",
                [&](auto&, Layer& bar, Layer&) { bar.addAnimation(animation("position", place, place), "move"); },
                true },
            { "a slide yet to start",
                [&](auto& loop, Layer& bar, Layer&) {
                    auto slide = animation("position", place, gfx::Point { 60.3, 70.9 });
                    slide->setBeginTime(loop.now() + 0.45);
                    slide->setDuration(0.3);
                    bar.addAnimation(slide, "slide");
                },
                false },
            { "its title let go of a finished move, on whole pixels as the bar moves to the same place",
                [&](auto& loop, Layer& bar, Layer& title) {
                    title.setFrame({ 40.7, 3.65, 39, 7 });
                    auto held = animation("position", title.position(), title.position());
                    held->setDuration(0.1);
                    held->setFillMode(FillMode::Forwards);
                    held->setRemovedOnCompletion(false);
                    title.addAnimation(held, "held");
                    bar.addAnimation(animation("position", place, place), "move");
                    loop.loop().postAfter(0.45, [&title] { title.removeAnimation("held"); });
                },
                false },
            { "its title fading for a while as it moves to the same place",
                [&](auto& loop, Layer& bar, Layer& title) {
                    bar.addAnimation(animation("position", place, place), "move");
                    loop.loop().postAfter(0.45, [&title] {
                        auto fade = animation("opacity", 1.0, 0.3);
                        fade->setDuration(0.3);
                        title.addAnimation(fade, "fade");
                    });
                },
                false },
        };
        for (const auto& testCase : cases) {
            for (double scale : { 1.0, 2.0, 3.0 }) {
                SCOPED_TRACE(std::string(testCase.name) + " at " + std::to_string(scale));
                BarWindow window(
                    { 0.3, 20.35, 120, 14.5 }, solid({ 20.5, 45.25, 79, 40 }, gfx::Color(0.3, 0.5, 0.7)), scale);
                std::vector<bool> barDamaged;
                window.compositor.setFrameCallback(
                    [&](gfx::BitmapContext&) { barDamaged.push_back(window.barDamaged()); });
                testCase.start(window.loop, *window.bar, *window.title);
                for (int step = 0; step < 30; ++step) {
                    SCOPED_TRACE(step);
                    window.loop.advance(0.05);
                    window.compositor.renderFrame();
                    EXPECT_TRUE(window.frameMatches());
                }
                EXPECT_FALSE(window.bar->hasAnimations());
                // Moved onto whole pixels by the frame the animations start in, and back by the one they end in.
                ASSERT_GE(barDamaged.size(), 3u);
                EXPECT_TRUE(barDamaged.front());
                if (testCase.leavesTheBarWhileRunning) {
                    size_t repaints = std::count(barDamaged.begin(), barDamaged.end(), true);
                    EXPECT_EQ(repaints, 2u);
                }
            }
        }
    }

    TEST(FrameDamageTest, FramesThatDamageTheSameRectangleOverAClearWindowLeaveNothingBehind)
    {
        // Nothing opaque below: what an earlier frame drew in a rectangle of the same size would show through.
        ui::testing::ManualMainLoop loop;
        auto root = Layer::create();
        root->setFrame({ 0, 0, 90, 60 });
        auto bar = solid({ 30, 20, 24, 6 }, gfx::Color(0.2, 0.4, 0.9, 0.7));
        root->addSublayer(bar);
        Compositor compositor(loop.loop(), root, { 90, 60 }, 2);
        compositor.renderFrame();
        for (int frame = 1; frame <= 4; ++frame) {
            SCOPED_TRACE(frame);
            bar->setPosition({ 42.0 + 3 * frame, 23.0 + 2 * frame });
            compositor.renderFrame();
            ASSERT_FALSE(compositor.lastDamage().empty());
            EXPECT_TRUE(frameMatchesFullRepaint(compositor, *root, loop.now()));
        }
    }

    TEST(FrameDamageTest, FramesOverAnOpaqueLayerMatchAFullRepaintWhereverTheDamageFalls)
    {
        // What was drawn before is left in place only where an opaque layer paints over it again; damage
        // reaching past it must still start from a clear window.
        struct Case {
            const char* name;
            gfx::Rect panel;
            // A translucent bar that moves each frame, else a window-sized cover that fades out.
            bool fades;
            gfx::Rect changing;
        };
        const Case cases[] = {
            { "a bar moving inside the panel", { 0, 0, 90, 60 }, false, { 20, 20, 24, 6 } },
            { "a bar moving across the panel's edge", { 0, 0, 50, 60 }, false, { 30, 20, 24, 6 } },
            { "a cover fading over the whole panel", { 0, 0, 90, 60 }, true, { 0, 0, 90, 60 } },
            { "a cover fading over a panel short of the window", { 0, 0, 60, 45.5 }, true, { 0, 0, 90, 60 } },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            ui::testing::ManualMainLoop loop;
            auto root = Layer::create();
            root->setFrame({ 0, 0, 90, 60 });
            auto panel = solid(testCase.panel, gfx::Color(0.95, 0.9, 0.8));
            panel->addSublayer(solid({ 8, 30, 30, 12 }, gfx::Color(0.8, 0.2, 0.2)));
            root->addSublayer(panel);
            auto changing = solid(testCase.changing, gfx::Color(0.2, 0.4, 0.9, testCase.fades ? 1 : 0.7));
            if (testCase.fades)
                changing->addSublayer(solid({ 30, 20, 20, 20 }, gfx::Color(0.1, 0.6, 0.9)));
            root->addSublayer(changing);
            Compositor compositor(loop.loop(), root, { 90, 60 }, 2);
            compositor.renderFrame();
            if (testCase.fades)
                changing->addAnimation(animation("opacity", 1.0, 0.0), "fade");
            auto before = pixelBytes(*compositor.frameBuffer()->makeImage());
            for (int frame = 1; frame <= 4; ++frame) {
                SCOPED_TRACE(frame);
                // The window's loop draws the fade's frames as time passes.
                if (testCase.fades)
                    loop.advance(0.2);
                else
                    changing->setPosition({ changing->position().x + 3, changing->position().y + 2 });
                compositor.renderFrame();
                auto now = pixelBytes(*compositor.frameBuffer()->makeImage());
                EXPECT_TRUE(now != before) << "the change does not show";
                EXPECT_TRUE(now == pixelBytes(*ui::testing::renderLayer(*root, { 90, 60 }, 2, loop.now())));
                before = std::move(now);
            }
        }
    }

    TEST(FrameDamageTest, AFrameLeavesOutLayersItsDamageDoesNotReachUnlessTheyShapeAShadowThatDoes)
    {
        // A bar moves; a counting layer lies in the same rows of the window, well to the side of it.
        struct Case {
            const char* name;
            // The counting layer's container casts a wide shadow, blurred afresh from the container's group, far
            // enough to reach the bar: the counting layer shapes it there.
            bool shadowReachesTheBar;
        };
        const Case cases[] = { { "beside the damage", false }, { "casting a shadow into the damage", true } };
        for (const auto& c : cases) {
            for (double scale : { 1.0, 2.0, 3.0, 1.75 }) {
                SCOPED_TRACE(c.name + std::string(" at scale ") + std::to_string(scale));
                ui::testing::ManualMainLoop loop;
                auto root = solid({ 0, 0, 160, 60 }, gfx::Color(0.95, 0.95, 0.9));
                auto bar = solid({ 10.5, 24.25, 12, 6 }, gfx::Color(0.2, 0.4, 0.9, 0.7));
                auto holder = ui::testing::plainLayer({ 80, 10.5, 60, 40 });
                auto counted = base::makeRef<CountingLayer>(gfx::Color(0.3, 0.2, 0.7));
                counted->setFrame({ 30.3, 8, 16, 16 });
                holder->addSublayer(counted);
                if (c.shadowReachesTheBar) {
                    holder->setShadowOpacity(0.8);
                    holder->setShadowRadius(6);
                    holder->setShadowOffset({ -70, 0 });
                }
                root->addSublayer(holder);
                root->addSublayer(bar);
                auto afresh = c.shadowReachesTheBar ? LayerRenderer::blurEveryShadowForTesting()
                                                    : LayerRenderer::SwitchRegistration {};
                Compositor compositor(loop.loop(), root, { 160, 60 }, scale);
                compositor.renderFrame();
                int draws = counted->draws;
                for (int frame = 1; frame <= 4; ++frame) {
                    SCOPED_TRACE(frame);
                    bar->setPosition({ bar->position().x + 3.3, bar->position().y + 1.5 });
                    compositor.renderFrame();
                    EXPECT_TRUE(frameMatchesFullRepaint(compositor, *root, loop.now()));
                }
                afresh.reset();
                if (!c.shadowReachesTheBar) {
                    EXPECT_EQ(counted->draws, draws + 4) << "drawn only by the full repaints";
                }
            }
        }
    }

    TEST(FrameDamageTest, ABandAcrossTheWindowIsPaintedInPlaceAndLeavesItsRowsAroundAsTheyWere)
    {
        // A panel rising from the bottom of the window a few points a frame (a tool area opening): its damage spans
        // the window, and is painted straight into the frame rather than into a bitmap copied in. Just above it, in
        // the rows painted around the band for strokes cut at its edge, a small stroked badge that reaches none of
        // the band is left out of that painting: those rows must show it as before. A bar moving off to the side
        // keeps the bitmap for damage short of the window's width.
        struct Case {
            const char* name;
            bool barMoves;
        };
        const Case cases[] = { { "the band alone", false }, { "the band and a bar to the side", true } };
        for (const auto& c : cases) {
            for (double scale : { 1.0, 2.0, 3.0 }) {
                SCOPED_TRACE(c.name + std::string(" at scale ") + std::to_string(scale));
                ui::testing::ManualMainLoop loop;
                auto root = solid({ 0, 0, 160, 240 }, gfx::Color(0.94, 0.94, 0.96));
                auto badge = ShapeLayer::create();
                badge->setFrame({ 70, 144, 20, 6 });
                badge->setPath(gfx::Path::ellipseIn({ 1, 1, 18, 4 }));
                badge->setFillColor(gfx::Color(0.9, 0.6, 0.1));
                badge->setStrokeColor(gfx::Color(0.3, 0, 0.4));
                badge->setLineWidth(1.5);
                auto bar = solid({ 8, 20, 30, 8 }, gfx::Color(0.2, 0.4, 0.9, 0.7));
                bar->setCornerRadius(3);
                auto panel = solid({ 0, 200, 160, 40 }, gfx::Color::white());
                auto knob = solid({ 12, 8, 40, 20 }, gfx::Color(0.2, 0.7, 0.4));
                knob->setCornerRadius(10);
                knob->setShadowOpacity(0.5);
                knob->setShadowRadius(2);
                knob->setShadowOffset({ 0, 1 });
                panel->addSublayer(knob);
                auto painted = base::makeRef<CountingLayer>(gfx::Color(0.8, 0.2, 0.3));
                painted->setFrame({ 70, 6, 60, 24 });
                panel->addSublayer(painted);
                root->addSublayer(badge);
                root->addSublayer(bar);
                root->addSublayer(panel);
                Compositor compositor(loop.loop(), root, { 160, 240 }, scale);
                compositor.renderFrame();
                // Made by the frames alone, not by the full repaints they are compared with.
                std::uint64_t framesBitmaps = 0;
                for (int frame = 1; frame <= 6; ++frame) {
                    SCOPED_TRACE(frame);
                    // The last frames reach within a few points of the badge.
                    double top = 200 - 8 * frame;
                    panel->setFrame({ 0, top, 160, 240 - top });
                    if (c.barMoves)
                        bar->setPosition({ bar->position().x + 2.5, bar->position().y + 1.5 });
                    auto reused = gfx::BitmapPool::reuseCount.watch();
                    auto fresh = gfx::BitmapPool::freshCount.watch();
                    compositor.renderFrame();
                    framesBitmaps += reused.count() + fresh.count();
                    EXPECT_TRUE(frameMatchesFullRepaint(compositor, *root, loop.now()));
                }
                if (!c.barMoves) {
                    EXPECT_EQ(framesBitmaps, 0u) << "bitmaps made for the band";
                }
            }
        }
    }

    TEST(FrameDamageTest, ASlidingScreenMovesTheLastFramesPixelsAndRepaintsWhatChanged)
    {
        // The editor sliding up for a panel: a clear layer spanning the screen between its bars carries a small
        // canvas with a shadow and a label in a clear box of its own. A slide on whole pixels moves the last frame's
        // pixels and repaints what it uncovers and what changed within; one that recolours as it goes is repainted
        // over all it spans.
        struct Case {
            const char* name;
            std::function<void(ui::testing::ManualMainLoop&, Layer& editor, Layer& canvas)> start;
            bool narrow;
        };
        gfx::Transform3D up;
        up.m42 = -41.3;
        auto slide
            = [up](Layer& editor) { editor.addAnimation(animation("transform", gfx::Transform3D {}, up), "up"); };
        auto tint = [](gfx::Color from, gfx::Color to) { return animation("backgroundColor", from, to); };
        const gfx::Color clear(0, 0, 0, 0), grey(0.1, 0.1, 0.1, 0.5);
        const Case cases[] = {
            { "a slide", [&](auto&, Layer& editor, Layer&) { slide(editor); }, true },
            { "a slide by less than a pixel a frame",
                [](auto&, Layer& editor, Layer&) {
                    editor.addAnimation(animation("position", gfx::Point { 60, 115 }, gfx::Point { 60, 114 }), "up");
                },
                true },
            { "a slide while the canvas changes",
                [&](auto& loop, Layer& editor, Layer& canvas) {
                    slide(editor);
                    loop.advance(0.1);
                    canvas.setBackgroundColor(gfx::Color(0.7, 0.3, 0.2));
                    canvas.setPosition({ 64, 97 });
                },
                true },
            { "a slide while a sublayer leaves",
                [&](auto& loop, Layer& editor, Layer&) {
                    slide(editor);
                    loop.advance(0.1);
                    editor.sublayers().back()->removeFromSuperlayer();
                },
                true },
            { "an opaque screen sliding over a picture",
                [&](auto&, Layer& editor, Layer&) {
                    editor.superlayer()->insertSublayer(base::makeRef<CountingLayer>(), 0);
                    editor.superlayer()->sublayers().front()->setFrame({ 0, 0, 120, 300 });
                    editor.setBackgroundColor(gfx::Color(0.2, 0.25, 0.3));
                    slide(editor);
                },
                true },
            { "a slide with a background coming in",
                [&](auto&, Layer& editor, Layer&) {
                    slide(editor);
                    editor.addAnimation(tint(clear, grey), "tint");
                },
                false },
            { "a slide with a background going out",
                [&](auto& loop, Layer& editor, Layer&) {
                    editor.setBackgroundColor(grey);
                    loop.advance(0.01);
                    slide(editor);
                    editor.setBackgroundColor(std::nullopt);
                    editor.addAnimation(tint(grey, clear), "tint");
                },
                false },
        };
        for (double scale : { 1.0, 2.0, 3.0 }) {
            for (const auto& testCase : cases) {
                SCOPED_TRACE(testCase.name + std::string(" at scale ") + std::to_string(scale));
                ui::testing::ManualMainLoop loop;
                auto root = solid({ 0, 0, 120, 400 }, gfx::Color(0.95, 0.95, 0.9));
                auto editor = Layer::create();
                editor->setFrame({ 0, 20, 120, 190 });
                auto canvas = solid({ 10, 50, 100, 100 }, gfx::Color(0.3, 0.5, 0.7));
                canvas->setShadowOpacity(0.5);
                canvas->setShadowRadius(4);
                canvas->addSublayer(solid({ 20, 30, 40, 25 }, gfx::Color(0.9, 0.2, 0.3, 0.8)));
                editor->addSublayer(canvas);
                auto box = Layer::create();
                box->setFrame({ 30, 160, 60, 20 });
                auto label = base::makeRef<CountingLayer>(gfx::Color(0.2, 0.2, 0.2));
                label->setFrame({ 0, 0, 60, 12 });
                box->addSublayer(label);
                editor->addSublayer(box);
                root->addSublayer(editor);
                Compositor compositor(loop.loop(), root, { 120, 400 }, scale);
                compositor.renderFrame();
                compositor.renderFrame();
                double editorArea = 120 * 190 * scale * scale;

                testCase.start(loop, *editor, *canvas);
                for (int frame = 0; frame < 6; ++frame) {
                    SCOPED_TRACE(frame);
                    loop.advance(0.07);
                    compositor.renderFrame();
                    // A shadow fading with its caster's picture may round a level apart from a fresh drawing; a
                    // pixel left stale would be far more.
                    EXPECT_TRUE(samePixels(*compositor.frameBuffer()->makeImage(),
                        *renderLayer(*root, compositor.size(), compositor.scale(), loop.now()), 1));
                    if (frame > 0) {
                        EXPECT_EQ(damagedArea(compositor) < 0.8 * editorArea, testCase.narrow);
                    }
                }
            }
        }
    }

} // namespace
} // namespace ui::testing
