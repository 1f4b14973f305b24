/*
 * Runs view animations on a main loop whose clock moves when a test advances it, so values can be
 * checked at exact moments. A change inside an animate block reaches the view's model at once,
 * while the layer's presentation travels from the old value to the new one. Completions are
 * delivered by the loop, not from inside animate, so a test has to advance or drain the loop
 * before expecting them.
 */
#include <gtest/gtest.h>
#include <optional>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/animation/TransformDecomposition.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui {
namespace {

    using ui::testing::pointsNear;

    TEST(ViewAnimationTest, ModelValuesChangeAtOnceAndOnlyThePresentationMoves)
    {
        ui::testing::ManualMainLoop loop;
        auto view = View::create({ 0, 0, 100, 100 });
        View::animate(0.3, [&] {
            view->setAlpha(0);
            view->setCenter({ 150, 50 });
        });
        EXPECT_EQ(view->alpha(), 0);
        EXPECT_EQ(view->center(), gfx::Point(150, 50));
        // No time has passed yet, so the screen still shows the starting opacity although the
        // model already says 0.
        EXPECT_DOUBLE_EQ(view->layer().presentation().opacity, 1);

        // Ease in-out is half way at half time.
        loop.advance(0.15);
        EXPECT_NEAR(view->layer().presentation().opacity, 0.5, 1e-9);
        EXPECT_TRUE(pointsNear(view->layer().presentation().position, { 100, 50 }));
        loop.advance(0.15);
        // At the full 0.3 seconds the animation is removed, and the presentation agrees with the
        // model again.
        EXPECT_FALSE(view->layer().hasAnimations());
        EXPECT_DOUBLE_EQ(view->layer().presentation().opacity, 0);
    }

    TEST(ViewAnimationTest, CompletionRunsWhenTheDelayAndDurationHavePassed)
    {
        ui::testing::ManualMainLoop loop;
        auto view = View::create({ 0, 0, 100, 100 });
        // Empty until the completion runs, which tells "not called yet" apart from "called with
        // false".
        std::optional<bool> finished;
        View::animate(
            0.3, 0.3, ViewAnimationCurve::Linear, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
        // During the delay the view keeps showing where it started.
        loop.advance(0.2);
        EXPECT_DOUBLE_EQ(view->layer().presentation().opacity, 1);
        // Now at 0.45, which is 0.15 past the delay and half of the duration: 1 - 0.15 / 0.3 =
        // 0.5.
        loop.advance(0.25);
        EXPECT_NEAR(view->layer().presentation().opacity, 0.5, 1e-9);
        EXPECT_FALSE(finished.has_value());
        // Reaches 0.599, just short of delay plus duration, so the next 0.001 must be what
        // triggers the completion.
        loop.advance(0.149);
        EXPECT_FALSE(finished.has_value());
        loop.advance(0.001);
        ASSERT_TRUE(finished.has_value());
        EXPECT_TRUE(*finished);
    }

    TEST(ViewAnimationTest, SupersededAnimationsCompleteEarlyUnfinished)
    {
        ui::testing::ManualMainLoop loop;
        auto view = View::create({ 0, 0, 100, 100 });
        std::vector<std::pair<int, bool>> completions;
        View::animate(
            1, [&] { view->setAlpha(0); },
            [&](bool done) {
                completions.push_back({ 1, done });
            });
        loop.advance(0.5);
        // Taken before the second block, because that block sets the model to 1 and replaces the
        // running animation.
        double shown = view->layer().presentation().opacity;
        View::animate(
            1, [&] { view->setAlpha(1); },
            [&](bool done) {
                completions.push_back({ 2, done });
            });
        // The new animation starts from what was on screen.
        EXPECT_NEAR(view->layer().presentation().opacity, shown, 1e-9);
        // The first animation has already been replaced, but its completion waits for the loop
        // instead of running inside the second animate call.
        EXPECT_TRUE(completions.empty());
        loop.runUntilIdle();
        // One entry and not two: draining the loop delivers the early completion without ending
        // the second animation, which still needs its full second.
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions[0], std::pair(1, false));
        loop.advance(1);
        ASSERT_EQ(completions.size(), 2u);
        EXPECT_EQ(completions[1], std::pair(2, true));
    }

    TEST(ViewAnimationTest, ACompletionHoldingItsOwnViewKeepsItOnlyUntilTheAnimationEndsOrTheLoopGoes)
    {
        struct Case {
            const char* name;
            bool runToEnd;
        };
        for (auto c : { Case { "finished", true }, Case { "loop gone first", false } }) {
            SCOPED_TRACE(c.name);
            // Watches the view without owning it, and lives outside the inner scope so it can be
            // checked after the loop is destroyed.
            std::weak_ptr<View> weakView;
            bool completed = false;
            {
                ui::testing::ManualMainLoop loop;
                auto view = View::create({ 0, 0, 100, 100 });
                weakView = view;
                // The completion captures view by value and so owns a reference, forming a cycle
                // for as long as the animation is pending. The change block may capture by
                // reference because it runs before animate returns.
                View::animate(
                    0.3, [&] { view->setAlpha(0); }, [view, &completed](bool) { completed = true; });
                view = nullptr;
                // The running animation keeps the view to complete on it.
                EXPECT_FALSE(weakView.expired());
                if (c.runToEnd)
                    loop.advance(0.3);
                EXPECT_EQ(completed, c.runToEnd);
            }
            // With the loop gone first the completion had not run by the end of the scope, yet it
            // still has to be released, or the view would leak.
            EXPECT_TRUE(weakView.expired());
        }
    }

