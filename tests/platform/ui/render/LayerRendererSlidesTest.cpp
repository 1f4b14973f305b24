/*
 * Checks that a layer sliding across a window can be drawn from a kept picture, and that frames
 * drawn this way match a plain repaint of the same layers. Scenes run on a hand-driven loop:
 * advance time, render a frame, compare. Tallies watched around those frames tell how many
 * pictures were made whole, how many were mended in part and how many pixels were drawn. Where a
 * test counts the effect of a change, it runs two frames first and starts watching only then, so
 * that the first making of the picture stays out of the count.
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

#include "platform/base/Tally.h"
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
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/SlideCache.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/KeptPictureScenes.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    TEST(LayerRendererSlidesTest, ASlidingOpaqueScreenIsPaintedOnceAndCopiedToEachFramesPlace)
    {
        for (double scale : { 1.0, 2.0, 3.0 }) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            Slide slide(scale);
            // A layer may have no render caches at all, which counts here as keeping no picture.
            auto keepsPicture = [&] {
                auto* caches = slide.screen->renderCaches();
                return caches && caches->slide();
            };
            expectPaintedOnce(slide, 8, SlideCache::drawCount, *slide.badge);
            // Checked while the slide still runs: the later check that the picture is gone would
            // also pass if none had ever been kept.
            EXPECT_TRUE(keepsPicture());
            // Once the slide ends the picture goes, and the screen stands where the slide left it.
            slide.loop.advance(1);
            slide.compositor.renderFrame();
            EXPECT_FALSE(keepsPicture());
            EXPECT_TRUE(slide.matchesPlainRepaint());
        }
    }

    // Two slides run side by side, and the pixels drawn from the kept picture are counted for
    // each. The run with the opaque cover must save at least the area that is surely hidden, and
    // both must still match a plain repaint, so nothing visible may be skipped to get there.
    TEST(LayerRendererSlidesTest, KeptPicturesOfASlideAreDrawnOnlyWhereNothingOpaqueDrawnLaterCoversThem)
    {
        // Each case runs the same slide twice, frame for frame: once with the covering layer opaque, once with it
        // half-transparent, hiding nothing below it.
        struct Case {
            const char* name;
            // The counter of the cache that holds the covered picture: the backdrop's where the
            // sliding screen does the covering, the slide's own where the bar covers the screen.
            base::Tally& drawnPixels;
            // Makes the covering layer opaque or not; returns where it surely covers the kept picture now, in
            // points.
            std::function<std::function<gfx::Rect(double now)>(Slide&, bool opaque)> cover;
        };
        // The screen is 60 by 50 points and its position is its centre, so a position of (40, 30)
        // gives x 10 to 70 and y 5 to 55. The presentation value is used because the animation,
        // not the model position, decides where the screen is drawn at that time.
        auto screenAt = [](Slide& slide, double now) {
            gfx::Point at = slide.screen->presentationAt(now).position;
            return gfx::Rect { at.x - 30, at.y - 25, 60, 50 };
        };
        const Case cases[] = {
            { "the screen below a sliding screen", BackdropCache::drawnPixels,
                [&](Slide& slide, bool opaque) -> std::function<gfx::Rect(double)> {
                    // Removed in both runs, so the two slides differ only in the alpha of the
                    // screen's background.
                    slide.card->removeFromSuperlayer();
                    if (!opaque)
                        slide.screen->setBackgroundColor(gfx::Color(0.97, 0.96, 0.9, 0.5));
                    // The returned function refers to the slide itself, so it may be called only
                    // while that slide lives.
                    return [&slide, screenAt](double now) { return screenAt(slide, now); };
                } },
            { "a sliding screen below a bar", SlideCache::drawnPixels,
                [&](Slide& slide, bool opaque) -> std::function<gfx::Rect(double)> {
                    gfx::Rect bar { 0, 40, 80, 12 };
                    // Added to the root after the screen, so it is drawn later and lies on top. It
                    // spans the window's 80 points, so the screen is hidden wherever it crosses y
                    // 40 to 52.
                    slide.scene.root->addSublayer(solid(bar, gfx::Color(0.2, 0.2, 0.25, opaque ? 1 : 0.5)));
                    // The bar is a local of this function, so it is captured by value; a reference
                    // would dangle as soon as the function returns.
                    return [&slide, screenAt, bar](double now) { return screenAt(slide, now).intersection(bar); };
                } },
        };
        // Shrinking a small rectangle below can leave both sides negative, and their product would
        // look like a real area, so an empty one counts as zero.
        auto area = [](gfx::IntRect rect) { return rect.isEmpty() ? 0.0 : double(rect.width) * rect.height; };
        for (const auto& c : cases) {
            for (double scale : { 1.0, 2.0, 3.0 }) {
                SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
                // Each slide has its own loop, so both must be stepped once per frame to stay at
                // the same moment of the animation.
                Slide opaque(scale), seeThrough(scale);
                auto covered = c.cover(opaque, true);
                // The returned function is dropped: the covered place is the same in both runs and
                // is asked of the opaque one.
                c.cover(seeThrough, false);
                gfx::IntRect window { 0, 0, int(80 * scale), int(60 * scale) };
                int compared = 0;
                for (int frame = 0; frame < 8; ++frame) {
                    SCOPED_TRACE("frame " + std::to_string(frame));
                    // Index 0 is the opaque run and index 1 the see-through one, in the order of
                    // the loop below.
                    std::uint64_t drawn[2];
                    int index = 0;
                    for (Slide* slide : { &opaque, &seeThrough }) {
                        auto pixels = c.drawnPixels.watch();
                        slide->frame();
                        // Read before the comparison with a plain repaint, so that nothing drawn
                        // for the comparison can enter the count.
                        drawn[index++] = pixels.count();
                        EXPECT_TRUE(slide->matchesPlainRepaint());
                    }
                    // A frame that asks for the picture for the first time draws the subtree directly.
                    if (drawn[1] == 0)
                        continue;
                    // Counts the frames that really tested something, since frames without a kept
                    // picture are skipped.
                    ++compared;
                    // The whole pixels it covers, but two around the edges: a sliding layer lands on whole pixels, and
                    // one sliding inside a covering layer may leave its edge row partly clear. Nor two in from the
                    // window's edges, where a slide paints what it brings in from outside under what covers it.
                    gfx::Rect hidden
                        = covered(opaque.loop.now()).applying(gfx::AffineTransform::makeScale(scale, scale));
                    // At scale 1 with the screen centred at (40, 30), the bar hides x 10 to 70 and
                    // y 40 to 52. Left becomes 12 and top 42, the size 56 by 8, so 448 pixels
                    // count as surely hidden. Rounding goes inwards on every side, so a partly
                    // covered pixel is never demanded as a saving.
                    int left = int(std::ceil(hidden.minX())) + 2, top = int(std::ceil(hidden.minY())) + 2;
                    gfx::IntRect pixels { left, top, int(std::floor(hidden.maxX())) - 2 - left,
                        int(std::floor(hidden.maxY())) - 2 - top };
                    gfx::IntRect inside { 2, 2, window.width - 4, window.height - 4 };
                    // With 448 hidden pixels, the opaque run must draw at least 448 fewer than the
                    // see-through one. It may save more, as the hidden area is an underestimate.
                    EXPECT_LE(double(drawn[0]) + area(pixels.intersection(inside)), double(drawn[1]));
                }
                // Without this the test would pass even if no frame ever drew from a kept picture;
                // at least half of the eight must have been compared.
                EXPECT_GE(compared, 4);
            }
        }
    }

    // Each case starts a fresh slide, makes one change in mid-slide and runs three more frames.
    // Every change must show at once, whether the picture is renewed or given up.
    TEST(LayerRendererSlidesTest, ASlidingScreensPictureFollowsEveryChangeOfItsSubtree)
    {
        struct Case {
            const char* name;
            std::function<void(Slide&)> change;
            // Whether the screen can still be drawn from a kept picture afterwards.
            bool kept;
        };
        const Case cases[] = {
            { "sublayer background", [](Slide& s) { s.card->setBackgroundColor(gfx::Color(0.8, 0.1, 0.1)); }, true },
            { "sublayer moved by a fraction",
                [](Slide& s) {
                    s.card->setPosition({ 20.3, 16.6 });
                },
                true },
            { "sublayer added",
                [](Slide& s) {
                    // Lies wholly inside the 60 by 50 screen, at x 4 to 14 and y 40 to 48, so the
                    // picture can still hold all of it.
                    s.screen->addSublayer(solid({ 4, 40, 10, 8 }, gfx::Color::black()));
                },
                true },
            { "sublayer removed", [](Slide& s) { s.card->removeFromSuperlayer(); }, true },
            { "content redisplayed", [](Slide& s) { s.badge->setNeedsDisplay(); }, true },
            { "own background", [](Slide& s) { s.screen->setBackgroundColor(gfx::Color(0.9, 0.9, 0.5)); }, true },
            { "window at another scale",
                [](Slide& s) {
                    // The size in points stays 80 by 60; only the scale changes, so pixels kept at
                    // the old scale no longer fit.
                    s.compositor.setSize({ 80, 60 }, 3);
                },
                true },
            { "resized as it slides",
                [](Slide& s) {
                    // The size differs from frame to frame, so a picture made for one frame would
                    // not fit the next.
                    s.screen->addAnimation(
                        animation("bounds", gfx::Rect { 0, 0, 60, 50 }, gfx::Rect { 0, 0, 70, 56 }), "grow");
                },
                false },
            // Blended over what is below, a picture would round differently from painting it there.
            { "half-transparent background",
                [](Slide& s) { s.screen->setBackgroundColor(gfx::Color(0.97, 0.96, 0.9, 0.5)); }, false },
            { "rounded corners", [](Slide& s) { s.screen->setCornerRadius(8); }, false },
            { "a sublayer reaching past it",
                [](Slide& s) {
                    // Both steps are needed: while the screen clips, a card pushed past its edge
                    // is cut off there and the screen still shows nothing outside its own bounds.
                    s.screen->setMasksToBounds(false);
                    s.card->setPosition({ 8, 16 });
                },
                false },
            { "turned", [](Slide& s) { s.screen->setAffineTransform(gfx::AffineTransform::makeRotation(0.1)); },
                false },
            { "a sublayer starts spinning",
                [](Slide& s) {
                    // Once round, not again.
                    s.badge->addAnimation(spin(0.5, 0), "spin");
                },
                false },
            { "its colour animates too",
                [](Slide& s) {
                    // The background takes a new value on each frame, so a kept picture would be
                    // stale as soon as it was made.
                    s.screen->addAnimation(
                        animation("backgroundColor", gfx::Color::white(), gfx::Color(0.2, 0.2, 0.2)), "tint");
                },
                false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Slide slide;
            slide.frame();
            // The first frame that asks for a picture paints directly, so a second one is run
            // before the change.
            slide.frame();
            c.change(slide);
            auto made = SlideCache::drawCount.watch();
            auto mended = SlideCache::mendCount.watch();
            // Three frames but at most one making: the first frame after the change renews the
            // picture and the other two must reuse it. Making and mending are added up because
            // this test accepts either.
            EXPECT_TRUE(framesMatchPlainRepaint(slide, 3));
            // Made again once for the change (whole, or in the rows it touches), or not at all once it cannot be
            // kept.
            EXPECT_EQ(made.count() + mended.count(), c.kept ? 1u : 0u);
        }
    }

    // A picture that turns, as an animated sticker in a catalogue cell steps through its frames.
    class Turning : public Layer {
    public:
        // Setting this does not mark the layer for redrawing; whoever changes it on a layer
        // already shown also calls setNeedsDisplay.
        int step { 0 };
        void draw(gfx::GraphicsContext& context) override
        {
            // Neighbouring steps always differ, as the red part changes with every step. Step 8,
            // for example, gives red 0.1 and blue 0.6. The alpha of 0.85 lets what lies below show
            // through, so an old picture not cleared before repainting would be seen.
            context.setFillColor(gfx::Color(0.1 * (step % 7), 0.5, 0.9 - 0.1 * (step % 5), 0.85));
            // The left edge cycles through 0.4, 0.7 and 1.0 while the width stays 1.3 short of the
            // bounds, so the ellipse remains inside the layer at every step.
            context.fillEllipseIn({ 0.4 + 0.3 * (step % 3), 0.7, bounds().size.width - 1.3, bounds().size.height - 1 });
        }
    };

    // A tall sheet rising over the window, its cells near the bottom changing as it slides: the rows those touch
    // are painted again, the rest of its picture serves as it was.
    struct Sheet {
        // Members are built in the order they are declared: the compositor takes the loop and the
        // root, so both must stand above it.
        ui::testing::ManualMainLoop loop;
        Ref<Layer> root = solid({ 0, 0, 80, 160 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> sheet = solid({ 0, 0, 76, 100 }, gfx::Color(0.97, 0.96, 0.9));
        // Far above the changes.
        Ref<CountingLayer> header = base::makeRef<CountingLayer>();
        // Its rows run from 60.3 to 80.9 points, which falls between whole pixels at scales 1, 2
        // and 3, so the rows to repaint must be rounded outwards to take in partly covered ones.
        Ref<Layer> cell = solid({ 8.5, 60.3, 30, 20.6 }, gfx::Color(0.8, 0.85, 0.9));
        Ref<Turning> sticker = base::makeRef<Turning>();
        Ref<Layer> card = solid({ 44.25, 58.6, 24, 22 }, gfx::Color(0.3, 0.5, 0.9));
        Ref<Turning> inCard = base::makeRef<Turning>();
        Ref<ShapeLayer> outline = ShapeLayer::create();
        Compositor compositor;

        explicit Sheet(double scale)
            : compositor(loop.loop(), root, { 80, 160 }, scale)
        {
            header->setFrame({ 6.5, 4.25, 30, 14 });
            sheet->addSublayer(header);
            auto banner = solid({ 40, 6, 30, 16 }, gfx::Color(0.9, 0.6, 0.2));
            banner->setCornerRadius(4);
            banner->setShadowOpacity(0.5);
            banner->setShadowRadius(2);
            sheet->addSublayer(banner);
            sticker->setFrame({ 3.3, 2.6, 16, 15 });
            cell->addSublayer(sticker);
            sheet->addSublayer(cell);
            card->setCornerRadius(5);
            card->setShadowOpacity(0.6);
            card->setShadowRadius(2.5);
            inCard->setFrame({ 4, 4, 14, 12 });
            card->addSublayer(inCard);
            sheet->addSublayer(card);
            outline->setFrame({ 10, 44, 50, 12 });
            outline->setPath(gfx::Path::rect({ 2, 2, 46, 8 }));
            outline->setStrokeColor(gfx::Color(0.2, 0.2, 0.2));
            outline->setLineWidth(1.5);
            sheet->addSublayer(outline);
            // Keeps shadows and strokes of the sublayers within the sheet's rectangle. A screen
            // that does not clip and has a sublayer reaching past it is not kept as a picture, as
            // the test above expects.
            sheet->setMasksToBounds(true);
            root->addSublayer(sheet);
            // Renders the sheet at rest once; the slide is added only afterwards.
            compositor.renderFrame();
            // The position is the centre of a sheet 100 points high, so its top edge rises from
            // 60.2 to 2.5. The slight sideways drift from 40.37 to 40 puts the sheet between
            // pixels across as well as down.
            sheet->addAnimation(animation("position", gfx::Point { 40.37, 110.2 }, gfx::Point { 40, 52.5 }), "rise");
        }

        // Steps by 1.37 frame intervals, so frames do not fall on whole multiples of the interval.
        // Time moves before rendering, so the frame shows the new moment.
        void frame()
        {
            loop.advance(Compositor::kFrameInterval * 1.37);
            compositor.renderFrame();
        }

        ::testing::AssertionResult matchesPlainRepaint()
        {
            // The qualified name is required: inside the struct the plain name finds this member,
            // which takes no arguments, and hides the free function.
            return ui::testing::matchesPlainRepaint(compositor, *root, loop.now());
        }
    };

    // A change is made before each of six frames, and every one of them must cost exactly one mend
    // or exactly one whole painting, never a mix. The header's draw count then shows that rows far
    // from the change were left alone.
    TEST(LayerRendererSlidesTest, ASlidingSheetsPictureIsPaintedAgainOnlyInTheRowsAChangeTouches)
    {
        struct Case {
            const char* name;
            // Done before each frame.
            std::function<void(Sheet&, int frame)> change;
            // Whether the picture is mended rather than painted whole again.
            bool mended;
        };
        const Case cases[] = {
            { "a cell's sticker turns",
                [](Sheet& s, int) {
                    ++s.sticker->step;
                    s.sticker->setNeedsDisplay();
                },
                true },
            { "a cell's background changes",
                [](Sheet& s, int frame) { s.cell->setBackgroundColor(gfx::Color(0.8, 0.1 * (frame % 5), 0.9)); },
                true },
            { "a sticker moves by a fraction within its cell",
                [](Sheet& s, int frame) {
                    // The sticker starts centred at 11.3, so frame 0 already moves it, to 11.65.
                    // Each frame needs a real change, as six frames must give six mends.
                    s.sticker->setPosition({ 11.3 + 0.35 * (frame + 1), 10.1 });
                },
                true },
            { "a layer comes and goes in a cell",
                [](Sheet& s, int frame) {
                    // Even frames append the layer and odd ones take the last sublayer away. This
                    // relies on frames running in order from 0; otherwise the last sublayer would
                    // be the sticker.
                    if (frame % 2 == 0)
                        s.cell->addSublayer(solid({ 20.5, 4.25, 6, 5 }, gfx::Color(0.1, 0.1, 0.1)));
                    else
                        s.cell->sublayers().back()->removeFromSuperlayer();
                },
                true },
            { "a cell's sticker is replaced",
                [](Sheet& s, int frame) {
                    // The old sticker is removed before the handle is reassigned, as the handle is
                    // how this code reaches it. At frame 0 the new sticker has the same step and
                    // frame as the old one, yet a mend is still expected: replacing the layer
                    // counts, not whether its pixels differ.
                    s.sticker->removeFromSuperlayer();
                    s.sticker = base::makeRef<Turning>();
                    s.sticker->step = frame;
                    s.sticker->setFrame({ 3.3, 2.6, 16, 15 });
                    s.cell->addSublayer(s.sticker);
                },
                true },
            // Its shadow follows its whole outline.
            { "a picture within a card that casts a shadow turns",
                [](Sheet& s, int) {
                    ++s.inCard->step;
                    s.inCard->setNeedsDisplay();
                },
                true },
            { "a wide mitred stroke changes",
                [](Sheet& s, int frame) {
                    s.outline->setLineJoin(gfx::LineJoin::Miter);
                    s.outline->setMiterLimit(4);
                    s.outline->setLineWidth(3);
                    // The top moves through 2, 2.5 and 3, so each frame differs from the one
                    // before. With a width of 3 the stroke reaches 1.5 points beyond the path, and
                    // those rows must be repainted too.
                    s.outline->setPath(gfx::Path::rect({ 2, 2 + 0.5 * (frame % 3), 46, 6 }));
                },
                true },
            // All of the sheet's rows.
            { "the cell moves within the sheet",
                [](Sheet& s, int frame) {
                    // The cell is a direct sublayer of the sheet, and moving it is expected to
                    // cost a whole painting, unlike the sticker's move inside the cell. It starts
                    // centred at 23.5, so frame 0 already shifts it by 0.3.
                    s.cell->setPosition({ 23.5 + 0.3 * (frame + 1), 70.6 });
                },
                false },
            { "the sheet's own background changes",
                [](Sheet& s, int frame) { s.sheet->setBackgroundColor(gfx::Color(0.9, 0.9, 0.1 * (frame % 5))); },
                false },
        };
        for (double scale : { 1.0, 2.0, 3.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                Sheet s(scale);
                s.frame();
                s.frame();
                auto made = SlideCache::drawCount.watch();
                auto mended = SlideCache::mendCount.watch();
                FrameDraws headerDraws { *s.header };
                EXPECT_TRUE(framesMatchPlainRepaint(
                    s, 6, [&](int frame) { c.change(s, frame); }, &headerDraws));
                if (c.mended) {
                    EXPECT_EQ(made.count(), 0u);
                    EXPECT_EQ(mended.count(), 6u);
                    // The header ends at 18.25 points, well above the changed rows, so mending
                    // must not draw it even once.
                    EXPECT_EQ(headerDraws.count, 0);
                } else {
                    // The picture is made anew for each of the six frames, so here the header's
                    // draws are not checked.
                    EXPECT_EQ(made.count(), 6u);
                    EXPECT_EQ(mended.count(), 0u);
                }
            }
        }
    }

} // namespace
} // namespace ui::testing
