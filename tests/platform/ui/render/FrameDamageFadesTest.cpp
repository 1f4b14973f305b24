#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>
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
            auto blends = FadeCache::blendCount.watch();
            auto fadesLeft = FrameDamage::fadesLeft.watch();
            base::Tally::Watch steadyFrames;
            base::Tally::Watch blendsFromChange;
            for (int frame = 0; frame < 16; ++frame) {
                SCOPED_TRACE(frame);
                if (frame == c.frame) {
                    steadyFrames = FrameDamage::steadyFadeFrames.watch();
                    blendsFromChange = FadeCache::blendCount.watch();
                    if (c.change)
                        c.change(compositor, *root, *home, *cover);
                }
                if (frame == c.coverLeaves)
                    cover->removeFromSuperlayer();
                compositor.renderFrame();
                EXPECT_TRUE(frameMatchesFullRepaint(compositor, *root, loop.now()));
                loop.advance(0.05);
            }
            EXPECT_EQ(blends.count() > 8, c.blends);
            if (c.leavesWhiteAlone) {
                EXPECT_GT(steadyFrames.count(), 8u);
                // Only the frame of the change blends all the rows: the one after it leaves them, even when more
                // than the fade changed in it.
                EXPECT_EQ(blendsFromChange.count(), steadyFrames.count() + 1 + c.blendsInChangedRows);
            } else
                EXPECT_EQ(steadyFrames.count(), 0u);
            EXPECT_EQ(fadesLeft.count(), c.showsPictureBelow ? 1u : 0u);
        }
    }

} // namespace
} // namespace ui::testing
