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

namespace ui {
namespace {

    using ui::testing::CountingLayer;
    using ui::testing::pixelBytes;
    using ui::testing::plainRepaint;
    using ui::testing::solid;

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

    double damagedArea(const Compositor& compositor)
    {
        double area = 0;
        for (auto rect : compositor.lastDamage())
            area += double(rect.width) * rect.height;
        return area;
    }

    Ref<BasicAnimation> animation(std::string key, AnimationValue from, AnimationValue to)
    {
        auto animation = BasicAnimation::create(std::move(key));
        animation->setFromValue(std::move(from));
        animation->setToValue(std::move(to));
        animation->setDuration(1);
        return animation;
    }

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

        bool frameMatches()
        {
            return pixelBytes(*compositor.frameBuffer()->makeImage())
                == pixelBytes(*ui::testing::renderLayer(*root, { 120, 90 }, scale, loop.now()));
        }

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
            { "a move by an eighth of a point",
                [](auto&, Layer& bar) {
                    bar.addAnimation(
                        animation("position", gfx::Point { 60, 7.25 }, gfx::Point { 60.125, 7.25 }), "nudge");
                },
                0 },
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
            { "animation across the caster's edge",
                [](auto& loop, Layer& chip) {
                    chip.addAnimation(animation("position", gfx::Point { 250, 90 }, gfx::Point { 270, 90 }), "move");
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
            auto blurs = ShadowCache::blurCount.load();

            testCase.change(loop, *chip);
            compositor.renderFrame();
            ASSERT_FALSE(compositor.lastDamage().empty());
            gfx::IntRect panelPixels { 40, 40, 520, 320 };
            bool outside = std::any_of(compositor.lastDamage().begin(), compositor.lastDamage().end(),
                [&](gfx::IntRect rect) { return rect.unionWith(panelPixels) != panelPixels; });
            if (testCase.outlineStays) {
                EXPECT_LT(damagedArea(compositor), 4000) << "more than the chip's old and new place";
                EXPECT_FALSE(outside);
                EXPECT_EQ(ShadowCache::blurCount.load(), blurs);
            } else {
                // The shadow where the chip sticks out or leaves a corner, not the whole panel.
                EXPECT_LT(damagedArea(compositor), 0.5 * panelPixels.width * panelPixels.height);
                EXPECT_TRUE(outside);
            }
            EXPECT_TRUE(pixelBytes(*compositor.frameBuffer()->makeImage())
                == pixelBytes(*ui::testing::renderLayer(*root, { 300, 200 }, 2, loop.now())));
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
                    // A frame composites the caster in its own order, which may round a level apart.
                    auto drawn = pixelBytes(*compositor.frameBuffer()->makeImage());
                    int apart = 0;
                    for (size_t index = 0; index < drawn.size(); ++index)
                        apart = std::max(apart, std::abs(int(drawn[index]) - int(full[index])));
                    EXPECT_LE(apart, 1);
                    loop.advance(0.19);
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
            EXPECT_TRUE(pixelBytes(*compositor.frameBuffer()->makeImage())
                == pixelBytes(*ui::testing::renderLayer(*root, { 90, 60 }, 2, loop.now())));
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

    // Draws itself white with a dark mark: opaque, though no frame knows it is.
    class WhiteBar : public Layer {
    public:
        void draw(gfx::GraphicsContext& context) override
        {
            context.setFillColor(gfx::Color(1, 1, 1));
            context.fillRect(bounds());
            context.setFillColor(gfx::Color(0.2, 0.2, 0.3));
            context.fillRect({ 40, 4, 10, 6 });
        }
    };

    TEST(FrameDamageTest, EveryFrameOfACoverFadingOverAStillScreenMatchesAFullRepaint)
    {
        // A white cover with a title fades out over a mostly white screen: where both are white, frames after the
        // first leave the pixels as the last frame showed them. Whatever else changes on the way must still show.
        struct Case {
            const char* name;
            // Done before the frame of that number.
            int frame;
            std::function<void(Compositor&, Layer& root, Layer& home, Layer& cover)> change;
            // Whether the frames blend the cover over the picture of the screen below it, and whether most frames
            // from the change on leave the white pixels alone.
            bool blends;
            bool leavesWhiteAlone;
            // Whether the frame after the cover left shows the picture of the screen the frames blended over.
            bool showsPictureBelow { false };
            // The frame before which the cover leaves, if it does.
            int coverLeaves { -1 };
            // Frames drawn at the moment of the one before, the cover's alpha unchanged: they draw only the rows the
            // change reached, blending the cover there.
            int blendsInChangedRows { 0 };
        };
        const Case cases[] = {
            { "nothing else", 0, {}, true, true },
            // Colours a few levels from the cover's blend alike over several frames: those frames leave them.
            { "pale panels under the cover", 0,
                [](Compositor&, Layer&, Layer& home, Layer&) {
                    home.addSublayer(solid({ 46, 6, 30, 14 }, gfx::Color(0.98, 0.97, 1)));
                    home.addSublayer(solid({ 46, 44, 30, 10 }, gfx::Color(1, 0.99, 0.9)));
                },
                true, true },
            { "a fade too slow to change the cover's alpha in every frame", 0,
                [](Compositor&, Layer&, Layer&, Layer& cover) {
                    cover.addAnimation(animation("opacity", 0.99, 0.97), "fade");
                },
                true, true },
            { "a layer under the cover changing mid-fade", 6,
                [](Compositor&, Layer&, Layer& home, Layer&) {
                    home.sublayers().front()->setBackgroundColor(gfx::Color(0.1, 0.5, 0.2));
                    home.setBackgroundColor(gfx::Color(0.9, 0.9, 1));
                },
                true, true },
            { "the window resized mid-fade", 6,
                [](Compositor& compositor, Layer& root, Layer&, Layer&) {
                    root.setBounds({ 0, 0, 100, 70 });
                    compositor.setSize({ 100, 70 }, 2);
                },
                true, false },
            { "the window resized mid-fade with the screen and the cover", 6,
                [](Compositor& compositor, Layer& root, Layer& home, Layer& cover) {
                    root.setBounds({ 0, 0, 100, 70 });
                    home.setFrame({ 0, 0, 100, 70 });
                    cover.setFrame({ 0, 0, 100, 70 });
                    compositor.setSize({ 100, 70 }, 2);
                },
                true, true },
            { "the cover's title changing mid-fade", 6,
                [](Compositor&, Layer&, Layer&, Layer& cover) {
                    cover.sublayers().front()->setBackgroundColor(gfx::Color(0.9, 0.5, 0.1));
                    cover.sublayers().front()->setFrame({ 10, 4, 70, 30 });
                },
                true, true },
            // Below the title, the right of the window is white in both pictures: frames leave it alone until
            // something lands there.
            { "a mark appearing in the cover over white in both mid-fade", 6,
                [](Compositor&, Layer&, Layer&, Layer& cover) {
                    cover.addSublayer(solid({ 72, 42, 10, 6 }, gfx::Color(0.6, 0.1, 0.5)));
                },
                true, true, false, -1, 1 },
            { "a mark appearing under the cover over white in both mid-fade", 6,
                [](Compositor&, Layer&, Layer& home, Layer&) {
                    home.addSublayer(solid({ 72, 42, 10, 6 }, gfx::Color(0.6, 0.1, 0.5)));
                },
                true, true, false, -1, 1 },
            { "a mark appearing above the cover over white in both mid-fade", 6,
                [](Compositor&, Layer& root, Layer&, Layer&) {
                    root.addSublayer(solid({ 72, 42, 10, 6 }, gfx::Color(0.6, 0.1, 0.5)));
                },
                true, false },
            { "the root's colour drawn first, under a clipping layer holding the screen and the cover", 0,
                [](Compositor&, Layer& root, Layer& home, Layer& cover) {
                    // Nothing knows the screen is opaque (it draws itself white, and the layer holding it clips):
                    // the root's red is drawn into the rows before the cover is blended over the screen's picture,
                    // and none of it may be left where both pictures are white.
                    root.setBackgroundColor(gfx::Color(0.9, 0.1, 0.1));
                    home.setBackgroundColor(std::nullopt);
                    auto white = base::makeRef<WhiteBar>();
                    white->setFrame({ 0, 0, 90, 60 });
                    home.insertSublayer(white, 0);
                    auto holder = ui::testing::plainLayer({ 0, 0, 90, 60 });
                    holder->setMasksToBounds(true);
                    for (Layer* layer : { &home, &cover }) {
                        auto held = layer->shared_from_this();
                        layer->removeFromSuperlayer();
                        holder->addSublayer(held);
                    }
                    root.addSublayer(holder);
                },
                true, true },
            { "a translucent badge above the cover", 0,
                [](Compositor&, Layer& root, Layer&, Layer&) {
                    root.addSublayer(solid({ 10, 40, 60, 12 }, gfx::Color(1, 1, 1, 0.5)));
                },
                true, false },
            { "an indicator moving under the cover from mid-fade", 4,
                [](Compositor&, Layer&, Layer& home, Layer&) {
                    auto indicator = solid({ 60, 4, 8, 8 }, gfx::Color(0.2, 0.2, 0.2));
                    indicator->addAnimation(animation("position", gfx::Point { 64, 8 }, gfx::Point { 64, 50 }), "move");
                    home.addSublayer(indicator);
                },
                true, false },
            { "an indicator moving in the cover", 0,
                [](Compositor&, Layer&, Layer&, Layer& cover) {
                    auto indicator = solid({ 60, 4, 8, 8 }, gfx::Color(0.2, 0.2, 0.2));
                    indicator->addAnimation(animation("position", gfx::Point { 64, 8 }, gfx::Point { 64, 50 }), "move");
                    cover.addSublayer(indicator);
                },
                false, false },
            { "the fade starting over mid-fade", 8,
                [](Compositor&, Layer&, Layer&, Layer& cover) {
                    cover.addAnimation(animation("opacity", 1.0, 0.0), "fade");
                },
                true, true },
            { "the cover leaving mid-fade", 10,
                [](Compositor&, Layer&, Layer&, Layer& cover) { cover.removeFromSuperlayer(); }, true, false, true },
            { "the cover leaving after frames blending it at no alpha", 0,
                [](Compositor&, Layer&, Layer&, Layer& cover) {
                    cover.addAnimation(animation("opacity", 0.001, 0.0), "fade");
                },
                true, true, true, 12 },
            { "the cover leaving after a frame that changed nothing", 10,
                [](Compositor& compositor, Layer&, Layer&, Layer& cover) {
                    // The same moment drawn again: nothing to draw, and the picture below is let go.
                    compositor.renderFrame();
                    cover.removeFromSuperlayer();
                },
                true, false },
            { "the cover leaving as a layer under it changes", 10,
                [](Compositor&, Layer&, Layer& home, Layer& cover) {
                    cover.removeFromSuperlayer();
                    home.sublayers().front()->setBackgroundColor(gfx::Color(0.1, 0.5, 0.2));
                },
                true, false },
            { "the cover leaving as a layer under it leaves too", 10,
                [](Compositor&, Layer&, Layer& home, Layer& cover) {
                    cover.removeFromSuperlayer();
                    home.sublayers().front()->removeFromSuperlayer();
                },
                true, false },
            { "the cover leaving with the window resized", 10,
                [](Compositor& compositor, Layer& root, Layer& home, Layer& cover) {
                    cover.removeFromSuperlayer();
                    root.setBounds({ 0, 0, 100, 70 });
                    home.setFrame({ 0, 0, 100, 70 });
                    compositor.setSize({ 100, 70 }, 2);
                },
                true, false },
            { "the screen below turning translucent mid-fade", 6,
                [](Compositor&, Layer& root, Layer& home, Layer&) {
                    // No opaque picture to blend over: the cover's picture is drawn as any other, every row of it.
                    root.setBackgroundColor(std::nullopt);
                    home.setBackgroundColor(gfx::Color(1, 1, 1, 0.5));
                },
                true, false },
            { "a bottom bar not known to be opaque", 0,
                [](Compositor&, Layer& root, Layer& home, Layer&) {
                    // The frames clear the bar's rows before drawing them: none of their white may be left.
                    root.setBackgroundColor(std::nullopt);
                    home.setFrame({ 0, 0, 90, 44 });
                    auto bar = base::makeRef<WhiteBar>();
                    bar->setFrame({ 0, 44, 90, 16 });
                    root.insertSublayer(bar, 1);
                },
                true, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ui::testing::ManualMainLoop loop;
            auto root = solid({ 0, 0, 90, 60 }, gfx::Color(1, 1, 1));
            auto home = solid({ 0, 0, 90, 60 }, gfx::Color(1, 1, 1));
            home->addSublayer(solid({ 8, 30, 30, 12 }, gfx::Color(0.8, 0.2, 0.2)));
            root->addSublayer(home);
            auto cover = solid({ 0, 0, 90, 60 }, gfx::Color(1, 1, 1));
            cover->addSublayer(solid({ 20, 24, 50, 10 }, gfx::Color(0.1, 0.3, 0.9)));
            root->addSublayer(cover);
            Compositor compositor(loop.loop(), root, { 90, 60 }, 2);
            compositor.renderFrame();
            compositor.renderFrame();
            cover->addAnimation(animation("opacity", 1.0, 0.0), "fade");
            auto blends = FadeCache::blendCount.load();
            auto fadesLeft = FrameDamage::fadesLeft.load();
            std::uint64_t steadyFrames = 0;
            std::uint64_t blendsFromChange = 0;
            for (int frame = 0; frame < 16; ++frame) {
                SCOPED_TRACE(frame);
                if (frame == c.frame) {
                    steadyFrames = FrameDamage::steadyFadeFrames.load();
                    blendsFromChange = FadeCache::blendCount.load();
                    if (c.change)
                        c.change(compositor, *root, *home, *cover);
                }
                if (frame == c.coverLeaves)
                    cover->removeFromSuperlayer();
                compositor.renderFrame();
                EXPECT_TRUE(pixelBytes(*compositor.frameBuffer()->makeImage())
                    == pixelBytes(*ui::testing::renderLayer(*root, compositor.size(), 2, loop.now())));
                loop.advance(0.05);
            }
            EXPECT_EQ(FadeCache::blendCount.load() > blends + 8, c.blends);
            if (c.leavesWhiteAlone) {
                EXPECT_GT(FrameDamage::steadyFadeFrames.load(), steadyFrames + 8);
                // Only the frame of the change blends all the rows: the one after it leaves them, even when more
                // than the fade changed in it.
                EXPECT_EQ(FadeCache::blendCount.load() - blendsFromChange,
                    FrameDamage::steadyFadeFrames.load() - steadyFrames + 1 + c.blendsInChangedRows);
            } else
                EXPECT_EQ(FrameDamage::steadyFadeFrames.load(), steadyFrames);
            EXPECT_EQ(FrameDamage::fadesLeft.load(), fadesLeft + (c.showsPictureBelow ? 1 : 0));
        }
    }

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
            LayerRenderer renderer(time);
            renderer.drawsShadowCastersAsPictures = true;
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
                auto blurs = ShadowCache::blurCount.load();
                auto masks = MaskCache::drawCount.load();
                int draws = canvas.painted->draws;
                auto picture = canvas.pictureMadeOnce(scale, loop.now());
                if (c.keptForThePicture) {
                    EXPECT_EQ(ShadowCache::blurCount.load(), blurs);
                    EXPECT_EQ(MaskCache::drawCount.load(), masks);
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
                auto afresh
                    = c.shadowReachesTheBar ? LayerRenderer::blurEveryShadow() : LayerRenderer::SwitchRegistration {};
                Compositor compositor(loop.loop(), root, { 160, 60 }, scale);
                compositor.renderFrame();
                int draws = counted->draws;
                for (int frame = 1; frame <= 4; ++frame) {
                    SCOPED_TRACE(frame);
                    bar->setPosition({ bar->position().x + 3.3, bar->position().y + 1.5 });
                    compositor.renderFrame();
                    EXPECT_TRUE(pixelBytes(*compositor.frameBuffer()->makeImage())
                        == pixelBytes(*ui::testing::renderLayer(*root, { 160, 60 }, scale, loop.now())));
                }
                afresh.reset();
                if (!c.shadowReachesTheBar) {
                    EXPECT_EQ(counted->draws, draws + 4) << "drawn only by the full repaints";
                }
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
                auto masks = MaskCache::drawCount.load();
                compositor.renderFrame();
                masksDrawn += MaskCache::drawCount.load() - masks;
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
} // namespace ui
