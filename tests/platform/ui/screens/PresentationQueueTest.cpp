/*
 * Checks that queued steps take turns: a step starts as soon as nothing is ahead of it, and its
 * turn ends when its Finish is called or, for a queued presentation, when the presented screen has
 * been dismissed. A test holds a turn open by keeping the Finish it was handed. Transitions run on
 * the manual clock of ScreenTest, so they move when a test advances it.
 */
#include "platform/ui/screens/PresentationQueue.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    using PresentationQueueTest = ScreenTest;

    TEST_F(PresentationQueueTest, TwoPopupsAskedForTogetherAreShownInTurn)
    {
        auto screen = make("a");
        show(screen);
        PresentationQueue queue;
        // A banner that is gone only when it says so, then a presented pop-up.
        std::vector<std::string> shown;
        PresentationQueue::Finish bannerGone;
        queue.enqueue([&](PresentationQueue::Finish finish) {
            shown.push_back("banner");
            bannerGone = std::move(finish);
        });
        auto popup = make("popup");
        popup->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
        queue.enqueuePresentation(
            screen, [popup] { return popup; }, true);
        finishAnimations();
        EXPECT_EQ(shown, std::vector<std::string> { "banner" });
        EXPECT_EQ(screen->presentedViewController(), nullptr) << "the pop-up waits for the banner";
        // The running banner step is not counted, just the pop-up behind it.
        EXPECT_EQ(queue.pendingCount(), 1u);

        bannerGone();
        finishAnimations();
        EXPECT_EQ(screen->presentedViewController(), popup.get());
        // The banner's turn is already over and the pop-up's is running, so calling the same
        // Finish again must not count as the pop-up's.
        bannerGone();
        EXPECT_TRUE(queue.isShowing()) << "a repeated finish does not end a later turn";

        auto last = make("last");
        queue.enqueuePresentation(
            screen, [last] { return last; }, false);
        EXPECT_EQ(screen->presentedViewController(), popup.get());
        popup->dismiss(true);
        finishAnimations();
        EXPECT_EQ(screen->presentedViewController(), last.get()) << "the next one comes once the first is dismissed";
        last->dismiss(false);
        finishAnimations();
        EXPECT_FALSE(queue.isShowing());
    }

    TEST_F(PresentationQueueTest, APresentationThatCannotHappenDoesNotHoldTheQueue)
    {
        auto screen = make("a");
        show(screen);
        PresentationQueue queue;
        auto blocking = make("blocking");
        screen->present(blocking, false);
        // The screen already presents one, so the pop-up is not shown and the step after it runs.
        queue.enqueuePresentation(
            screen, [&] { return make("refused"); }, false);
        bool ran = false;
        queue.enqueue([&](PresentationQueue::Finish finish) {
            ran = true;
            finish();
        });
        // The clock was not advanced, so the refused presentation must have given up its turn
        // within the calls above.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(queue.isShowing());
        EXPECT_EQ(screen->presentedViewController(), blocking.get());
    }

    TEST_F(PresentationQueueTest, StepsLeftWhenTheQueueGoesNeverRun)
    {
        PresentationQueue::Finish finish;
        bool secondRan = false;
        {
            PresentationQueue queue;
            queue.enqueue([&](PresentationQueue::Finish f) { finish = std::move(f); });
            queue.enqueue([&](PresentationQueue::Finish) { secondRan = true; });
        }
        // The Finish outlives its queue here: calling it must neither touch the destroyed queue
        // nor start the second step.
        finish();
        EXPECT_FALSE(secondRan);
    }

} // namespace
} // namespace ui::testing
