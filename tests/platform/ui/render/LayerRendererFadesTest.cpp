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
#include "platform/ui/render/FadeCache.h"
#include "platform/ui/render/LayerRenderer.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/KeptPictureScenes.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    TEST(LayerRendererFadesTest, AFadingLayerIsPaintedOnceAndCompositedWithEachFramesOpacity)
    {
        Fade fade;
        // Painted for the fade's first frame only.
        expectPaintedOnce(fade, 8, FadeCache::drawCount, *fade.badge);
    }

    TEST(LayerRendererFadesTest, AFadingLayersPictureCompositesAsTheLayerWouldWhateverItsAlpha)
    {
        // An opaque picture is composited as one without alpha; any other keeps its own.
        struct Case {
            const char* name;
            std::function<void(Fade&)> arrange;
        };
        const Case cases[] = {
            { "opaque all over", [](Fade&) {} },
            { "one colour all over",
                [](Fade& f) {
                    f.logo->removeFromSuperlayer();
                    f.badge->removeFromSuperlayer();
                } },
            { "opaque, detail at an edge",
                [](Fade& f) {
                    f.logo->setPosition({ 70, 5 });
                } },
            { "half-transparent", [](Fade& f) { f.cover->setBackgroundColor(gfx::Color(0.9, 0.4, 0.2, 0.5)); } },
            { "rounded corners", [](Fade& f) { f.cover->setCornerRadius(10); } },
            { "clear with an opaque sublayer", [](Fade& f) { f.cover->setBackgroundColor(std::nullopt); } },
            { "opaque, turned a little",
                [](Fade& f) { f.cover->setAffineTransform(gfx::AffineTransform::makeRotation(0.05)); } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            c.arrange(fade);
            EXPECT_TRUE(framesMatchPlainRepaint(fade, 6));
        }
    }

    TEST(LayerRendererFadesTest, AFadingLayerWithASpinningSublayerIsPaintedOnceAroundIt)
    {
        // A progress cover: it fades in while its ring keeps turning. The ring is drawn afresh each frame, the
        // rest of the cover from its kept picture.
        Fade fade;
        auto ring = base::makeRef<CountingLayer>();
        ring->setFrame({ 34, 24, 12, 12 });
        ring->setBackgroundColor(gfx::Color(0.9, 0.2, 0.1, 0.7));
        ring->setCornerRadius(3);
        fade.cover->addSublayer(ring);
        ring->addAnimation(spin(0.5), "spin");
        auto made = FadeCache::drawCount.watch();
        int badgeDraws = 0;
        for (int frame = 0; frame < 6; ++frame) {
            fade.badge->draws = 0;
            ring->draws = 0;
            fade.frame();
            badgeDraws += fade.badge->draws;
            EXPECT_GT(ring->draws, 0) << "frame " << frame;
            EXPECT_TRUE(fade.matchesPlainRepaint()) << "frame " << frame;
        }
        EXPECT_EQ(made.count(), 1u);
        EXPECT_EQ(badgeDraws, 1);
    }

    TEST(LayerRendererFadesTest, AFadingLayerWithASublayerDrawnAnewEachFrameIsPaintedOnceAroundIt)
    {
        // A live preview in a fading panel: drawn anew each frame, it is drawn afresh, the rest kept.
        class Preview : public Layer {
        public:
            double shade { 0 };
            void draw(gfx::GraphicsContext& context) override
            {
                context.setFillColor(gfx::Color(shade, 0.4, 1 - shade, 0.9));
                context.fillRect({ shade * 8, 2, 6, 6 });
            }
        };
        Fade fade;
        auto preview = base::makeRef<Preview>();
        preview->setFrame({ 6, 30, 16, 10 });
        fade.cover->addSublayer(preview);
        auto made = FadeCache::drawCount.watch();
        FrameDraws badgeDraws { *fade.badge };
        EXPECT_TRUE(framesMatchPlainRepaint(
            fade, 16,
            [&](int frame) {
                if (frame < 10) {
                    preview->shade = frame / 10.0;
                    preview->setNeedsDisplay();
                }
                // A one-off change elsewhere in the panel is drawn into its picture again.
                if (frame == 6)
                    fade.logo->setBackgroundColor(gfx::Color(0.9, 0.3, 0.1));
                if (frame == 10) {
                    // By the tenth frame: made for the first frame, for each of the preview's first two changes (a
                    // change may be a one-off) and for the logo's change.
                    EXPECT_EQ(made.count(), 4u);
                }
            },
            &badgeDraws));
        // Once the preview stops changing it goes back into the picture.
        EXPECT_EQ(made.count(), 5u);
        EXPECT_EQ(badgeDraws.count, 5);
    }

    TEST(LayerRendererFadesTest, AFadingLayersPictureFollowsEveryChangeOfItsSubtree)
    {
        struct Case {
            const char* name;
            std::function<void(Fade&)> change;
            // Whether the fading layer can still be drawn from a kept picture afterwards.
            bool kept;
        };
        const Case cases[] = {
            { "sublayer background", [](Fade& f) { f.logo->setBackgroundColor(gfx::Color(0.8, 0.1, 0.1)); }, true },
            { "sublayer moved by a fraction",
                [](Fade& f) {
                    f.logo->setPosition({ 20.3, 41.6 });
                },
                true },
            { "sublayer added",
                [](Fade& f) {
                    f.cover->addSublayer(solid({ 4, 44, 10, 8 }, gfx::Color::black()));
                },
                true },
            { "sublayer removed", [](Fade& f) { f.logo->removeFromSuperlayer(); }, true },
            { "content redisplayed", [](Fade& f) { f.badge->setNeedsDisplay(); }, true },
            { "own background", [](Fade& f) { f.cover->setBackgroundColor(gfx::Color(0.9, 0.9, 0.5)); }, true },
            { "moved by a fraction",
                [](Fade& f) {
                    f.cover->setPosition({ 35.25, 28.5 });
                },
                true },
            { "clipped to rounded bounds",
                [](Fade& f) {
                    f.cover->setCornerRadius(12);
                    f.cover->setMasksToBounds(true);
                },
                true },
            { "window resized",
                [](Fade& f) {
                    f.compositor.setSize({ 70, 50 }, 3);
                },
                true },
            // Left out of the picture, drawn afresh where it moves.
            { "sublayer starts moving",
                [](Fade& f) {
                    f.logo->addAnimation(animation("position", gfx::Point { 10, 10 }, gfx::Point { 60, 40 }), "move");
                },
                true },
            { "sublayer over most of it starts moving",
                [](Fade& f) {
                    f.logo->setBounds({ 0, 0, 70, 50 });
                    f.logo->addAnimation(animation("position", gfx::Point { 36, 26 }, gfx::Point { 44, 34 }), "move");
                },
                false },
            { "own colour animates too",
                [](Fade& f) {
                    f.cover->addAnimation(
                        animation("backgroundColor", gfx::Color::white(), gfx::Color(0.2, 0.2, 0.2)), "tint");
                },
                false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            fade.frame();
            fade.frame();
            c.change(fade);
            auto made = FadeCache::drawCount.watch();
            EXPECT_TRUE(framesMatchPlainRepaint(fade, 3));
            // Made again once for the change, or not at all once something else animates.
            EXPECT_EQ(made.count(), c.kept ? 1u : 0u);
        }
    }

} // namespace
} // namespace ui::testing
