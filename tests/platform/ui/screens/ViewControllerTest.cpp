/*
 * Tests the life of a screen: when its view loads, the order of its appearance events, and its
 * links to children, ancestors and the window. Screens from the fixture's make write their events
 * under their own name to one shared log. Tests compare that log whole, so an extra, missing or
 * reordered event fails, and they clear it to look at a later step alone.
 */
#include "platform/ui/screens/ViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    using ViewControllerTest = ScreenTest;

    TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstUseAndFillsTheScreen)
    {
        auto screen = make("a");
        // Must come before the first call to view(), which loads the view and logs didLoad.
        EXPECT_FALSE(screen->isViewLoaded());
        EXPECT_TRUE(log->empty());
        View& first = screen->view();
        View& second = screen->view();
        EXPECT_EQ(&first, &second);
        EXPECT_EQ(*log, (EventLog { "a.didLoad" }));
        EXPECT_EQ(first.bounds().size, Screen::main().bounds().size);
        EXPECT_EQ(first.viewController(), screen.get());
    }

    TEST_F(ViewControllerTest, RootScreenAppearsWithTheWindowAndDisappearsWhenReplaced)
    {
        auto first = make("a");
        // Becoming the root loads the view even though the window is still hidden; the appearance
        // events wait for makeKeyAndVisible.
        window->setRootViewController(first);
        EXPECT_EQ(*log, (EventLog { "a.didLoad" })) << "an invisible window shows nothing yet";
        window->makeKeyAndVisible();
        EXPECT_EQ(*log, (EventLog { "a.didLoad", "a.willAppear", "a.didAppear" }));
        EXPECT_EQ(first->view().frame(), window->bounds());

        log->clear();
        auto second = make("b");
        window->setRootViewController(second);
        // The old screen has fully disappeared before the new one even loads its view.
        EXPECT_EQ(*log, (EventLog { "a.willDisappear", "a.didDisappear", "b.didLoad", "b.willAppear", "b.didAppear" }));
        EXPECT_EQ(first->view().superview(), nullptr);
    }

    TEST_F(ViewControllerTest, LayoutPassesReachTheScreen)
    {
        auto screen = make("a");
        show(screen);
        // Showing the screen may already have run layout passes, so the test counts from here
        // rather than from zero.
        int before = screen->layoutCount;
        screen->view().setNeedsLayout();
        // setNeedsLayout only marks the view; this call runs the pass at once, and it must reach
        // the screen exactly once.
        screen->view().layoutIfNeeded();
        EXPECT_EQ(screen->layoutCount, before + 1);
    }

    TEST_F(ViewControllerTest, ChildContainmentSetsParentAndForwardsAppearance)
    {
        auto container = make("container");
        show(container);
        auto child = make("child");
        // Containment takes three steps: addChild links the two screens, the child's view is sized
        // and added to the container's, and didMoveToParent completes the move.
        container->addChild(child);
        EXPECT_EQ(child->parent(), container.get());
        EXPECT_EQ(container->children().size(), 1u);
        child->view().setFrame(container->view().bounds());
        container->view().addSubview(child->viewRef());
        child->didMoveToParent(container.get());
        // The container was shown above but has no events here, so show must leave the log empty.
        EXPECT_EQ(*log, (EventLog { "child.didLoad", "child.willAppear", "child.didAppear" }))
            << "a child placed in a visible container appears";

        log->clear();
        window->setRootViewController(make("other"));
        // Both screens get willDisappear, container first, before either gets didDisappear, and
        // only then does the new root load.
        EXPECT_EQ(*log,
            (EventLog { "container.willDisappear", "child.willDisappear", "container.didDisappear",
                "child.didDisappear", "other.didLoad", "other.willAppear", "other.didAppear" }));

        log->clear();
        // The local references keep container and child alive after the window has let go of its
        // root, so they can still be taken apart and checked.
        child->view().removeFromSuperview();
        child->removeFromParent();
        EXPECT_EQ(child->parent(), nullptr);
        EXPECT_TRUE(container->children().empty());
        EXPECT_TRUE(log->empty()) << "a child of a hidden container has nothing to disappear from";
    }

    TEST_F(ViewControllerTest, NavigationControllerIsFoundThroughAncestors)
    {
        auto inner = make("inner");
        auto page = make("page");
        auto navigation = base::makeRef<NavigationController>(page);
        // Makes the chain inner, page, navigation, so the lookup from inner has to climb two
        // parents.
        page->addChild(inner);
        EXPECT_EQ(inner->navigationController(), navigation.get());
        EXPECT_EQ(page->navigationController(), navigation.get());
        // The search starts above the screen itself, so a navigation controller does not find
        // itself.
        EXPECT_EQ(navigation->navigationController(), nullptr);
    }

    TEST_F(ViewControllerTest, OutermostAncestorIsTheTopOfTheParentChain)
    {
        auto inner = make("inner");
        auto page = make("page");
        auto navigation = base::makeRef<NavigationController>(page);
        page->addChild(inner);
        EXPECT_EQ(&inner->outermostAncestor(), navigation.get()) << "past the direct parent";
        EXPECT_EQ(&navigation->outermostAncestor(), navigation.get()) << "a screen without a parent is its own";
        // Cuts the chain at its lowest link: inner has no parent now and becomes its own outermost
        // ancestor.
        inner->removeFromParent();
        EXPECT_EQ(&inner->outermostAncestor(), inner.get()) << "a removed child no longer reaches the container";
    }

    TEST_F(ViewControllerTest, ResponderChainRunsFromViewThroughScreenToWindow)
    {
        auto screen = make("a");
        show(screen);
        auto subview = View::create({ 0, 0, 10, 10 });
        screen->view().addSubview(subview);
        // The order is subview, screen's view, screen, window: the screen sits between its own
        // view and whatever holds it.
        EXPECT_EQ(subview->nextResponder(), &screen->view());
        EXPECT_EQ(screen->view().nextResponder(), screen.get());
        EXPECT_EQ(screen->nextResponder(), window.get());
        EXPECT_EQ(screen->window(), window.get());
    }

} // namespace
} // namespace ui::testing