    TEST(ViewAnimationTest, BlocksWithoutChangesOrDurationStillCompleteLater)
    {
        ui::testing::ManualMainLoop loop;
        auto view = View::create({ 0, 0, 100, 100 });
        // Adding 100 for an unfinished completion means a total of 2 can come only from two calls
        // that both reported true.
        int calls = 0;
        View::animate(
            0.3, [] {}, [&](bool done) { calls += done ? 1 : 100; });
        View::animate(
            0, [&] { view->setAlpha(0.5); }, [&](bool done) { calls += done ? 1 : 100; });
        // An empty block and a zero duration both leave nothing to animate, so the new alpha
        // applies directly.
        EXPECT_FALSE(view->layer().hasAnimations());
        EXPECT_EQ(view->alpha(), 0.5);
        EXPECT_EQ(calls, 0);
        loop.runUntilIdle();
        EXPECT_EQ(calls, 2);
    }

    TEST(ViewAnimationTest, FramesAndLayoutInsideABlockAnimate)
    {
        ui::testing::ManualMainLoop loop;
        class Column : public View {
        public:
            using View::View;
            void layoutSubviews() override
            {
                // Stacks children in halves of the column's height: at height 100 the second gets
                // y 50 and height 50, at height 200 it gets y 100 and height 100.
                for (size_t i = 0; i < subviews().size(); ++i)
                    subviews()[i]->setFrame(
                        { 0, double(i) * bounds().height() / 2, bounds().width(), bounds().height() / 2 });
            }
        };
        auto column = base::makeRef<Column>(gfx::Rect(0, 0, 100, 100));
        auto top = View::create();
        auto bottom = View::create();
        column->addSubview(top);
        column->addSubview(bottom);
        // Settles the starting frames outside any block, so the later animation has a real layout
        // to start from.
        column->layoutIfNeeded();
        EXPECT_EQ(bottom->frame(), gfx::Rect(0, 50, 100, 50));

        View::animate(1, 0, ViewAnimationCurve::Linear, [&] {
            column->setFrame({ 0, 0, 100, 200 });
            // Layout has to happen inside the block, since the children's frames change here and
            // not in setFrame.
            column->layoutIfNeeded();
        });
        EXPECT_EQ(bottom->frame(), gfx::Rect(0, 100, 100, 100));
        loop.advance(0.5);
        // The position is the centre, which moves from 75 to 150, so half way is 112.5. The height
        // goes from 50 to 100 and passes 75.
        EXPECT_TRUE(pointsNear(bottom->layer().presentation().position, { 50, 112.5 }));
        EXPECT_NEAR(bottom->layer().presentation().bounds.size.height, 75, 1e-9);
    }

    TEST(ViewAnimationTest, PerformWithoutAnimationInsideABlockChangesAtOnce)
    {
        ui::testing::ManualMainLoop loop;
        auto view = View::create({ 0, 0, 100, 100 });
        View::animate(1, [&] {
            View::performWithoutAnimation([&] { view->setAlpha(0.3); });
            view->setCenter({ 10, 10 });
        });
        EXPECT_EQ(view->layer().animation("opacity"), nullptr);
        // The centre is set after the nested call, so this also shows that animation is switched
        // back on when that call returns.
        EXPECT_NE(view->layer().animation("position"), nullptr);
    }

    TEST(ViewAnimationTest, SpringFromNothingGrowsPastItsSizeAndSettlesAtTheTarget)
    {
        ui::testing::ManualMainLoop loop;
        auto view = View::create({ 0, 0, 100, 100 });
        // A zero scale has no decomposition into parts, so growing from nothing has to work
        // without one.
        view->setTransform(gfx::AffineTransform::makeScale(0, 0));
        std::optional<bool> finished;
        View::animateWithSpring(
            0.6, 0, 0.7, 3, [&] { view->setTransform({}); }, [&](bool done) { finished = done; });
        EXPECT_TRUE(view->transform().isIdentity());

        double largest = 0;
        double start = loop.now();
        // Samples 0.01 to 0.59 seconds ahead while the loop's clock stands still, looking for the
        // peak of the overshoot.
        for (int step = 1; step < 60; ++step) {
            double scale = view->layer().presentationAt(start + step * 0.01).transform.m11;
            largest = std::max(largest, scale);
        }
        EXPECT_GT(largest, 1.01);
        // Just before the end the spring must be within 0.002 of its target, so removing the
        // animation causes no visible jump.
        EXPECT_NEAR(view->layer().presentationAt(start + 0.599).transform.m11, 1, 2e-3);
        loop.advance(0.6);
        ASSERT_TRUE(finished.has_value());
        EXPECT_TRUE(*finished);
        EXPECT_TRUE(view->layer().presentation().transform.isIdentity());
    }

} // namespace
} // namespace ui
