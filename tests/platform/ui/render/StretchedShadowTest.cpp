#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/ShadowCache.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    // A panel sliding up over a screen, casting a shadow wide enough to be blurred on a coarse grid and large enough
    // that frames do not keep it stretched whole: every frame must show what a fresh drawing of the screen shows.
    TEST(StretchedShadowTest, EveryFrameOfAPanelSlidingWithAWideShadowMatchesAFreshDrawing)
    {
        struct Case {
            const char* name;
            double scale;
            double cornerRadius;
            double alpha;
            double shadowRadius;
            // Where the panel starts, and how far it moves each frame, in points.
            gfx::Point from;
            double step;
            // Whether it holds an opaque box, which casts a shadow of its own through a panel that is not opaque.
            bool box;
            // Whether its shadow's stretches along the edges are the same all along, so that kept pieces are small.
            bool straightEdges;
            // Whether the shadow darkens on the way, so that pieces kept for the lighter one no longer serve.
            bool darkens = false;
        };
        const Case cases[] = {
            { "square corners", 1, 0, 1, 12, { 30, 120 }, -8, true, true },
            { "rounded corners", 2, 16, 1, 12, { 30, 120 }, -8, true, true },
            { "at a fractional place", 3, 16, 1, 8, { 30.4, 119.7 }, -8, true, true },
            { "at a fractional density", 1.75, 16, 1, 12, { 30, 120 }, -4, true, true },
            { "a panel that is not opaque", 2, 16, 0.75, 12, { 30, 120 }, -8, false, true },
            { "a panel that is not opaque holding a box", 2, 16, 0.75, 12, { 30, 120 }, -8, true, false },
            { "a round panel", 1, 250, 1, 12, { 30, 20 }, -8, true, false },
            { "a shadow darkening on the way", 2, 16, 1, 12, { 30, 120 }, -8, true, true, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.scale));
            ui::testing::ManualMainLoop loop;
            gfx::Size window { 560, 520 };
            auto root = solid({ { 0, 0 }, window }, gfx::Color(0.95, 0.95, 0.9));
            root->addSublayer(solid({ 60, 40, 200, 80 }, gfx::Color(0.2, 0.5, 0.8)));
            auto panel = solid({ c.from, { 500, 500 } }, gfx::Color(1, 1, 1, c.alpha));
            panel->setCornerRadius(c.cornerRadius);
            panel->setShadowOpacity(0.4);
            panel->setShadowRadius(c.shadowRadius);
            panel->setShadowOffset({ 0, -3 });
            if (c.box)
                panel->addSublayer(solid({ 20, 20, 120, 40 }, gfx::Color(0.9, 0.3, 0.2)));
            root->addSublayer(panel);
            Compositor compositor(loop.loop(), root, window, c.scale);
            auto made = ShadowCache::stretchCount.watch();
            // The first frame draws the panel straight while it blurs the shadow, the frames after it from its kept
            // picture: each lands alike.
            for (int frame = 0; frame <= 5; ++frame) {
                SCOPED_TRACE(frame);
                if (frame > 0)
                    panel->setPosition({ panel->position().x, c.from.y + 250 + frame * c.step });
                if (c.darkens && frame == 3)
                    panel->setShadowOpacity(0.7);
                compositor.renderFrame();
                auto drawn = pixelBytes(*compositor.frameBuffer()->makeImage());
                // Pieces or whole, in the frame or a fresh drawing, the shadow lands on the same pixels.
                EXPECT_TRUE(drawn == pixelBytes(*ui::testing::renderLayer(*root, window, c.scale, loop.now())));
            }
            // Drawn straight once, then from pieces made when it came again at the same place within a pixel; pieces
            // of other shadows would take as much memory as a copy whole, and those are drawn straight.
            EXPECT_EQ(made.count(), (c.straightEdges ? 1u : 0u) + (c.darkens ? 1u : 0u));
        }
    }

} // namespace
} // namespace ui::testing
