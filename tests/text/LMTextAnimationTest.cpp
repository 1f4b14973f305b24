/*
 * Applies text effects to a bare layer and inspects the animation group each one builds. Applying
 * an effect moves the layer's anchor point where the effect needs it, builds the group and
 * attaches it, at once or after a short delay. Time comes from a manual main loop, and frames are
 * sampled from the layer's presentation at chosen times, so nothing waits on a real clock.
 * Replaying, copying for export, looping and the random start of one effect are checked on top of
 * that.
 */
#include "text/LMTextAnimation.h"

#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/SpringAnimation.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using T = LM_Text_EFFECT_Type;

// With its anchor in the middle, the layer's frame is { 50, 260, 200, 80 }: the position less half
// of each side.
Ref<ui::Layer> textLayer()
{
    auto layer = ui::Layer::create();
    layer->setBounds({ 0, 0, 200, 80 });
    layer->setPosition({ 150, 300 });
    return layer;
}

TEST(LMTextAnimationTest, RawValuesRoundTripExactly)
{
    // Walks the enumeration by number with _top_bottom as its end, so an effect added after that
    // one needs a new bound here.
    for (int i = 0; i <= static_cast<int>(T::_top_bottom); ++i) {
        auto type = static_cast<T>(i);
        EXPECT_EQ(textEffectTypeFromRawValue(rawValue(type)), type) << rawValue(type);
    }
    EXPECT_EQ(textEffectTypeFromRawValue("Fade In"), T::_opacity);
    // Raw values match whole and by case. "Fade" is a title in the effect list, not a raw value,
    // so it finds nothing.
    EXPECT_EQ(textEffectTypeFromRawValue("Fade"), std::nullopt);
    EXPECT_EQ(textEffectTypeFromRawValue("fade in"), std::nullopt);
    auto items = LMTextEffectItem::effectList();
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(items[1]->title, "Fade");
    EXPECT_EQ(items[12]->title, "180");
    EXPECT_EQ(items[12]->type, T::_drop);
    for (auto& item : items)
        EXPECT_TRUE(item->icon) << item->title;
}

TEST(LMTextAnimationTest, EachKindBuildsItsMembers)
{
    // The key paths are compared in order, so swapping two members of a group fails the test as
    // well.
    struct Case {
        T type;
        std::vector<std::string> keyPaths;
        gfx::Point anchor;
    };
    const Case cases[] = {
        { T::_chain, { "opacity", "transform.rotation" }, { 0, 0 } },
        { T::_chime_bell, { "opacity", "transform" }, { 0.5, 0 } },
        { T::_curtain, { "opacity", "transform.rotation" }, { 0, 0 } },
        { T::_drop, { "opacity", "transform.scale", "transform" }, { 0.5, 0.5 } },
        { T::_hang, { "opacity", "transform" }, { 0.5, 0 } },
        { T::_paper, { "opacity", "transform.translation.x", "transform" }, { 0, 0.5 } },
        { T::_spring, { "opacity", "transform" }, { 0.5, 1 } },
        { T::_twist, { "opacity", "transform.scale", "transform.translation", "transform.rotation" }, { 0.5, 0.5 } },
        { T::_bottom_top, { "opacity", "transform.translation.y" }, { 0.5, 0.5 } },
        { T::_offset, { "opacity", "transform.translation.y" }, { 0.5, 0.5 } },
        { T::_opacity, { "opacity" }, { 0.5, 0.5 } },
        { T::_rotate, { "opacity", "transform.rotation" }, { 0.5, 0.5 } },
        { T::_scale, { "opacity", "transform.scale" }, { 0.5, 0.5 } },
        { T::_slide, { "opacity", "transform.translation.x" }, { 0.5, 0.5 } },
        { T::_top_bottom, { "opacity", "transform.translation.y" }, { 0.5, 0.5 } },
        { T::_none, {}, { 0.5, 0.5 } },
        { T::_typo, {}, { 0.5, 0.5 } },
    };
    ui::testing::ManualMainLoop loop;
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.type)));
        auto layer = textLayer();
        auto frameBefore = layer->frame();
        LMTextAnimation animation(c.type, false, 1.5);
        animation.apply(layer, false, false);
        // Holds for _none and _typo too: on a real layer they attach a group without members.
        ASSERT_TRUE(animation.animation);
        EXPECT_EQ(animation.contentLayer, layer);
        EXPECT_EQ(animation.animation->duration(), 1.5);
        EXPECT_EQ(animation.animation->repeatCount(), 1);
        EXPECT_FALSE(animation.animation->autoreverses());
        EXPECT_FALSE(animation.animation->isRemovedOnCompletion());
        std::vector<std::string> keyPaths;
        for (auto& member : animation.animation->animations())
            keyPaths.push_back(std::dynamic_pointer_cast<ui::BasicAnimation>(member)->keyPath());
        EXPECT_EQ(keyPaths, c.keyPaths);
        EXPECT_TRUE(ui::testing::pointsNear(layer->anchorPoint(), c.anchor));
        // Moving the anchor alone would shift the layer. For an anchor of { 0, 0 } the position
        // has to become { 50, 260 } to keep the frame where it was.
        EXPECT_TRUE(ui::testing::rectsNear(layer->frame(), frameBefore)) << "the layer does not move";
        EXPECT_TRUE(layer->hasAnimations());
    }
}

