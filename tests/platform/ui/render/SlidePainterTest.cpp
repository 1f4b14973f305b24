/*
 * Checks two decisions of the slide painter: whether a layer's animations do nothing but move it,
 * and on which whole pixel a moving layer lands. The first test gives a layer and its sublayer
 * animations, mirrors them in hand-built render nodes and asks for a yes or no. The second passes
 * transforms straight in, with no layers, and compares the translations that come back.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/render/RenderNode.h"
#include "platform/ui/render/SlidePainter.h"

namespace ui::testing {
namespace {

    // Has no from or to value, since these tests turn on which key is animated and not on what it
    // animates to.
    Ref<Animation> basic(const std::string& key)
    {
        auto animation = BasicAnimation::create(key);
        animation->setDuration(1);
        return animation;
    }

    // The node borrows the layer and its model state, so the layer must outlive it. Sublayers and
    // masks are not followed: the caller links their nodes itself.
    RenderNode nodeOf(Layer& layer)
    {
        RenderNode node;
        node.layer = &layer;
        node.state = &layer.model();
        return node;
    }

    TEST(SlidePainterTest, ALayerSlidesWhenItsOnlyAnimationsMoveItAndNothingBelowItAnimates)
    {
        struct Case {
            const char* name;
            std::function<void(Layer& layer, Layer& sublayer)> animate;
            bool masked { false };
            bool slides { false };
        };
        const Case cases[] = {
            { "still", [](Layer&, Layer&) {}, false, false },
            { "moved", [](Layer& layer, Layer&) { layer.addAnimation(basic("position.y"), "a"); }, false, true },
            { "moved by its transform and bounds",
                [](Layer& layer, Layer&) {
                    layer.addAnimation(basic("transform"), "a");
                    layer.addAnimation(KeyframeAnimation::create("bounds"), "b");
                },
                false, true },
            { "moved by a group",
                [](Layer& layer, Layer&) {
                    auto group = AnimationGroup::create();
                    // Both members only move the layer, so the group counts as a move. The later
                    // group swaps one of them for a colour, and that one member is enough to turn
                    // the answer to no.
                    group->setAnimations({ basic("position"), basic("anchorPoint") });
                    group->setDuration(1);
                    layer.addAnimation(group, "a");
                },
                false, true },
            { "moved and faded",
                [](Layer& layer, Layer&) {
                    layer.addAnimation(basic("position"), "a");
                    layer.addAnimation(basic("opacity"), "b");
                },
                false, false },
            { "a group that also recolours",
                [](Layer& layer, Layer&) {
                    auto group = AnimationGroup::create();
                    group->setAnimations({ basic("position"), basic("backgroundColor") });
                    group->setDuration(1);
                    layer.addAnimation(group, "a");
                },
                false, false },
            { "moved over a sublayer that animates",
                [](Layer& layer, Layer& sublayer) {
                    layer.addAnimation(basic("position"), "a");
                    // The layer itself only moves, but what is drawn below it changes on the way,
                    // so it does not count as sliding.
                    sublayer.addAnimation(basic("opacity"), "b");
                },
                false, false },
            { "moved under a mask", [](Layer& layer, Layer&) { layer.addAnimation(basic("position"), "a"); }, true,
                false },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            auto layer = Layer::create();
            auto sublayer = Layer::create();
            layer->addSublayer(sublayer);
            test.animate(*layer, *sublayer);
            RenderNode node = nodeOf(*layer);
            // Adding the sublayer to the layer does not give the node a child, so the node tree is
            // linked by hand to match.
            node.children.push_back(nodeOf(*sublayer));
            // Created outside the condition because the mask's node only points at it, and it has
            // to live until the check below.
            auto mask = Layer::create();
            if (test.masked)
                node.mask = std::make_unique<RenderNode>(nodeOf(*mask));
            // The mask row has the same kind of animation as a plain move, so its expected no
            // comes from the mask alone.
            EXPECT_EQ(SlidePainter::slidesOnly(node, 0.5), test.slides);
        }
    }

    TEST(SlidePainterTest, ALayerAHairEitherSideOfAHalfPixelLandsOnOnePixel)
    {
        // Where a sliding layer lands is worked out by the frame's walk and by the renderer's context, each a hair
        // apart from the other: both must land it on the same whole pixel.
        struct Case {
            const char* name;
            double x, y;
            double landedX, landedY;
        };
        // Far smaller than any real difference in position, yet well above the spacing of doubles
        // near 12.5 (about 2e-15), so adding it does change the value.
        constexpr double kHair = 1e-12;
        // Halves go up, not away from zero: 12.5 lands on 13 and -3.5 on -3. A hair below a half
        // must do the same, where a bare floor(x + 0.5) would take 12.5 - 1e-12 to 12. The last
        // two rows show that the allowance is small: 2.49 still lands on 2.
        const Case cases[] = {
            { "half a pixel in", 12.5, 7.5, 13, 8 },
            { "a hair short of half a pixel", 12.5 - kHair, 7.5 - kHair, 13, 8 },
            { "a hair past half a pixel", 12.5 + kHair, 7.5 + kHair, 13, 8 },
            { "left of the window, a hair short", -3.5 - kHair, -0.5 - kHair, -3, 0 },
            { "left of the window, a hair past", -3.5 + kHair, -0.5 + kHair, -3, 0 },
            { "nearer the pixel before", 40.3, 2.49, 40, 2 },
            { "nearer the pixel after", 40.7, 2.51, 41, 3 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The scale of 3 is there to show that landing changes the translation and leaves the
            // scale alone.
            gfx::AffineTransform toDevice { 3, 0, 0, 3, c.x, c.y };
            gfx::AffineTransform landed = SlidePainter::landed(toDevice);
            EXPECT_EQ(landed.tx, c.landedX);
            EXPECT_EQ(landed.ty, c.landedY);
            EXPECT_EQ(landed.a, 3);
            EXPECT_EQ(landed.d, 3);
        }
        // A turned layer is drawn where it is.
        gfx::AffineTransform turned
            = gfx::AffineTransform::makeRotation(0.3).concatenating(gfx::AffineTransform::makeTranslation(12.5, 7.25));
        // Compared whole and exactly: with a rotation present, even the fractional translation
        // must come back unrounded.
        EXPECT_EQ(SlidePainter::landed(turned), turned);
    }

} // namespace
} // namespace ui::testing
