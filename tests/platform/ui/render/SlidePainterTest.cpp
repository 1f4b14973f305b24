#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Layer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/render/RenderNode.h"
#include "platform/ui/render/SlidePainter.h"

namespace ui::testing {
namespace {

    Ref<Animation> basic(const std::string& key)
    {
        auto animation = BasicAnimation::create(key);
        animation->setDuration(1);
        return animation;
    }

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
            node.children.push_back(nodeOf(*sublayer));
            auto mask = Layer::create();
            if (test.masked)
                node.mask = std::make_unique<RenderNode>(nodeOf(*mask));
            EXPECT_EQ(SlidePainter::slidesOnly(node, 0.5), test.slides);
        }
    }

} // namespace
} // namespace ui::testing