TEST(LMTextAnimationTest, DelayedAttachAndFrameSampling)
{
    ui::testing::ManualMainLoop loop;
    auto layer = textLayer();
    LMTextAnimation animation(T::_chain, false, 1.0);
    // The second argument asks for the delay. The checks at 0.29 and 0.31 seconds put the
    // attachment between those two times.
    animation.apply(layer, true, false);
    EXPECT_FALSE(layer->hasAnimations());
    loop.advance(0.29);
    EXPECT_FALSE(layer->hasAnimations());
    loop.advance(0.02);
    ASSERT_TRUE(layer->hasAnimations());
    EXPECT_TRUE(layer->animationKeys().empty()) << "attached without a key";
    // Replaying attaches the group under a key, unlike the first attachment, so the layer now
    // lists one.
    animation.replay();
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "TextAnimation" });
    auto& members = animation.animation->animations();
    ASSERT_EQ(members.size(), 2u);
    auto spring = std::dynamic_pointer_cast<ui::SpringAnimation>(members[1]);
    ASSERT_TRUE(spring);
    // The swing starts three quarters of a turn back: -3π/2 is about -4.71 radians, or -270
    // degrees.
    EXPECT_NEAR(std::get<double>(*spring->fromValue()), -3 * M_PI / 2, 1e-12);

    // Rise Up at frame times: the fade eases from 0 to 1 and the text climbs from 2.5 heights below.
    auto rise = textLayer();
    LMTextAnimation riseUp(T::_bottom_top, false, 2.0);
    riseUp.apply(rise, false, false);
    double start = loop.now();
    auto atStart = rise->presentationAt(start);
    EXPECT_NEAR(atStart.opacity, 0, 1e-9);
    auto halfway = rise->presentationAt(start + 1.0);
    // One second is half of the two-second run, where the easing curve passes through its
    // midpoint.
    EXPECT_NEAR(halfway.opacity, 0.5, 1e-6);
    auto late = rise->presentationAt(start + 1.9);
    EXPECT_GT(late.opacity, 0.9);
    // The group stays attached after its end but shows the model values again.
    auto after = rise->presentationAt(start + 3);
    EXPECT_NEAR(after.opacity, 1, 1e-9);

    auto copy = riseUp.copy();
    EXPECT_EQ(copy->type, T::_bottom_top);
    EXPECT_EQ(copy->duration, 2.0);
    // A copy carries the settings but neither the layer nor the group; it gets its own when it is
    // applied.
    EXPECT_FALSE(copy->contentLayer);
    EXPECT_FALSE(copy->animation);
    // The export copy starts at the composition's time zero.
    auto exported = textLayer();
    copy->apply(exported, false, true);
    EXPECT_LT(copy->animation->beginTime(), 1e-50);
    // The begin time has to be above zero and yet so small that it makes no difference to a frame.
    EXPECT_GT(copy->animation->beginTime(), 0);
}

TEST(LMTextAnimationTest, LoopRepeatsAndReversesAndOffsetDrawsAnew)
{
    ui::testing::ManualMainLoop loop;
    LMTextAnimation looping(T::_opacity, true, 1.0);
    looping.apply(textLayer(), false, false);
    // A count this large, close to the greatest a float can hold, amounts to repeating without
    // end.
    EXPECT_GT(looping.animation->repeatCount(), 1e38);
    EXPECT_TRUE(looping.animation->autoreverses());

    // Builds a new effect on a new layer each time and returns where its vertical movement starts;
    // member 0 is the fade, member 1 the movement.
    auto startOffset = [&] {
        LMTextAnimation offset(T::_offset, false, 1.0);
        offset.apply(textLayer(), false, false);
        return std::get<double>(
            *std::dynamic_pointer_cast<ui::BasicAnimation>(offset.animation->animations()[1])->fromValue());
    };
    double a = startOffset();
    double b = startOffset();
    double c = startOffset();
    // The start is drawn at random, so two draws could agree by chance; only three equal ones
    // count as a failure.
    EXPECT_TRUE(a != b || b != c);
    for (double v : { a, b, c }) {
        EXPECT_GE(v, -100);
        EXPECT_LE(v, 100);
    }
    LMTextAnimation nothing(T::_none, false, 1.0);
    // Without a layer no group is built, whereas the same kind applied to a layer gets an empty
    // one.
    nothing.apply(nullptr, false, false);
    EXPECT_FALSE(nothing.animation);
}

} // namespace
