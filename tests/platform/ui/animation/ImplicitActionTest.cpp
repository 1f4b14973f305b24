/*
 * Checks when a property change on a layer turns into an animation by itself. Standalone layers
 * change at once unless an open transaction sets a duration, and disabled actions, a null action
 * for the key or belonging to a view keep the change instant even then. A hand-driven main loop
 * supplies the time, so animations and completion blocks run when a test advances it. Transaction
 * settings have to be made between begin and commit, and before the change they are meant to
 * affect.
 */
#include <gtest/gtest.h>

#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui {
namespace {

    TEST(ImplicitActionTest, StandaloneLayersChangeAtOnceUnlessATransactionAsks)
    {
        ui::testing::ManualMainLoop loop;
        auto layer = Layer::create();
        layer->setFrame({ 0, 0, 10, 10 });
        layer->setOpacity(0.25);
        layer->setPosition({ 40, 40 });
        EXPECT_FALSE(layer->hasAnimations());
        EXPECT_DOUBLE_EQ(layer->presentation().opacity, 0.25);

        Transaction::begin();
        Transaction::setAnimationDuration(0.5);
        Transaction::setAnimationTimingFunction(TimingFunction::linear());
        // Starts from the current 0.25, so halfway through the half second the linear timing gives
        // 0.25 + 0.5 * 0.5 = 0.5.
        layer->setOpacity(0.75);
        Transaction::commit();
        ASSERT_NE(layer->animation("opacity"), nullptr);
        loop.advance(0.25);
        EXPECT_NEAR(layer->presentation().opacity, 0.5, 1e-9);
        loop.advance(0.25);
        EXPECT_FALSE(layer->hasAnimations());
    }

    TEST(ImplicitActionTest, DisabledActionsAndNullActionsKeepChangesInstant)
    {
        ui::testing::ManualMainLoop loop;
        struct Case {
            const char* name;
            std::function<void(Layer&)> change;
        };
        const Case cases[] = {
            { "actions disabled",
                [](Layer& layer) {
                    Transaction::setDisableActions(true);
                    layer.setPosition({ 5, 5 });
                } },
            { "null action for the key",
                [](Layer& layer) {
                    // A null action set explicitly is different from no entry at all: it says the
                    // key must not animate.
                    layer.setAction("position", nullptr);
                    layer.setPosition({ 5, 5 });
                } },
            { "view layers ignore transactions",
                [](Layer&) {
                    // The view's layer is checked here, while the animating transaction is still
                    // open; the layer passed in is left alone.
                    auto view = View::create({ 0, 0, 10, 10 });
                    view->setCenter({ 5, 5 });
                    EXPECT_FALSE(view->layer().hasAnimations());
                } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto layer = Layer::create();
            Transaction::begin();
            Transaction::setAnimationDuration(0.5);
            c.change(*layer);
            Transaction::commit();
            EXPECT_FALSE(layer->hasAnimations());
        }
        // A gradient layer that switches its geometry actions off stays put even in an animating transaction.
        auto gradient = GradientLayer::create();
        for (auto key : { "position", "bounds", "path" })
            gradient->setAction(key, nullptr);
        Transaction::begin();
        Transaction::setAnimationDuration(0.3);
        // Setting the frame changes position and bounds together, so both keys need their action
        // switched off. Opacity keeps its action, which shows that the transaction does animate
        // this layer.
        gradient->setFrame({ 0, 0, 50, 50 });
        gradient->setOpacity(0.5);
        Transaction::commit();
        EXPECT_EQ(gradient->animation("position"), nullptr);
        EXPECT_EQ(gradient->animation("bounds"), nullptr);
        EXPECT_NE(gradient->animation("opacity"), nullptr);
    }

    TEST(ImplicitActionTest, TransactionCompletionWaitsForItsAnimations)
    {
        ui::testing::ManualMainLoop loop;
        auto layer = Layer::create();
        int completions = 0;

        Transaction::begin();
        Transaction::setCompletionBlock([&] { ++completions; });
        auto shake = BasicAnimation::create("position.x");
        shake->setFromValue(-20.0);
        shake->setToValue(0.0);
        shake->setDuration(0.4);
        // Added while the transaction is open, which is what makes the completion wait for this
        // animation's 0.4 seconds.
        layer->addAnimation(shake, "shake");
        Transaction::commit();

        loop.advance(0.39);
        EXPECT_EQ(completions, 0);
        loop.advance(0.01);
        EXPECT_EQ(completions, 1);

        // Without animations the completion still comes, on the next turn.
        Transaction::begin();
        Transaction::setCompletionBlock([&] { ++completions; });
        Transaction::commit();
        // Commit must not run the block itself, so the caller's code after it still runs first.
        EXPECT_EQ(completions, 1);
        loop.runUntilIdle();
        EXPECT_EQ(completions, 2);
    }

} // namespace
} // namespace ui
