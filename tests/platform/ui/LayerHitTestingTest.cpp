#include <gtest/gtest.h>

#include "platform/ui/Layer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui {
namespace {

    Ref<Layer> layerWithFrame(gfx::Rect frame, std::string name)
    {
        auto layer = Layer::create();
        layer->setFrame(frame);
        layer->setName(std::move(name));
        return layer;
    }

    // root (0,0 200x200) > a (10,10 100x100) > a1 (20,20 40x40); root > b (50,50 100x100), in front of a.
    struct Tree {
        Ref<Layer> root = layerWithFrame({ 0, 0, 200, 200 }, "root");
        Ref<Layer> a = layerWithFrame({ 10, 10, 100, 100 }, "a");
        Ref<Layer> a1 = layerWithFrame({ 20, 20, 40, 40 }, "a1");
        Ref<Layer> b = layerWithFrame({ 50, 50, 100, 100 }, "b");
        Tree()
        {
            root->addSublayer(a);
            a->addSublayer(a1);
            root->addSublayer(b);
        }
    };

    std::string hitName(Layer& root, gfx::Point point)
    {
        auto* hit = root.hitTest(point);
        return hit ? hit->name() : "none";
    }

    TEST(LayerHitTestingTest, DeepestLayerFrontToBackSkippingHiddenOnes)
    {
        ui::testing::ManualMainLoop loop;
        Tree tree;
        struct Case {
            const char* name;
            gfx::Point point;
            std::string expected;
        };
        const Case cases[] = {
            { "deepest", { 35, 35 }, "a1" },
            { "parent only", { 15, 15 }, "a" },
            // b is in front of a where they overlap.
            { "front sibling wins", { 60, 60 }, "b" },
            { "root only", { 190, 10 }, "root" },
            { "outside", { 250, 10 }, "none" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(hitName(*tree.root, c.point), c.expected);
        }
        tree.b->setHidden(true);
        EXPECT_EQ(hitName(*tree.root, { 80, 80 }), "a");
        // A sublayer outside its parent's bounds is still hit, unless the parent masks to them.
        tree.a1->setFrame({ 95, 95, 30, 30 });
        EXPECT_EQ(hitName(*tree.root, { 120, 120 }), "a1");
        tree.a->setMasksToBounds(true);
        EXPECT_EQ(hitName(*tree.root, { 120, 120 }), "root");
    }

    TEST(LayerHitTestingTest, TransformsAndAnimationsAreThoseDrawn)
    {
        ui::testing::ManualMainLoop loop;
        Tree tree;
        tree.b->setHidden(true);
        // a scaled by 2 about its centre (60, 60) covers -40..160.
        tree.a->setAffineTransform(gfx::AffineTransform::makeScale(2, 2));
        EXPECT_EQ(hitName(*tree.root, { 150, 150 }), "a");
        // a1 (20..60 inside a) is drawn at 10 + (20 - 50) * 2 + 50... i.e. 0..80 in root space.
        EXPECT_EQ(hitName(*tree.root, { 5, 5 }), "a1");
        tree.a->setAffineTransform(gfx::AffineTransform::identity());

        // An animation moving a away: the drawn place counts, not the model's.
        auto move = BasicAnimation::create("position");
        move->setFromValue(gfx::Point { 160, 160 });
        move->setToValue(gfx::Point { 160, 160 });
        move->setDuration(1);
        tree.a->addAnimation(move, "move");
        EXPECT_EQ(hitName(*tree.root, { 15, 15 }), "root");
        EXPECT_EQ(hitName(*tree.root, { 190, 190 }), "a");
        loop.advance(2);
        EXPECT_EQ(hitName(*tree.root, { 15, 15 }), "a");
    }

} // namespace
} // namespace ui
