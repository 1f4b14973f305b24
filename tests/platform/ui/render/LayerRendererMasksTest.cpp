/*
 * Checks that masks and masked layers drawn from kept pictures match, pixel for pixel, a repaint
 * that keeps nothing, and that the kept pictures really are used. The tests build a small tree
 * around an owner cut out by a mask, draw it until its pictures are kept, then change, shift, clip
 * or animate it and compare again. Static counters tell reuse from redrawing, which pixels alone
 * cannot show. Those counters outlive a test, so they are read as differences, through a watch or
 * a baseline. Watched counts are read before the plain repaint, which keeps that repaint out of
 * them.
 */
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
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/MaskCache.h"
#include "platform/ui/render/MaskedLayerCache.h"
#include "platform/ui/render/RenderTarget.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    // A sticker's cut-out: an ellipse over most of its 26-point owner, a fraction of a point off.
    Ref<ShapeLayer> ellipseMask()
    {
        auto mask = ShapeLayer::create();
        // The path fills the mask's own bounds, so the frame alone places it. In an owner on whole
        // points the left edge falls at 4.4 device pixels at scale 2 and 6.6 at scale 3, so partly
        // covered pixels take part in the comparisons.
        mask->setFrame({ 2.2, 3, 22, 20 });
        mask->setPath(gfx::Path::ellipseIn({ 0, 0, 22, 20 }));
        return mask;
    }

    TEST(LayerRendererMasksTest, AKeptMaskFollowsEveryChangeOfWhatItDependsOn)
    {
        struct Case {
            const char* name;
            std::function<void(Layer& owner, ShapeLayer& mask)> change;
        };
        // Positions are centres: the mask starts at 13.2, 13 (2.2 + 22 / 2, 3 + 20 / 2) and the
        // owner at 19, 19. At scale 2 the move to 13.5 is therefore 0.6 of a device pixel, and the
        // move to 12 is 2.4 pixels the other way.
        const Case cases[] = {
            { "path",
                [](Layer&, ShapeLayer& m) {
                    m.setPath(gfx::Path::rect({ 2, 2, 10, 14 }));
                } },
            { "colour", [](Layer&, ShapeLayer& m) { m.setFillColor(gfx::Color(0, 0, 0, 0.4)); } },
            { "mask moved within the same pixels",
                [](Layer&, ShapeLayer& m) {
                    m.setPosition({ 13.5, 13 });
                } },
            { "mask moved",
                [](Layer&, ShapeLayer& m) {
                    m.setPosition({ 12, 13 });
                } },
            { "mask resized",
                [](Layer&, ShapeLayer& m) {
                    m.setBounds({ 0, 0, 30, 20 });
                } },
            { "mask turned",
                [](Layer&, ShapeLayer& m) { m.setAffineTransform(gfx::AffineTransform::makeRotation(0.3)); } },
            { "mask sublayer",
                [](Layer&, ShapeLayer& m) {
                    m.addSublayer(solid({ 14, 0, 6, 6 }, gfx::Color::black()));
                } },
            { "mask background", [](Layer&, ShapeLayer& m) { m.setBackgroundColor(gfx::Color(0, 0, 0, 0.3)); } },
            { "owner moved by a fraction",
                [](Layer& o, ShapeLayer&) {
                    // From 19, 19 this is 1.4 and 1.3 points, or 2.8 and 2.6 device pixels at
                    // scale 2, so the mask's edges meet the pixel grid at another fraction than
                    // before.
                    o.setPosition({ 20.4, 20.3 });
                } },
            { "owner resized",
                [](Layer& o, ShapeLayer&) {
                    o.setBounds({ 0, 0, 16, 30 });
                } },
            { "owner turned",
                [](Layer& o, ShapeLayer&) { o.setAffineTransform(gfx::AffineTransform::makeScale(1.3, 0.8)); } },
            { "owner's content", [](Layer& o, ShapeLayer&) { o.setBackgroundColor(gfx::Color(0.9, 0.1, 0.7)); } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh tree for each case, so that changes do not add up and a failure belongs to
            // the case named in the trace.
            auto root = solid({ 0, 0, 40, 40 }, gfx::Color::white());
            auto owner = solid({ 6, 6, 26, 26 }, gfx::Color(0.1, 0.5, 0.8));
            auto mask = ellipseMask();
            owner->setMask(mask);
            root->addSublayer(owner);
            // Drawn for its effect on the cache; without this pass the count of zero below could
            // not hold.
            ui::testing::renderLayer(*root, { 40, 40 }, 2);
            // Unchanged, the kept mask is drawn.
            auto drawn = MaskCache::drawCount.watch();
            auto again = ui::testing::renderLayer(*root, { 40, 40 }, 2);
            EXPECT_EQ(drawn.count(), 0u);
            EXPECT_TRUE(samePixels(*again, *plainRepaint(*root, { 40, 40 }, 2)));
            c.change(*owner, *mask);
            auto changed = ui::testing::renderLayer(*root, { 40, 40 }, 2);
            EXPECT_TRUE(samePixels(*changed, *plainRepaint(*root, { 40, 40 }, 2)));
            // Drawn at another density, the mask is made again.
            auto denser = ui::testing::renderLayer(*root, { 40, 40 }, 3);
            // The change is still in place here, so this covers the changed mask at a density it
            // has not been drawn at.
            EXPECT_TRUE(samePixels(*denser, *plainRepaint(*root, { 40, 40 }, 3)));
        }
    }

    // Stickers cut out alike (one picture's outline at one size) draw the same coverage wherever they stand: it is
    // kept once for all of them, and each draws as a fresh drawing does, also once one of them changes.
    TEST(LayerRendererMasksTest, OwnersCutOutAlikeKeepOneCoverage)
    {
        auto root = solid({ 0, 0, 160, 40 }, gfx::Color::white());
        std::vector<Ref<ShapeLayer>> masks;
        // The third place is off the pixel grid: 64.25 * 2 is 128.5 device pixels, where the
        // others land on whole ones. It is still expected to share the coverage of the other
        // ellipses.
        const gfx::Point places[] = { { 4, 6 }, { 34, 6 }, { 64.25, 8.5 }, { 94, 6 }, { 124, 6 } };
        for (size_t index = 0; index < std::size(places); ++index) {
            // The colour differs from owner to owner (red 0, 0.1, 0.2 and so on), so sharing has
            // to rest on the mask and not on what it cuts out.
            auto owner = solid({ places[index].x, places[index].y, 26, 26 }, gfx::Color(0.1 * double(index), 0.5, 0.8));
            masks.push_back(ellipseMask());
            owner->setMask(masks.back());
            root->addSublayer(owner);
        }
        // The last is cut out otherwise.
        masks.back()->setPath(gfx::Path::rect({ 2, 2, 10, 14 }));
        // Coverages may already be held when the test starts, so the counts below are relative to
        // this one.
        std::size_t before = SharedCoverages::heldCount();
        auto drawn = ui::testing::renderLayer(*root, { 160, 40 }, 2);
        EXPECT_TRUE(samePixels(*drawn, *plainRepaint(*root, { 160, 40 }, 2)));
        // Five masks but two coverages: one ellipse for the first four owners and one rectangle
        // for the last.
        EXPECT_EQ(SharedCoverages::heldCount(), before + 2);
        // One of the alike changes: its own coverage, the others keep theirs.
        masks[1]->setFillColor(gfx::Color(0, 0, 0, 0.4));
        drawn = ui::testing::renderLayer(*root, { 160, 40 }, 2);
        EXPECT_TRUE(samePixels(*drawn, *plainRepaint(*root, { 160, 40 }, 2)));
        // Three now: the ellipse shared by owners 0, 2 and 3, the paler ellipse of owner 1, and
        // the rectangle.
        EXPECT_EQ(SharedCoverages::heldCount(), before + 3);
        // Both the tree and the vector hold references to the masks, so both must let go before
        // the count can return to where it began.
        root = nullptr;
        masks.clear();
        EXPECT_EQ(SharedCoverages::heldCount(), before);
    }

    TEST(LayerRendererMasksTest, AKeptMaskServesItsOwnerMovedByWholePixelsAndDrawnAtTwoDensitiesInTurn)
    {
        auto root = solid({ 0, 0, 40, 40 }, gfx::Color::white());
        auto holder = ui::testing::plainLayer({ 0, 0, 40, 40 });
        auto owner = solid({ 6.3, 6, 26, 26 }, gfx::Color(0.1, 0.5, 0.8));
        owner->setMask(ellipseMask());
        holder->addSublayer(owner);
        root->addSublayer(holder);
        // Drawn shifted by whole device pixels (as in a strip of a frame), or by a fraction of one; odd shifts move
        // the owner's container, even ones the drawing.
        auto draw = [&](double scale, double shiftX, double shiftY, bool plain) {
            // Shifts are in device pixels and are divided by the scale to get points: 5 at scale 2
            // moves the holder by 2.5 points. The parity test below compares with zero because the
            // remainder of a negative odd number is -1 in C++.
            auto bitmap = gfx::BitmapContext::create({ 40, 40 }, scale).value();
            if (int(std::floor(shiftX)) % 2 != 0)
                holder->setFrame({ shiftX / scale, shiftY / scale, 40, 40 });
            else
                bitmap->context().translate(shiftX / scale, shiftY / scale);
            // The switch lasts as long as this registration, so it has to span the render call and
            // is reset straight after it. An empty registration leaves drawing as it is.
            auto plainly = plain ? LayerRenderer::drawEverythingForTesting() : LayerRenderer::SwitchRegistration {};
            root->renderInContext(bitmap->context(), 0, RenderTarget::Picture);
            plainly.reset();
            // Puts the holder back after an odd shift; otherwise the next drawing, shifted through
            // the context, would start from a displaced holder.
            holder->setFrame({ 0, 0, 40, 40 });
            return bitmap->makeImage();
        };
        struct Drawing {
            double scale, shiftX, shiftY;
        };
        // The scales alternate so that a mask kept for one density has to survive drawing at the
        // other. Shifts of 0.5 and 7.3 take both routes with a fraction: the first translates the
        // context, the second moves the holder.
        const Drawing drawings[] = { { 2, 0, 0 }, { 3, 0, 0 }, { 2, 5, -7 }, { 3, -4, 11 }, { 2, 0.5, 0.25 },
            { 3, 7.3, 0 }, { 3, 9, -3 }, { 2, 0, 0 } };
        // One drawing at each density fills the cache; from here on no mask may be drawn, even for
        // the fractional shifts.
        draw(2, 0, 0, false);
        draw(3, 0, 0, false);
        for (const auto& d : drawings) {
            SCOPED_TRACE("scale " + std::to_string(d.scale) + " shifted by " + std::to_string(d.shiftX) + ","
                + std::to_string(d.shiftY));
            auto made = MaskCache::drawCount.watch();
            auto kept = draw(d.scale, d.shiftX, d.shiftY, false);
            EXPECT_EQ(made.count(), 0u);
            EXPECT_TRUE(samePixels(*kept, *draw(d.scale, d.shiftX, d.shiftY, true)));
        }
    }

    // A masked layer (a sticker cut out by its mask) in a clipping container at a fractional place, drawn as window
    // frames draw it.
    struct MaskedScene {
        Ref<Layer> root = solid({ 0, 0, 40, 40 }, gfx::Color::white());
        Ref<Layer> holder = ui::testing::plainLayer({ 0, 0.25, 40, 38.5 });
        Ref<Layer> owner = solid({ 6, 6, 26, 26 }, gfx::Color(0.1, 0.5, 0.8));
        Ref<ShapeLayer> mask = ellipseMask();
        Ref<Layer> inside = solid({ 3, 14, 18, 9 }, gfx::Color(0.9, 0.3, 0.1, 0.7));
        double time = 0;

        MaskedScene()
        {
            // The clip runs from 0.25 to 38.75 points, and the owner from 6.25 to 32.25, so the
            // container clips without cutting the owner until a test makes it smaller or moves it.
            holder->setMasksToBounds(true);
            owner->setMask(mask);
            inside->setCornerRadius(2.5);
            owner->addSublayer(inside);
            holder->addSublayer(owner);
            root->addSublayer(holder);
        }

        // Drawn shifted by whole device pixels, as into a strip of a frame.
        Ref<gfx::Image> draw(
            double scale, gfx::IntPoint shift = {}, bool plain = false, std::optional<gfx::Rect> clip = std::nullopt)
        {
            // The clip is set before the translation, so it stays in the bitmap's own coordinates
            // and does not move with the shift.
            auto bitmap = gfx::BitmapContext::create({ 40, 40 }, scale).value();
            if (clip)
                bitmap->context().clipToRect(*clip);
            bitmap->context().translate(shift.x / scale, shift.y / scale);
            auto plainly = plain ? LayerRenderer::drawEverythingForTesting() : LayerRenderer::SwitchRegistration {};
            // The scene's time is handed to the renderer, which lets a test step through an
            // animation without waiting for a clock.
            LayerRenderer(time, RenderTarget::WindowFrame).render(*root, bitmap->context());
            plainly.reset();
            return bitmap->makeImage();
        }
    };

    TEST(LayerRendererMasksTest, AKeptMaskedLayerFollowsEveryChangeOfWhatItDependsOn)
    {
        struct Case {
            const char* name;
            std::function<void(MaskedScene&)> change;
        };
        const Case cases[] = {
            { "nothing", [](MaskedScene&) {} },
            { "mask path",
                [](MaskedScene& s) {
                    s.mask->setPath(gfx::Path::rect({ 2, 2, 10, 14 }));
                } },
            { "mask colour", [](MaskedScene& s) { s.mask->setFillColor(gfx::Color(0, 0, 0, 0.4)); } },
            { "mask moved",
                [](MaskedScene& s) {
                    s.mask->setPosition({ 12.5, 13 });
                } },
            { "owner moved by a fraction",
                [](MaskedScene& s) {
                    s.owner->setPosition({ 20.4, 20.3 });
                } },
            { "owner moved by whole pixels",
                [](MaskedScene& s) {
                    // From 19, 19 this is 3 and -2 points, a whole 6 and -4 device pixels at scale
                    // 2.
                    s.owner->setPosition({ 22, 17 });
                } },
            { "owner's background", [](MaskedScene& s) { s.owner->setBackgroundColor(gfx::Color(0.9, 0.1, 0.7)); } },
            { "owner's sublayer", [](MaskedScene& s) { s.inside->setBackgroundColor(gfx::Color(0.2, 0.8, 0.1)); } },
            { "owner fading", [](MaskedScene& s) { s.owner->setOpacity(0.6); } },
            { "owner cut by its container",
                [](MaskedScene& s) {
                    // The container now ends at 21.95 points (0.25 + 21.7), which cuts through the
                    // owner, whose lower edge is at 32.25.
                    s.holder->setFrame({ 0, 0.25, 40, 21.7 });
                } },
        };
        // Taken before any scene exists. Each scene dies at the end of its loop pass, so the same
        // figure must come back after the last case.
        auto held = MaskedLayerCache::keptBytes.load();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            MaskedScene scene;
            // Drawn straight, then kept, then composited from what was kept.
            scene.draw(2);
            scene.draw(2);
            EXPECT_GT(MaskedLayerCache::keptBytes.load(), held);
            auto reused = MaskedLayerCache::reuseCount.watch();
            auto kept = scene.draw(2);
            EXPECT_EQ(reused.count(), 1u);
            EXPECT_TRUE(samePixels(*kept, *scene.draw(2, {}, true)));
            c.change(scene);
            // Three frames, because a changed layer may again be drawn straight, then kept, then
            // composited, and a stale picture could show up at any of these steps.
            for (int frame = 0; frame < 3; ++frame)
                EXPECT_TRUE(samePixels(*scene.draw(2), *scene.draw(2, {}, true))) << "frame " << frame;
        }
        // Gone with their layers.
        EXPECT_EQ(MaskedLayerCache::keptBytes.load(), held);
    }

    TEST(LayerRendererMasksTest, AMaskedLayerAnimatedInPlaceKeepsItsPicturesWhileTheSameAnimationsRun)
    {
        // A layout inside an animation that moved nothing animates layers from their place to the same place.
        struct Case {
            const char* name;
            std::function<Layer&(MaskedScene&)> animated;
            const char* key;
            // Where it starts from; none for where the layer stands.
            std::optional<AnimationValue> from;
            // Over the frames while it runs: layers composited from kept pictures, and masks drawn (when it matters).
            std::size_t reused;
            std::optional<std::size_t> masksDrawn;
        };
        // Of the five frames in the run, three are expected to reuse when nothing really moves:
        // adding the animation costs the first two, one drawn straight and one kept. An animated
        // mask is drawn once more, while a moving owner is not reused at all.
        const Case cases[] = {
            { "the owner in place", [](MaskedScene& s) -> Layer& { return *s.owner; }, "position", std::nullopt, 3, 0 },
            { "its sublayer in place", [](MaskedScene& s) -> Layer& { return *s.inside; }, "opacity", std::nullopt, 3,
                0 },
            { "the mask in place", [](MaskedScene& s) -> Layer& { return *s.mask; }, "position", std::nullopt, 3, 1 },
            { "the owner moving", [](MaskedScene& s) -> Layer& { return *s.owner; }, "position",
                AnimationValue(gfx::Point { 14, 16 }), 0, std::nullopt },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            MaskedScene scene;
            scene.time = 100;
            scene.draw(2);
            scene.draw(2);
            Layer& layer = c.animated(scene);
            auto model = std::string(c.key) == "opacity" ? AnimationValue(double(layer.opacity()))
                                                         : AnimationValue(layer.position());
            // With no starting value the animation runs from the model value to itself, which is
            // what makes it an animation in place.
            auto layout = animation(c.key, c.from.value_or(model), model);
            layout->setBeginTime(100);
            layout->setDuration(10);
            layer.addAnimation(layout, "layout");
            std::size_t reused = 0, masksDrawn = 0;
            for (int frame = 0; frame < 5; ++frame) {
                // The frames fall at 100.5 to 104.5, well inside the animation's span of 100 to
                // 110.
                scene.time = 100.5 + frame;
                auto reuses = MaskedLayerCache::reuseCount.watch();
                auto masks = MaskCache::drawCount.watch();
                auto kept = scene.draw(2);
                reused += reuses.count();
                masksDrawn += masks.count();
                EXPECT_TRUE(samePixels(*kept, *scene.draw(2, {}, true))) << "frame " << frame;
            }
            EXPECT_EQ(reused, c.reused);
            // Asks whether a count was given, not whether it is nonzero: an expected count of 0 is
            // still compared.
            if (c.masksDrawn) {
                EXPECT_EQ(masksDrawn, *c.masksDrawn);
            }
            // Ending, and past it.
            for (double time : { 110.0, 111.0, 112.0 }) {
                // 110 is exactly the end (100 + 10); the later times check that pictures kept
                // during the run do not outlast it wrongly.
                scene.time = time;
                EXPECT_TRUE(samePixels(*scene.draw(2), *scene.draw(2, {}, true))) << "at " << time;
            }
        }
    }

    TEST(LayerRendererMasksTest, AKeptMaskedLayerServesFramesDrawnWholePixelsAwayAndNoExport)
    {
        MaskedScene scene;
        scene.draw(3);
        scene.draw(3);
        struct Drawing {
            gfx::IntPoint shift;
            // Whether the kept pictures serve. Cut by the bitmap's edge, the layer is another drawing: drawn straight
            // the first time, kept the second.
            bool reused;
        };
        // At scale 3 the owner covers rows 18.75 to 96.75 of 120. Shifts of -7 and 11 leave it
        // whole, but -60 puts its top at -41.25, above the bitmap. The plain repaints in between
        // do not count as drawings here: the second cut one is still not a reuse. The last entry
        // moves the same cut sideways, so it is served.
        const Drawing drawings[] = { { { 0, 0 }, true }, { { 5, -7 }, true }, { { -4, 11 }, true },
            { { 0, -60 }, false }, { { 0, -60 }, false }, { { 0, -60 }, true }, { { 2, -60 }, true } };
        for (const auto& d : drawings) {
            SCOPED_TRACE("shifted by " + std::to_string(d.shift.x) + "," + std::to_string(d.shift.y));
            auto reused = MaskedLayerCache::reuseCount.watch();
            auto kept = scene.draw(3, d.shift);
            EXPECT_EQ(reused.count(), d.reused ? 1u : 0u);
            EXPECT_TRUE(samePixels(*kept, *scene.draw(3, d.shift, true)));
        }
        // Exports and snapshots draw everything afresh.
        auto reused = MaskedLayerCache::reuseCount.watch();
        ui::testing::renderLayer(*scene.root, { 40, 40 }, 3);
        EXPECT_EQ(reused.count(), 0u);
    }

    TEST(LayerRendererMasksTest, AStripOfDamageThroughAKeptMaskedLayerLeavesItsWholePicturesKept)
    {
        // Thin strips across the masked layer, each drawn twice (so kept too), between frames showing all of it.
        const gfx::Rect strips[] = { { 0, 12, 40, 1 }, { 0, 12.5, 40, 0.5 }, { 0, 20, 40, 2 } };
        // At scales 1 and 1.5 some strips end between device pixels: the one at 12.5 starts at row
        // 12.5 and at row 18.75.
        for (double scale : { 1.0, 2.0, 3.0, 1.5 }) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            MaskedScene scene;
            scene.draw(scale);
            scene.draw(scale);
            for (const auto& strip : strips) {
                SCOPED_TRACE("strip at " + std::to_string(strip.origin.y));
                for (int time = 0; time < 2; ++time)
                    EXPECT_TRUE(samePixels(*scene.draw(scale, {}, false, strip), *scene.draw(scale, {}, true, strip)));
                auto reused = MaskedLayerCache::reuseCount.watch();
                auto masks = MaskCache::drawCount.watch();
                // A single drawing has to be enough. Had the strips' pictures replaced the whole
                // ones, this frame would be drawn straight and the reuse count would be 0.
                auto whole = scene.draw(scale);
                EXPECT_EQ(reused.count(), 1u);
                EXPECT_EQ(masks.count(), 0u);
                EXPECT_TRUE(samePixels(*whole, *scene.draw(scale, {}, true)));
            }
        }
    }

} // namespace
} // namespace ui::testing
