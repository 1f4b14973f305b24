/*
 * Checks when a navigation controller tells its screens and its delegate about a stack change, and
 * when it swaps their views, with and without a slide. A test usually builds a visible stack,
 * changes it, compares what happened at once, and then calls finishAnimations and compares the
 * rest. An animated change alters the stack within the call but leaves the did callbacks and the
 * removal of the old view to the end of the slide. The screens write their callbacks to one shared
 * log, so the order between two screens can be compared as a single list.
 */
#include "platform/ui/screens/NavigationController.h"

#include <gtest/gtest.h>

#include "platform/base/MemoryArenas.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/NavigationBar.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    class NavigationControllerTest : public ScreenTest {
    protected:
        // A visible navigation controller with screens a, b, c... on its stack, the log cleared.
        Ref<NavigationController> showStack(const std::vector<std::string>& names)
        {
            // The first name becomes the root, so names must not be empty.
            auto navigation = base::makeRef<NavigationController>(make(names.front()));
            show(navigation);
            // Starts at 1 because the root is already in place: { "a", "b", "c" } makes two
            // pushes. They are not animated, so each is complete before the next.
            for (size_t i = 1; i < names.size(); ++i)
                navigation->pushViewController(make(names[i]), false);
            // Drops the callbacks from building the stack, so a test's log begins with its own
            // change.
            log->clear();
            return navigation;
        }
    };

    // One stack change and the log it must leave: atOnce before the slide has ended,
    // afterAnimation what its end adds. The memory test uses only the stack and the change, so it
    // leaves both logs empty.
    struct Case {
        const char* name;
        std::vector<std::string> stack;
        std::function<void(NavigationController&, std::shared_ptr<EventLog>, bool animated)> change;
        EventLog atOnce;
        EventLog afterAnimation;
    };

    // In each phase the leaving screen hears its callback before the arriving one. Screens in
    // between, which were covered already, hear nothing.
    TEST_F(NavigationControllerTest, AppearanceCallbacksFollowThePlatformOrder)
    {
        auto maker = [this](const std::string& name) { return make(name); };
        const Case cases[] = {
            { "push", { "a" },
                [maker](NavigationController& n, auto, bool animated) { n.pushViewController(maker("b"), animated); },
                { "b.didLoad", "a.willDisappear", "b.willAppear" }, { "a.didDisappear", "b.didAppear" } },
            { "pop", { "a", "b" }, [](NavigationController& n, auto, bool animated) { n.popViewController(animated); },
                { "b.willDisappear", "a.willAppear" }, { "b.didDisappear", "a.didAppear" } },
            { "pop to root skips the middle", { "a", "b", "c" },
                [](NavigationController& n, auto, bool animated) { n.popToRootViewController(animated); },
                { "c.willDisappear", "a.willAppear" }, { "c.didDisappear", "a.didAppear" } },
            { "pop to a screen", { "a", "b", "c", "d" },
                [](NavigationController& n, auto, bool animated) {
                    // Index 1 of a, b, c, d is b, so both c and d leave the stack, but only d was
                    // showing and is told.
                    n.popToViewController(*n.viewControllers()[1], animated);
                },
                { "d.willDisappear", "b.willAppear" }, { "d.didDisappear", "b.didAppear" } },
        };
        for (const auto& c : cases) {
            for (bool animated : { false, true }) {
                SCOPED_TRACE(std::string(c.name) + (animated ? ", animated" : ", not animated"));
                auto navigation = showStack(c.stack);
                c.change(*navigation, log, animated);
                // For a push this makes five events, three at once and two after the slide.
                // Without animation all five must be there on return; with it the log stops at
                // three until finishAnimations.
                EventLog all = c.atOnce;
                all.insert(all.end(), c.afterAnimation.begin(), c.afterAnimation.end());
                EXPECT_EQ(*log, animated ? c.atOnce : all);
                finishAnimations();
                // In the pass without animation this also shows that nothing is logged a second
                // time later on.
                EXPECT_EQ(*log, all);
            }
        }
    }

    // A screen left (pushed over or popped) gives back the freed memory noted while it was shown, once the slide
    // has ended.
    TEST_F(NavigationControllerTest, LeavingAScreenGivesNotedFreedMemoryBack)
    {
        const Case cases[] = {
            { "push", { "a" },
                [this](NavigationController& n, auto, bool animated) { n.pushViewController(make("b"), animated); }, {},
                {} },
            { "pop", { "a", "b" }, [](NavigationController& n, auto, bool animated) { n.popViewController(animated); },
                {}, {} },
        };
        for (const auto& c : cases) {
            for (bool animated : { false, true }) {
                SCOPED_TRACE(std::string(c.name) + (animated ? ", animated" : ", not animated"));
                auto navigation = showStack(c.stack);
                // Noted only after the stack is built, since the pushes in showStack leave screens
                // too and would use the note up.
                base::noteFreedMemory();
                c.change(*navigation, log, animated);
                if (animated) {
                    // Still sliding: nothing given back yet (true says it was still noted, and gives it back).
                    EXPECT_TRUE(base::returnNotedFreedMemory());
                    // The check above used up the note, so it is set again for the end of the
                    // slide to find.
                    base::noteFreedMemory();
                }
                finishAnimations();
                // False means no note is left, so the navigation controller has already given the
                // memory back by itself.
                EXPECT_FALSE(base::returnNotedFreedMemory());
            }
        }
    }

    TEST_F(NavigationControllerTest, StackChangesAtOnceAndViewsSwapWhenTheSlideEnds)
    {
        auto navigation = showStack({ "a" });
        // topViewController gives a plain pointer; the owning reference keeps the screen alive for
        // the checks, whatever the stack does with it.
        auto a = navigation->topViewController()->shared_from_this();
        auto b = make("b");
        navigation->pushViewController(b, true);
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(navigation->topViewController(), b.get());
        EXPECT_EQ(b->parent(), navigation.get());
        EXPECT_NE(a->view().superview(), nullptr) << "the old screen stays on screen while the new one slides in";
        finishAnimations();
        EXPECT_EQ(a->view().superview(), nullptr);
        EXPECT_EQ(b->view().frame().origin, gfx::Point(0, 0));
        EXPECT_TRUE(navigation->navigationBar().showsBackButton());
        EXPECT_EQ(navigation->navigationBar().title(), "b");

        // The popped screen is handed back to the caller, and it has lost its parent already,
        // before the slide has ended.
        auto popped = navigation->popViewController(true);
        EXPECT_EQ(popped, b);
        EXPECT_EQ(b->parent(), nullptr);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        finishAnimations();
        EXPECT_EQ(b->view().superview(), nullptr);
        EXPECT_FALSE(navigation->navigationBar().showsBackButton());
        EXPECT_EQ(navigation->popViewController(true), nullptr) << "the root is never popped";
    }

    // A screen that, as it is told it appears, resizes the area holding the navigation controller (a bottom
    // tool panel asking for its height): it is shown at the new size.
    TEST_F(NavigationControllerTest, ArrivingScreenThatResizesTheAreaFillsIt)
    {
        // Lets the test run code in the middle of a push, at the moment the arriving screen is
        // told it will appear.
        class Growing final : public ViewController {
        public:
            std::function<void()> onWillAppear;
            void viewWillAppear(bool animated) override
            {
                ViewController::viewWillAppear(animated);
                if (onWillAppear)
                    onWillAppear();
            }
        };
        for (bool animated : { false, true }) {
            SCOPED_TRACE(animated ? "animated" : "not animated");
            auto root = base::makeRef<ViewController>();
            show(root);
            auto area = View::create({ 0, 400, 390, 120 });
            root->view().addSubview(area);
            auto navigation = base::makeRef<NavigationController>(make("grid"));
            // With the bar hidden the screen has the whole area to itself, so the full height of
            // 188 can be expected below.
            navigation->setNavigationBarHidden(true);
            // Containment keeps to an order: addChild first, then the view into the area, and
            // didMoveToParent once the view is in place.
            root->addChild(navigation);
            navigation->view().setFrame(area->bounds());
            // Both flexible sizes make the navigation view follow the area; without them it would
            // stay 120 high.
            navigation->view().setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
            area->addSubview(navigation->viewRef());
            navigation->didMoveToParent(root.get());
            auto panel = base::makeRef<Growing>();
            WeakRef<View> weakArea = area;
            // Grows the area upwards by 68, from y 400 and height 120 to y 332 and height 188,
            // with the bottom edge at 520 both times. The weak reference keeps the panel from
            // holding the view it sits in.
            panel->onWillAppear = [weakArea] {
                if (auto grown = weakArea.lock())
                    grown->setFrame({ 0, 332, 390, 188 });
            };
            // The area changes size while this push is under way, so a frame worked out beforehand
            // from the height of 120 would be wrong at the end.
            navigation->pushViewController(panel, animated);
            finishAnimations();
            EXPECT_EQ(panel->view().frame(), (gfx::Rect { 0, 0, 390, 188 }));
        }
    }

    TEST_F(NavigationControllerTest, HiddenNavigationControllerSwapsWithoutAppearanceCalls)
    {
        auto navigation = base::makeRef<NavigationController>(make("a"));
        navigation->loadViewIfNeeded();
        log->clear();
        // Animation is asked for, but without a window there is nothing to slide, so the log shows
        // only that b was loaded.
        navigation->pushViewController(make("b"), true);
        EXPECT_EQ(*log, (EventLog { "b.didLoad" }));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        EXPECT_EQ(*log, (EventLog { "b.didLoad", "b.willAppear", "b.didAppear" })) << "only the top screen appears";
    }

    TEST_F(NavigationControllerTest, DelegateHearsAfterTheScreenIsShown)
    {
        struct Delegate : NavigationControllerDelegate {
            std::vector<std::string> events;
            void navigationControllerWillShow(NavigationController&, ViewController& shown, bool) override
            {
                events.push_back("will " + shown.title());
            }
            void navigationControllerDidShow(NavigationController&, ViewController& shown, bool) override
            {
                events.push_back("did " + shown.title());
            }
        } delegate;
        auto navigation = showStack({ "a" });
        // Set once the stack is up, so that showing a is not among the recorded events.
        navigation->setDelegate(&delegate);
        navigation->pushViewController(make("b"), true);
        EXPECT_EQ(delegate.events, (std::vector<std::string> { "will b" }));
        finishAnimations();
        EXPECT_EQ(delegate.events, (std::vector<std::string> { "will b", "did b" }));
        // The delegate is a local passed by plain pointer, while the window still has the
        // navigation controller as its root, so the pointer is cleared before the delegate goes
        // away.
        navigation->setDelegate(nullptr);
    }

    TEST_F(NavigationControllerTest, EdgeSwipePopsOnlyWithTwoOrMoreScreens)
    {
        // Drags one finger from x 4, close to the left edge, to 4 + 10 * 25 = 254 in ten steps,
        // and lifts it there. The clock moves on before each touch after the first, so no two
        // carry the same time.
        auto swipe = [&] {
            double t = loop.now();
            window->sendTouches({ { 7, TouchPhase::Began, { 4, 400 } } }, t);
            for (int step = 1; step <= 10; ++step) {
                loop.advance(1.0 / 60);
                window->sendTouches({ { 7, TouchPhase::Moved, { 4 + step * 25.0, 400 } } }, loop.now());
            }
            loop.advance(1.0 / 60);
            window->sendTouches({ { 7, TouchPhase::Ended, { 254, 400 } } }, loop.now());
            finishAnimations();
        };
        auto navigation = showStack({ "a" });
        swipe();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        navigation->pushViewController(make("b"), false);
        swipe();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        // The stack has one screen after either swipe, so the count alone says little; the title
        // shows that b was the one to go.
        EXPECT_EQ(navigation->topViewController()->title(), "a");
    }

    // Only the new top screen is loaded and appears: c, covered by d from the start, logs nothing,
    // and neither does a, which b was covering.
    TEST_F(NavigationControllerTest, SetViewControllersReplacesTheStack)
    {
        auto navigation = showStack({ "a", "b" });
        // Held by the test so that its parent can still be checked after the stack has let it go.
        auto b = navigation->topViewController()->shared_from_this();
        auto c = make("c");
        auto d = make("d");
        navigation->setViewControllers({ c, d }, false);
        EXPECT_EQ(navigation->viewControllers(), (std::vector<Ref<ViewController>> { c, d }));
        EXPECT_EQ(b->parent(), nullptr);
        EXPECT_EQ(*log, (EventLog { "d.didLoad", "b.willDisappear", "d.willAppear", "b.didDisappear", "d.didAppear" }));
    }

} // namespace
} // namespace ui::testing
