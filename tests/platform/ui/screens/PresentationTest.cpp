/*
 * Presents and dismisses screens in a phone-sized window and checks the order of life-cycle
 * events, who counts as the presenter, which views stay in the window, what becomes of asks that
 * cannot be met at once, and where popovers go. The screen tests show a root, present over it,
 * move the manual clock, then compare the shared event log, the links between presenter and
 * presented, and the view tree. Because show() empties the log, comparisons start at the
 * presentation, or later where a test clears the log again. The placement test at the end calls
 * the popover geometry directly and needs no window.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/screens/ScreenTransition.h"
#include "platform/ui/screens/ViewControllerTransitioning.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    using PresentationTest = ScreenTest;

    struct StyleCase {
        const char* name;
        ModalPresentationStyle style;
        EventLog presentAtOnce;
        EventLog presentAfter;
        // Logged inside the dismiss() call itself, before the clock moves.
        EventLog dismissAtOnce;
        // Logged when the dismissal's animation ends. It is compared joined to dismissAtOnce,
        // since the log keeps growing through the dismissal.
        EventLog dismissAfter;
        // Whether the presenter's view is still a direct child of the window once the presentation
        // has finished.
        bool presenterStaysOnScreen;
    };

    TEST_F(PresentationTest, OnlyFullScreenMakesThePresenterDisappear)
    {
        // Full screen is the one case where "a" gets events. The other two leave its view in the
        // window, so it never hears that it disappeared and must not hear that it appears again on
        // dismissal.
        const StyleCase cases[] = {
            { "full screen", ModalPresentationStyle::FullScreen, { "p.didLoad", "a.willDisappear", "p.willAppear" },
                { "p.didAppear", "a.didDisappear" }, { "p.willDisappear", "a.willAppear" },
                { "p.didDisappear", "a.didAppear" }, false },
            { "over full screen", ModalPresentationStyle::OverFullScreen, { "p.didLoad", "p.willAppear" },
                { "p.didAppear" }, { "p.willDisappear" }, { "p.didDisappear" }, true },
            { "automatic", ModalPresentationStyle::Automatic, { "p.didLoad", "p.willAppear" }, { "p.didAppear" },
                { "p.willDisappear" }, { "p.didDisappear" }, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto a = make("a");
            // Each case puts a new root in the same window, and show() drops the events of that
            // swap from the log.
            show(a);
            auto presented = make("p");
            presented->setModalPresentationStyle(c.style);
            bool presentedDone = false;
            a->present(presented, true, [&] { presentedDone = true; });
            // No time has passed since present(), so just the "will" half may be in the log, while
            // the links between both screens are set already.
            EXPECT_EQ(*log, c.presentAtOnce);
            EXPECT_FALSE(presentedDone) << "the completion waits for the transition";
            EXPECT_EQ(a->presentedViewController(), presented.get());
            EXPECT_EQ(presented->presentingViewController(), a.get());
            EXPECT_TRUE(presented->isBeingPresented());
            finishAnimations();
            EXPECT_TRUE(presentedDone);
            EXPECT_FALSE(presented->isBeingPresented());
            EXPECT_EQ(presented->view().frame(), window->bounds());
            // For full screen the presenter's view has been taken out of the window, so the
            // comparison gives false and matches presenterStaysOnScreen; the over styles give
            // true.
            EXPECT_EQ(a->view().superview() == window.get(), c.presenterStaysOnScreen);

            log->clear();
            bool dismissed = false;
            presented->dismiss(true, [&] { dismissed = true; });
            EXPECT_EQ(*log, c.dismissAtOnce);
            finishAnimations();
            EXPECT_TRUE(dismissed);
            // The log was not cleared after the first half, so both halves are expected in one
            // run. For full screen that is p.willDisappear, a.willAppear, p.didDisappear,
            // a.didAppear.
            EventLog all = c.dismissAtOnce;
            all.insert(all.end(), c.dismissAfter.begin(), c.dismissAfter.end());
            EXPECT_EQ(*log, all);
            EXPECT_EQ(a->presentedViewController(), nullptr);
            EXPECT_EQ(presented->presentingViewController(), nullptr);
            EXPECT_EQ(presented->view().superview(), nullptr);
            // Stops the test on failure, because the next line reads the first subview and needs
            // the window to have one.
            ASSERT_EQ(a->view().superview(), window.get());
            // A presenter that was taken out has to come back as the window's first subview, not
            // on top of others.
            EXPECT_EQ(window->subviews().front(), a->viewRef());
        }
    }

    TEST_F(PresentationTest, NavigationRootForwardsToItsTopScreen)
    {
        auto navigation = base::makeRef<NavigationController>(make("a"));
        show(navigation);
        auto presented = make("p");
        presented->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        // The call is made on the screen inside the navigation, yet the navigation becomes the
        // presenter. Its top screen "a" still gets the appearance events, passed on by the
        // navigation.
        navigation->topViewController()->present(presented, false);
        // Without animation the "did" events arrive before present() returns, so the clock need
        // not move. The incoming screen's didAppear comes before the outgoing screen's
        // didDisappear.
        EXPECT_EQ(*log, (EventLog { "p.didLoad", "a.willDisappear", "p.willAppear", "p.didAppear", "a.didDisappear" }));
        EXPECT_EQ(presented->presentingViewController(), navigation.get()) << "the outermost screen presents";
        log->clear();
        presented->dismiss(false);
        EXPECT_EQ(*log, (EventLog { "p.willDisappear", "a.willAppear", "p.didDisappear", "a.didAppear" }));
    }

    TEST_F(PresentationTest, DismissingFromInsideAPresentedNavigationClosesIt)
    {
        auto a = make("a");
        show(a);
        auto inner = make("inner");
        auto navigation = base::makeRef<NavigationController>(inner);
        a->present(navigation, false);
        // The navigation is what "a" presented, but a screen inside it reports the same presenter.
        EXPECT_EQ(inner->presentingViewController(), a.get());
        // The inner screen presents nothing itself, so its dismiss closes the presentation its
        // container belongs to, and the whole navigation view leaves the window.
        inner->dismiss(false);
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(navigation->view().superview(), nullptr);
    }

    // A screen that appears again when a full-screen presentation ends presents nothing by then, so it can
    // present the next screen from its did-appear (as a list showing a one-time pop-up does).
    TEST_F(PresentationTest, PresenterMayPresentAgainWhenItReappears)
    {
        // Presents the screen in "next" from its own did-appear, after noting what it was
        // presenting at that moment.
        class PresentsOnReappear : public RecordingController {
        public:
            using RecordingController::RecordingController;
            void viewDidAppear(bool animated) override
            {
                RecordingController::viewDidAppear(animated);
                // Read before the present() below, which would set a new presented screen and hide
                // a link left over from the old one.
                presentedOnAppear = presentedViewController();
                // The exchange empties "next" before present() runs, so a later did-appear cannot
                // present the same screen twice. While "next" is null, as on the first appearance,
                // nothing is presented.
                if (next)
                    present(std::exchange(next, nullptr), false);
            }
            // Null if the ended presentation was already unlinked when did-appear came.
            ViewController* presentedOnAppear { nullptr };
            Ref<ViewController> next;
        };
        // At once, did-appear runs inside dismiss(); animated, it runs from the end of the
        // transition. The old presentation must be unlinked first on both paths.
        for (bool animated : { false, true }) {
            SCOPED_TRACE(animated ? "animated" : "at once");
            auto a = base::makeRef<PresentsOnReappear>("a", log);
            show(a);
            auto cover = make("cover");
            cover->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
            a->present(cover, false);
            finishAnimations();
            auto popup = make("popup");
            // Set once the cover is up, so that the appearance caused by its dismissal is the one
            // that uses it.
            a->next = popup;
            cover->dismiss(animated);
            finishAnimations();
            EXPECT_EQ(a->presentedOnAppear, nullptr);
            EXPECT_EQ(a->presentedViewController(), popup.get());
        }
    }

    TEST_F(PresentationTest, DeeperPresentationsGoFirstWithoutAnimation)
    {
        auto a = make("a");
        show(a);
        auto b = make("b");
        auto c = make("c");
        b->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        c->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        // Builds the chain a, b, c. Both use an over style, so neither "a" nor "b" gets disappear
        // or appear events that would mix into the log.
        a->present(b, false);
        b->present(c, false);
        log->clear();
        // Dismissing from the bottom of the chain takes away everything above it. Just "b",
        // directly on "a", is animated; "c" has to be gone entirely before that starts.
        a->dismiss(true);
        // Checked with the clock still: "c" has both its events, while "b" has begun to leave and
        // waits for the animation.
        EXPECT_EQ(*log, (EventLog { "c.willDisappear", "c.didDisappear", "b.willDisappear" }));
        finishAnimations();
        EXPECT_EQ(log->back(), "b.didDisappear");
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(b->presentedViewController(), nullptr);
    }

    TEST_F(PresentationTest, NothingHappensWhenTheContextAlreadyPresentsOrIsOffScreen)
    {
        std::vector<std::string> logged;
        // Collects the log lines written during the test, so that refused presentations can be
        // counted.
        base::ScopedLogCapture capture([&](std::string_view line) { logged.emplace_back(line); });
        auto offScreen = make("off");
        // This screen was never put in a window, so there is nothing to present from.
        offScreen->present(make("x"), false);
        EXPECT_EQ(offScreen->presentedViewController(), nullptr);

        auto a = make("a");
        show(a);
        auto first = make("first");
        a->present(first, false);
        auto second = make("second");
        bool completed = false;
        // "a" still presents "first", so this ask is dropped: the existing link stays and the
        // completion is not called.
        a->present(second, false, [&] { completed = true; });
        EXPECT_EQ(a->presentedViewController(), first.get());
        EXPECT_FALSE(completed);
        // One line for each of the two refusals, and none for the presentation of "first" that
        // worked.
        EXPECT_EQ(logged.size(), 2u);
    }

    // A screen asked for again while it is still sliding away (a tap on the button that opens it just after its
    // Done) shows once it has gone instead of the ask being lost; a second ask meanwhile finds it shown.
    TEST_F(PresentationTest, ScreenAskedForWhileItIsBeingDismissedShowsOnceTheDismissalEnds)
    {
        std::vector<std::string> logged;
        base::ScopedLogCapture capture([&](std::string_view line) { logged.emplace_back(line); });
        auto a = make("a");
        show(a);
        auto picker = make("picker");
        picker->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        a->present(picker, false);
        log->clear();

        bool dismissed = false;
        picker->dismiss(true, [&] {
            dismissed = true;
            log->push_back("dismissal completion");
        });
        // Stops halfway through the dismissal, so the asks below meet a screen that is still
        // leaving.
        loop.advance(ScreenTransition::kDuration / 2);
        ASSERT_TRUE(picker->isBeingDismissed());
        int shown = 0;
        // This ask is kept until the dismissal ends. The one after it is dropped with a log line
        // and its completion never runs, which is why "shown" ends at 1.
        a->present(picker, true, [&] { ++shown; });
        a->present(picker, true, [&] { ++shown; });
        EXPECT_EQ(a->presentedViewController(), picker.get()) << "still the leaving showing";
        EXPECT_FALSE(picker->isBeingPresented());

        // Goes 0.01 past the end of the dismissal: enough to finish it and start the kept
        // presentation, too little for that one to finish.
        loop.advance(ScreenTransition::kDuration / 2 + 0.01);
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(a->presentedViewController(), picker.get());
        EXPECT_TRUE(picker->isBeingPresented()) << "shown again once the dismissal ended";
        EXPECT_EQ(picker->view().superview(), window.get());
        finishAnimations();
        EXPECT_EQ(shown, 1);
        // The dismissal's completion has to run before the screen starts to appear again. There is
        // no second didLoad, because the view loaded for the first presentation is used again.
        EXPECT_EQ(*log,
            (EventLog { "picker.willDisappear", "picker.didDisappear", "dismissal completion", "picker.willAppear",
                "picker.didAppear" }));
        EXPECT_EQ(picker->view().frame(), window->bounds());
        EXPECT_EQ(logged.size(), 1u) << "the second ask finds the screen shown";
    }

    // A presented screen that is a transitioning delegate times its coming and going; without an animator for one
    // of them (or as a plain screen) that one keeps the platform's timing.
    TEST_F(PresentationTest, ScreenThatIsATransitioningDelegateTimesItsPresentationAndDismissal)
    {
        // Supplies a duration and nothing else, so the transition style still decides what the
        // animation looks like.
        struct Timing : AnimatedTransitioning {
            double transitionDuration() const override { return 0.6; }
        };
        class TimedScreen : public RecordingController, public ViewControllerTransitioningDelegate {
        public:
            using RecordingController::RecordingController;
            Ref<AnimatedTransitioning> animationControllerForPresented(
                ViewController& presented, ViewController& presenting) override
            {
                // Notes each question with the titles of the screens passed in, which shows both
                // how often the delegate is asked and that the arguments are the right way round.
                asked.push_back(presented.title() + " by " + presenting.title());
                // Null is a valid answer and leaves this direction with the default duration.
                return forPresentation ? animator : nullptr;
            }
            Ref<AnimatedTransitioning> animationControllerForDismissed(ViewController& dismissed) override
            {
                asked.push_back(dismissed.title() + " away");
                return forDismissal ? animator : nullptr;
            }
            Ref<AnimatedTransitioning> animator { base::makeRef<Timing>() };
            bool forPresentation { true };
            bool forDismissal { true };
            std::vector<std::string> asked;
        };
        struct Case {
            const char* name;
            bool delegate;
            bool forPresentation;
            bool forDismissal;
            // Expected lengths in seconds of the way in and the way out.
            double presentation;
            double dismissal;
        };
        // The two middle cases give an animator for one direction only, so 0.6 for that one must
        // not carry over to the other, which keeps ScreenTransition::kDuration.
        const Case cases[] = {
            { "animator both ways", true, true, true, 0.6, 0.6 },
            { "animator on the way in", true, true, false, 0.6, ScreenTransition::kDuration },
            { "animator on the way out", true, false, true, ScreenTransition::kDuration, 0.6 },
            { "plain screen", false, false, false, ScreenTransition::kDuration, ScreenTransition::kDuration },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto a = make("a");
            show(a);
            Ref<ViewController> presented;
            Ref<TimedScreen> timed;
            // "presented" and "timed" refer to the same screen here. For a plain screen "timed"
            // stays null, and the check of the questions asked is skipped.
            if (c.delegate) {
                timed = base::makeRef<TimedScreen>("p", log);
                timed->forPresentation = c.forPresentation;
                timed->forDismissal = c.forDismissal;
                presented = timed;
            } else {
                presented = make("p");
            }
            presented->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
            // A cross dissolve changes opacity, so the checks below can see from the layer that
            // the animation is still under way.
            presented->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);

            a->present(presented, true);
            // Brackets the end of the transition. With 0.6 it is still running at 0.55 and over at
            // 0.61, so a wrong duration fails one of the two checks.
            loop.advance(c.presentation - 0.05);
            EXPECT_TRUE(presented->isBeingPresented());
            // The presentation layer holds the value at this moment of the animation, not the
            // final one.
            EXPECT_LT(presented->view().layer().presentation().opacity, 1);
            loop.advance(0.06);
            EXPECT_FALSE(presented->isBeingPresented());

            presented->dismiss(true);
            // The same bracket for the way out, where the opacity has not yet come down to 0.
            loop.advance(c.dismissal - 0.05);
            EXPECT_TRUE(presented->isBeingDismissed());
            EXPECT_GT(presented->view().layer().presentation().opacity, 0);
            loop.advance(0.06);
            EXPECT_FALSE(presented->isBeingDismissed());
            EXPECT_EQ(a->presentedViewController(), nullptr);
            if (timed) {
                // One question for each direction, in this order.
                EXPECT_EQ(timed->asked, (std::vector<std::string> { "p by a", "p away" }));
            }
        }

        // Shown and taken away at once, nothing is timed.
        auto a = make("a");
        show(a);
        auto timed = base::makeRef<TimedScreen>("p", log);
        // The delegate would offer an animator both ways, but without animation it must not even
        // be asked.
        a->present(timed, false);
        timed->dismiss(false);
        EXPECT_TRUE(timed->asked.empty());
    }

    TEST_F(PresentationTest, CurrentContextCoversOnlyTheContextScreen)
    {
        auto container = make("container");
        show(container);
        auto context = make("context");
        container->addChild(context);
        // Smaller than the window and moved down by 100, so covering the context can be told apart
        // from covering the window or the container.
        context->view().setFrame({ 0, 100, 390, 300 });
        container->view().addSubview(context->viewRef());
        context->didMoveToParent(container.get());
        // Makes this child, rather than the container around it, the screen that a current-context
        // style is presented from.
        context->setDefinesPresentationContext(true);
        auto presented = make("p");
        presented->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
        context->present(presented, false);
        EXPECT_EQ(presented->presentingViewController(), context.get());
        // The presented view is put next to the context's view, in the container, and takes over
        // its frame, so the rest of the container stays uncovered.
        EXPECT_EQ(presented->view().superview(), &container->view());
        EXPECT_EQ(presented->view().frame(), gfx::Rect(0, 100, 390, 300));
        EXPECT_EQ(context->view().superview(), &container->view()) << "over the context, the context stays";
    }

    TEST_F(PresentationTest, PopoverAdaptsToFullScreenOnAPhoneUnlessTheDelegateSaysNone)
    {
        // Answering None turns the adaptation off, so the popover stays a popover on a phone. The
        // object is declared outside the loop because it is handed over by plain pointer and has
        // to last as long as the presentations using it.
        struct KeepPopover : PopoverPresentationControllerDelegate {
            std::optional<ModalPresentationStyle> adaptivePresentationStyle(PopoverPresentationController&) override
            {
                return ModalPresentationStyle::None;
            }
        } keep;
        for (bool keepPopover : { false, true }) {
            SCOPED_TRACE(keepPopover ? "kept as popover" : "adapted");
            auto a = make("a");
            show(a);
            auto source = View::create({ 20, 100, 40, 40 });
            a->view().addSubview(source);
            auto presented = make("p");
            presented->setModalPresentationStyle(ModalPresentationStyle::Popover);
            presented->setPreferredContentSize({ 200, 150 });
            // Set before present(), since the unanimated presentation places the popover during
            // that call.
            presented->popoverPresentationController()->setSourceView(source);
            if (keepPopover)
                presented->popoverPresentationController()->setDelegate(&keep);
            a->present(presented, false);
            if (keepPopover) {
                // The source spans x 20 to 60, so a 200 wide popover centred on it would start at
                // 40 - 100 = -60 and is moved to the margin at 8. It opens below the source's
                // bottom edge at 140, leaving room for the arrow.
                EXPECT_EQ(presented->view().frame(),
                    gfx::Rect(8, 140 + PopoverPresentationController::kArrowDepth, 200, 150));
                EXPECT_EQ(a->view().superview(), window.get());
            } else {
                // Adapted, it ignores the preferred size, fills the window and takes the
                // presenter's view out as a full-screen presentation does.
                EXPECT_EQ(presented->view().frame(), window->bounds());
                EXPECT_EQ(a->view().superview(), nullptr);
            }
            presented->dismiss(false);
        }
    }

    TEST(PopoverPresentationControllerTest, OpensOnTheSideWithRoomWithItsArrowOnTheSource)
    {
        using Arrow = PopoverArrowDirection;
        constexpr double depth = PopoverPresentationController::kArrowDepth;
        gfx::Size window { 390, 844 };
        struct Case {
            const char* name;
            gfx::Rect source;
            gfx::Size content;
            // Directions the arrow may point in, not sides the popover may lie on: Up means the
            // popover is below its source.
            Arrow permitted;
            gfx::Rect frame;
            // Empty when the popover covers its source and there is no edge to point at.
            std::optional<Arrow> arrow;
            // In window coordinates, on the edge of the source that faces the popover; without an
            // arrow, the source's centre.
            gfx::Point tip;
        };
        // Below: the source's middle is 125, so x is 125 - 100 = 25. Above: just 844 - 720 = 124
        // is left under the source, too little for 300. Margin: centring on 370 would run past the
        // right edge, so x becomes 390 - 8 - 200 = 182, and the tip moves from 370 to 356, off the
        // corner but still within 350 to 390. Beside: y is 420 - 50 = 370. Centre: 195 - 100 = 95
        // and 422 - 150 = 272.
        const Case cases[] = {
            { "below", { 100, 100, 50, 20 }, { 200, 300 }, Arrow::Any, { 25, 120 + depth, 200, 300 }, Arrow::Up,
                { 125, 120 } },
            { "above when there is no room below", { 100, 700, 50, 20 }, { 200, 300 }, Arrow::Any,
                { 25, 700 - depth - 300, 200, 300 }, Arrow::Down, { 125, 700 } },
            { "kept inside the margin, the arrow clear of the corner but on the source", { 350, 100, 40, 20 },
                { 200, 300 }, Arrow::Any, { 182, 120 + depth, 200, 300 }, Arrow::Up, { 356, 120 } },
            { "beside when only the sides are permitted", { 20, 400, 40, 40 }, { 200, 100 }, Arrow::Left,
                { 60 + depth, 370, 200, 100 }, Arrow::Left, { 60, 420 } },
            { "over the centre of a source as large as the window", { 0, 0, 390, 844 }, { 200, 300 }, Arrow::Any,
                { 95, 272, 200, 300 }, std::nullopt, { 195, 422 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto placement = PopoverPresentationController::placementInWindow(c.source, c.content, window, c.permitted);
            EXPECT_EQ(placement.frame, c.frame);
            EXPECT_EQ(placement.arrow, c.arrow);
            EXPECT_EQ(placement.arrowTip, c.tip);
        }
    }

} // namespace
} // namespace ui::testing
