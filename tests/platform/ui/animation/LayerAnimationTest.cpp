/*
 * Checks how animations change what a layer shows over time without changing its model values.
 * Tests either advance a hand-driven main loop, which also delivers stop callbacks and removes
 * ended animations, or ask for the presentation at a chosen time, which needs no loop. Basic,
 * keyframe, spring and grouped animations are compared with values worked out from their timing.
 * Two tests follow which layer trees count as animating as layers and masks move between them.
 * Outside its active time an animation without a fill mode leaves the model value showing.
 */
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/animation/SpringAnimation.h"
#include "platform/ui/animation/TransformDecomposition.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui {
namespace {

    constexpr double kAnimationPi = std::numbers::pi;

    // Leaves the begin time, timing function and fill mode at their defaults, so progress is
    // linear and the caller can change the rest before adding the animation. Going from 1 to 0.2
    // over a second, for example, shows 0.6 at the half.
    Ref<BasicAnimation> opacityAnimation(double from, double to, double duration)
    {
        auto animation = BasicAnimation::create("opacity");
        animation->setFromValue(from);
        animation->setToValue(to);
        animation->setDuration(duration);
        return animation;
    }

    TEST(LayerAnimationTest, AnimationsMoveOnlyThePresentation)
    {
        ui::testing::ManualMainLoop loop;
        auto layer = Layer::create();
        layer->setOpacity(0.2);
        layer->addAnimation(opacityAnimation(1, 0.2, 1), "fade");

        // The model value is the one set before, though the layer shows 1 from the start of the
        // animation.
        EXPECT_EQ(layer->opacity(), 0.2);
        EXPECT_DOUBLE_EQ(layer->presentation().opacity, 1);
        loop.advance(0.5);
        EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0.6);
        EXPECT_EQ(layer->opacity(), 0.2);
        loop.advance(0.5);
        EXPECT_FALSE(layer->hasAnimations());
        // The animation is gone and the model value shows. It equals the animation's end value, so
        // there is no jump at the end.
        EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0.2);
    }

    TEST(LayerAnimationTest, TimingOptionsShapeTheProgress)
    {
        // One row per timing option. With three repeats, 12.25 is 2.25 seconds in and so a quarter
        // into the last pass. With reversing, 11.25 is a quarter into the way back, giving 1 -
        // 0.25 = 0.75. A duration of 0 stands for a default of 0.25 seconds, so 0.125 seconds is
        // halfway.
        struct Case {
            const char* name;
            std::function<void(Animation&)> configure;
            double time;
            std::optional<double> expectedOpacity; // none: the model value (0.5) shows
        };
        // Every animation runs opacity 0 -> 1 over one second from begin time 10 (unless changed).
        const Case cases[] = {
            { "midway", [](Animation&) {}, 10.25, 0.25 },
            { "before the start", [](Animation&) {}, 9.5, std::nullopt },
            { "before the start with backwards fill", [](Animation& a) { a.setFillMode(FillMode::Backwards); }, 9.5,
                0.0 },
            { "after the end", [](Animation&) {}, 11.5, std::nullopt },
            { "after the end with forwards fill", [](Animation& a) { a.setFillMode(FillMode::Forwards); }, 11.5, 1.0 },
            { "second pass of a repeat", [](Animation& a) { a.setRepeatCount(3); }, 12.25, 0.25 },
            { "after the repeats", [](Animation& a) { a.setRepeatCount(3); }, 13.5, std::nullopt },
            { "reversing", [](Animation& a) { a.setAutoreverses(true); }, 11.25, 0.75 },
            { "half a pass then held",
                [](Animation& a) {
                    // One and a half passes end at 11.5, halfway through the second pass, and the
                    // fill mode holds that halfway value afterwards.
                    a.setRepeatCount(1.5);
                    a.setFillMode(FillMode::Both);
                },
                12, 0.5 },
            { "endless", [](Animation& a) { a.setRepeatCount(std::numeric_limits<double>::infinity()); }, 1010.75,
                0.75 },
            { "largest float repeats for ever", [](Animation& a) { a.setRepeatCount(3.4028235e38); }, 1010.75, 0.75 },
            { "eased", [](Animation& a) { a.setTimingFunction(TimingFunction::easeIn()); }, 10.5, 0.3153 },
            { "double speed", [](Animation& a) { a.setSpeed(2); }, 10.25, 0.5 },
            { "default duration", [](Animation& a) { a.setDuration(0); }, 10.125, 0.5 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto layer = Layer::create();
            layer->setOpacity(0.5);
            auto animation = opacityAnimation(0, 1, 1);
            // The common begin time is set before the case's own options, and the animation is
            // added last, when it is fully configured.
            animation->setBeginTime(10);
            c.configure(*animation);
            layer->addAnimation(animation, "a");
            // Evaluates the layer at a given time directly, so times before the start or a
            // thousand seconds later need no running clock.
            double opacity = layer->presentationAt(c.time).opacity;
            // A row without an expected opacity compares with the model value. The tolerance
            // allows for the eased value being written to four digits.
            EXPECT_NEAR(opacity, c.expectedOpacity.value_or(0.5), 1e-3);
        }
    }

    TEST(LayerAnimationTest, StopCallbacksComeAtTheEndOrWhenReplaced)
    {
        ui::testing::ManualMainLoop loop;
        auto layer = Layer::create();
        std::vector<std::pair<std::string, bool>> stops;
        // The name is captured by value because the parameter is gone once this function returns,
        // while the list is shared by reference. The flag tells whether the animation ran to its
        // end.
        auto record = [&](std::string name) {
            return [&stops, name](bool finished) { stops.push_back({ name, finished }); };
        };

        auto first = opacityAnimation(0, 1, 0.3);
        first->setOnStop(record("first"));
        layer->addAnimation(first, "fade");
        // A millisecond short of the end, so the callback must not have come yet; the next advance
        // reaches exactly 0.3 seconds.
        loop.advance(0.299);
        EXPECT_TRUE(stops.empty());
        loop.advance(0.001);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0], std::pair(std::string("first"), true));

        auto second = opacityAnimation(0, 1, 1);
        second->setOnStop(record("second"));
        layer->addAnimation(second, "fade");
        auto third = opacityAnimation(1, 0, 1);
        third->setOnStop(record("third"));
        // Uses the same key as the second animation and therefore replaces it, which counts as
        // stopping unfinished.
        layer->addAnimation(third, "fade");
        // The replaced animation hears about it on the next turn, not inside addAnimation.
        EXPECT_EQ(stops.size(), 1u);
        loop.runUntilIdle();
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[1], std::pair(std::string("second"), false));
        // Taking an animation away by its key is reported like a replacement: on a later turn,
        // with the flag false.
        layer->removeAnimation("fade");
        loop.runUntilIdle();
        ASSERT_EQ(stops.size(), 3u);
        EXPECT_EQ(stops[2], std::pair(std::string("third"), false));
        // Goes past the time at which the second and third would have ended, to show that an
        // animation already reported as stopped is not reported again.
        loop.advance(2);
        EXPECT_EQ(stops.size(), 3u);
    }

    TEST(LayerAnimationTest, AnimationsStayWhenNotRemovedOnCompletionButShowModelValuesWithoutFill)
    {
        ui::testing::ManualMainLoop loop;
        auto layer = Layer::create();
        layer->setOpacity(0.4);
        auto animation = opacityAnimation(0, 1, 1);
        // Separates ending from removal: the stop callback still reports a finished run, but the
        // animation stays on the layer under its key.
        animation->setRemovedOnCompletion(false);
        bool finished = false;
        animation->setOnStop([&](bool done) { finished = done; });
        layer->addAnimation(animation, "kept");
        loop.advance(2);
        EXPECT_TRUE(finished);
        EXPECT_NE(layer->animation("kept"), nullptr);
        // The kept animation has no fill mode, so after its end it has no effect and the model's
        // 0.4 shows in place of its end value of 1.
        EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0.4);
    }

    TEST(LayerAnimationTest, ATreeAnimatesWhileAnyLayerOrMaskInItHasAnAnimationNotYetEnded)
    {
        // A root over three sublayers, the first holding one of its own and a mask; an animation kept past its end
        // (not removed on completion) counts no longer.
        struct Case {
            const char* name;
            // Picks the layer that gets the animation from the tree built for the case. An empty
            // function means that no layer gets one.
            std::function<Layer&(Layer& root)> animated;
            bool kept;
        };
        // The return type is spelled out so that the layer itself comes back; a plain lambda would
        // deduce a value and try to copy it.
        auto sublayer = [](Layer& root, size_t index) -> Layer& { return *root.sublayers()[index]; };
        const Case cases[] = {
            { "nothing", {}, false },
            { "the root", [](Layer& root) -> Layer& { return root; }, false },
            { "the topmost sublayer", [&](Layer& root) -> Layer& { return sublayer(root, 2); }, false },
            { "a sublayer below others", [&](Layer& root) -> Layer& { return sublayer(root, 0); }, false },
            { "a sublayer's sublayer", [&](Layer& root) -> Layer& { return *sublayer(root, 0).sublayers().front(); },
                false },
            { "a sublayer's mask", [&](Layer& root) -> Layer& { return *sublayer(root, 0).mask(); }, false },
            { "a sublayer, kept past its end", [&](Layer& root) -> Layer& { return sublayer(root, 1); }, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A new loop per case, so the two seconds advanced at the end belong to that case
            // alone.
            ui::testing::ManualMainLoop loop;
            auto root = Layer::create();
            for (int index = 0; index < 3; ++index)
                root->addSublayer(Layer::create());
            // The nested layer and the mask exist in every case, whether animated or not, so the
            // cases differ just in where the animation sits.
            sublayer(*root, 0).addSublayer(Layer::create());
            sublayer(*root, 0).setMask(Layer::create());
            if (c.animated) {
                auto animation = opacityAnimation(1, 0, 1);
                // For the kept case the animation is still attached after it has ended, which
                // separates having an animation from having one that runs.
                animation->setRemovedOnCompletion(!c.kept);
                c.animated(*root).addAnimation(animation, "fade");
            }
            // The root is asked, wherever in the tree the animation was added. The answer should
            // be true exactly when the case named a layer.
            EXPECT_EQ(root->hasRunningAnimationsInTree(currentMediaTime()), c.animated != nullptr);
            loop.advance(2);
            // Two seconds is past the one-second animation. The kept one is still on its layer
            // here, yet must no longer count.
            EXPECT_FALSE(root->hasRunningAnimationsInTree(currentMediaTime()));
        }
    }

    // Which trees animate follows an animated layer as it moves: between sublayer lists, into and out of masks, out
    // of any tree, and as its animations go. The walk looking for animations does not go into a tree it left.
    TEST(LayerAnimationTest, ATreeAnimatesWhileTheAnimatedLayerIsInItWhereverItMoves)
    {
        ui::testing::ManualMainLoop loop;
        auto first = Layer::create(), second = Layer::create(), holder = Layer::create(), moving = Layer::create();
        first->addSublayer(Layer::create());
        // Puts the moving layer two levels down, so the first tree has to learn of the animation
        // through a layer in between.
        first->sublayers().front()->addSublayer(moving);
        second->addSublayer(holder);
        moving->addSublayer(Layer::create());
        // Lasts ten seconds while the loop is not advanced in this test, so it cannot end by
        // itself and changes in the answers come from the steps.
        moving->addAnimation(opacityAnimation(1, 0, 10), "fade");
        // Steps build on one another: each starts from the trees as the one before left them, so
        // their order matters. The two flags say which tree should count as animating afterwards.
        struct Step {
            const char* name;
            std::function<void()> act;
            bool firstAnimates;
            bool secondAnimates;
        };
        // Moving the layer needs no explicit removal first: adding it elsewhere or making it a
        // mask must take it out of its old place, or the old tree would go on counting it.
        const Step steps[] = {
            { "deep in the first", [] {}, true, false },
            { "moved to the second", [&] { second->addSublayer(moving); }, false, true },
            { "the mask of a sublayer of the second", [&] { holder->setMask(moving); }, false, true },
            { "the first's mask", [&] { first->setMask(moving); }, true, false },
            { "back among the first's sublayers", [&] { first->addSublayer(moving); }, true, false },
            { "the second's mask, its sublayer animating too",
                [&] {
                    // Gives the second tree two sources of animation. When the next step replaces
                    // the mask, the tree must lose one and still count the other, so a plain yes
                    // or no per tree would not be enough.
                    second->setMask(moving);
                    holder->addAnimation(opacityAnimation(1, 0, 10), "fade");
                },
                false, true },
            { "the second's mask replaced", [&] { second->setMask(Layer::create()); }, false, true },
            { "the second's sublayer stops", [&] { holder->removeAllAnimations(); }, false, false },
            { "in the first again, then out of any tree",
                [&] {
                    // Goes through the first tree on the way out, so that tree has to gain the
                    // animation and then lose it again within one step.
                    first->addSublayer(moving);
                    moving->removeFromSuperlayer();
                },
                false, false },
            { "in the first, its animation gone",
                [&] {
                    // Here the layer stays in the tree and just its animation goes, which must
                    // clear the count just as moving the layer out does.
                    first->addSublayer(moving);
                    moving->removeAnimation("fade");
                },
                false, false },
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            // Both trees are asked after each step, since a move has to be noticed by the tree the
            // layer left as well as by the one it joined.
            for (auto [tree, animates] :
                { std::pair { first.get(), step.firstAnimates }, std::pair { second.get(), step.secondAnimates } }) {
                // Watched afresh for each query, so the count covers this one walk.
                auto visits = Layer::animationWalkVisits.watch();
                EXPECT_EQ(tree->hasRunningAnimationsInTree(currentMediaTime()), animates);
                // A tree the animated layer has left is not walked at all.
                EXPECT_EQ(visits.count() > 0, animates) << visits.count() << " layers walked";
            }
        }
    }

    // Images made with different widths can stand in as distinct frames, and their pixels do not
    // matter to the test.
    Ref<gfx::Image> frameImage(int width)
    {
        return gfx::Image::createTransparent({ width, 1 }).value();
    }

    TEST(LayerAnimationTest, ContentsKeyframesStepThroughGifFramesAtTheirKeyTimes)
    {
        // Three frames with delays 0.2, 0.3 and 0.5 s: key times 0, 0.2 and 0.5 over one second, for ever,
        // starting at composition time zero as the exporter evaluates it.
        auto a = frameImage(1);
        auto b = frameImage(2);
        auto c = frameImage(3);
        auto animation = KeyframeAnimation::create("contents");
        animation->setValues({ a, b, c });
        // One key time per value, each the start of its frame. The last frame therefore shows from
        // 0.5 up to the end of the second, which gives it its 0.5 second delay.
        animation->setKeyTimes({ 0, 0.2, 0.5 });
        animation->setDuration(1);
        animation->setRepeatCount(std::numeric_limits<double>::infinity());
        animation->setRemovedOnCompletion(false);
        // Even with linear timing the images must switch and not blend. The timing function just
        // keeps the clock even, so the key times fall where the delays put them.
        animation->setTimingFunction(TimingFunction::linear());
        animation->setBeginTime(kAnimationBeginTimeAtZero);
        auto layer = Layer::create();
        layer->addAnimation(animation, "contents");

        struct Case {
            double time;
            Ref<gfx::Image> expected;
        };
        // A frame shows from its key time on, so 0.2 already gives the second one. Later times
        // wrap into the current pass: 1.05 is 0.05 into the second pass and shows the first frame,
        // and 7.3 is 0.3 into its pass and shows the second.
        const Case cases[]
            = { { 0, a }, { 0.1, a }, { 0.2, b }, { 0.45, b }, { 0.5, c }, { 0.99, c }, { 1.05, a }, { 7.3, b } };
        for (auto& c : cases) {
            SCOPED_TRACE(c.time);
            EXPECT_EQ(layer->presentationAt(c.time).contents, c.expected);
        }
    }

    TEST(LayerAnimationTest, ShakeKeyframesInterpolateTranslationAndEndWhereTheyStarted)
    {
        auto layer = Layer::create();
        auto shake = KeyframeAnimation::create("transform.translation.x");
        // No key times are given, so the eight segments between the nine values share the 0.8
        // seconds equally.
        shake->setValues({ -20.0, 20.0, -20.0, 20.0, -10.0, 10.0, -5.0, 5.0, 0.0 });
        shake->setDuration(0.8);
        shake->setBeginTime(1);
        layer->addAnimation(shake, "shake");
        // Nine values spread evenly: one segment per 0.1 s.
        EXPECT_NEAR(layer->presentationAt(1.0).transform.m41, -20, 1e-9);
        // Halfway from -20 to 20. In the same way 1.45 is halfway from -10 to 10, and 1.75 is
        // halfway from 5 to 0, which gives 2.5.
        EXPECT_NEAR(layer->presentationAt(1.05).transform.m41, 0, 1e-9);
        EXPECT_NEAR(layer->presentationAt(1.45).transform.m41, 0, 1e-9);
        EXPECT_NEAR(layer->presentationAt(1.75).transform.m41, 2.5, 1e-9);
        // Sampled just before the end, while the animation still sets the value. A thousandth of
        // the last segment is left, about 0.005, which is why the tolerance is wider here.
        EXPECT_NEAR(layer->presentationAt(1.7999).transform.m41, 0, 1e-2);
    }

    TEST(LayerAnimationTest, TransformSubPathsKeepTheOtherParts)
    {
        auto layer = Layer::create();
        layer->setTransform(gfx::Transform3D::makeScale(2, 2, 1));
        // A spin from -270 degrees to 0 turns the long way, three quarters of a turn.
        auto spin = BasicAnimation::create("transform.rotation");
        // The angle is interpolated as a number. As matrices, -270 degrees and 90 degrees are the
        // same, so blending matrices could not tell the long way from the short one.
        spin->setFromValue(-3 * kAnimationPi / 2);
        spin->setToValue(0.0);
        spin->setDuration(1);
        spin->setBeginTime(5);
        layer->addAnimation(spin);

        auto midway = layer->presentationAt(5.5).transform;
        // Halfway is -135 degrees, and the scale of 2 from the model must still be there.
        // Replacing the whole transform by the turn would lose it.
        auto expected = gfx::Transform3D::makeScale(2, 2, 1).rotated(-3 * kAnimationPi / 4, 0, 0, 1);
        EXPECT_NEAR(midway.m11, expected.m11, 1e-9);
        EXPECT_NEAR(midway.m12, expected.m12, 1e-9);
        EXPECT_NEAR(midway.m21, expected.m21, 1e-9);
        EXPECT_NEAR(midway.m22, expected.m22, 1e-9);
        // A number given for a 2D part means both axes.
        auto move = BasicAnimation::create("transform.translation");
        // The start is a point and the end a plain number, which is read as (0, 0). Halfway from
        // (30, -50) is then (15, -25).
        move->setFromValue(gfx::Point(30, -50));
        move->setToValue(0.0);
        move->setDuration(1);
        move->setBeginTime(5);
        auto plain = Layer::create();
        plain->addAnimation(move);
        auto moved = plain->presentationAt(5.5).transform;
        EXPECT_NEAR(moved.m41, 15, 1e-9);
        EXPECT_NEAR(moved.m42, -25, 1e-9);
    }

    TEST(LayerAnimationTest, GroupMembersRunOverTheGroupAndStopAtItsEnd)
    {
        auto layer = Layer::create();
        layer->setOpacity(0.9);
        // Has no duration of its own, unlike the usual case, so that the group's length decides
        // how fast it runs.
        auto fade = BasicAnimation::create("opacity");
        fade->setFromValue(0.0);
        fade->setToValue(1.0);
        auto spring = SpringAnimation::create("transform.rotation");
        spring->setFromValue(1.0);
        spring->setToValue(0.0);
        spring->setStiffness(50);
        spring->setDamping(4);
        auto group = AnimationGroup::create();
        group->setAnimations({ fade, spring });
        group->setDuration(2);
        group->setBeginTime(kAnimationBeginTimeAtZero);
        // The group stays on the layer after its end, so what shows at 2.5 seconds is decided by
        // the missing fill mode and not by removal.
        group->setRemovedOnCompletion(false);
        layer->addAnimation(group);

        // The member without a duration takes the group's two seconds.
        EXPECT_NEAR(layer->presentationAt(1).opacity, 0.5, 1e-9);
        // The spring follows its physics in group time until the group ends.
        auto rotation = [&](double t) {
            // Reads the angle back out of the full matrix. The model transform is the identity, so
            // the whole turn comes from the spring.
            return TransformDecomposition::decompose(layer->presentationAt(t).transform)->rotationZ();
        };
        // The spring runs from 1 to 0, so the angle is one minus the fraction covered. Asking the
        // spring itself for the fraction checks that the group passes its own time on unscaled.
        EXPECT_NEAR(rotation(0.5), 1 - spring->fractionAt(0.5), 1e-9);
        EXPECT_NEAR(rotation(1.9), 1 - spring->fractionAt(1.9), 1e-9);
        // Afterwards, with no fill mode, the layer shows its model values.
        EXPECT_DOUBLE_EQ(layer->presentationAt(2.5).opacity, 0.9);
        // At 2.5 seconds the group is over for both members, so the spring has no more effect
        // either, whether or not it had settled.
        EXPECT_TRUE(layer->presentationAt(2.5).transform.isIdentity());
    }

    TEST(LayerAnimationTest, SpringsSettleAtTheirTarget)
    {
        // With unit mass, critical damping is 2 * sqrt(stiffness): 20 for a stiffness of 100, as
        // in the critical row, and about 14.1 for 50. The rows thus cover damping below, at and
        // above it, and one with a starting velocity.
        struct Case {
            const char* name;
            double stiffness;
            double damping;
            double velocity;
        };
        const Case cases[] = {
            { "platform defaults", 100, 10, 0 },
            { "bouncy", 50, 4, 0 },
            { "critically damped", 100, 20, 0 },
            { "overdamped", 100, 40, 0 },
            { "thrown", 60, 6, 3 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto spring = SpringAnimation::create("opacity");
            spring->setStiffness(c.stiffness);
            spring->setDamping(c.damping);
            spring->setInitialVelocity(c.velocity);
            double settle = spring->settlingDuration();
            // A settling time must be usable as a duration, so it has to be positive and finite
            // for all these springs, the slow overdamped one included.
            EXPECT_GT(settle, 0);
            EXPECT_LT(settle, 20);
            // Samples two further seconds, because a spring that still swings passes through its
            // target now and then, and a single sample could hit such a moment.
            for (double t = settle; t < settle + 2; t += 0.05)
                EXPECT_NEAR(spring->fractionAt(t), 1, 1e-3) << "at " << t;
        }
        // Below critical damping the motion overshoots; at or above it, it never does.
        auto bouncy = SpringAnimation::create("opacity");
        bouncy->setStiffness(50);
        bouncy->setDamping(4);
        auto stiff = SpringAnimation::create("opacity");
        stiff->setStiffness(100);
        stiff->setDamping(20);
        double bouncyPeak = 0;
        double stiffPeak = 0;
        // Five seconds covers the first swing, where the overshoot is largest. For the bouncy
        // spring that is about 0.46 seconds in, with a peak near 1.4.
        for (double t = 0; t < 5; t += 0.01) {
            bouncyPeak = std::max(bouncyPeak, bouncy->fractionAt(t));
            stiffPeak = std::max(stiffPeak, stiff->fractionAt(t));
        }
        EXPECT_GT(bouncyPeak, 1.1);
        // The small allowance is for rounding, as the critically damped spring approaches 1 from
        // below.
        EXPECT_LE(stiffPeak, 1 + 1e-9);
    }

    TEST(LayerAnimationTest, SettlingSpringsComeToRestWithinTheirDuration)
    {
        // Damping ratios from a loosely swinging spring through critical damping at 1.0 to a slow
        // one at 2.0. The stiffness has to be chosen differently for each if they are to come to
        // rest in the same time.
        for (double ratio : { 0.1, 0.5, 0.7, 1.0, 2.0 }) {
            SCOPED_TRACE(ratio);
            auto spring = SpringAnimation::createSettling("opacity", 0.6, ratio, 3);
            EXPECT_NEAR(spring->fractionAt(0.6), 1, 1e-3);
            // A look slightly before the end, with twice the tolerance. A spring that merely
            // crossed its target at 0.6 seconds would still be moving fast and miss this one.
            EXPECT_NEAR(spring->fractionAt(0.59), 1, 2e-3);
        }
    }

} // namespace
} // namespace ui
