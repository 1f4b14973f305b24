/*
 * Exercises a scroll view's zooming, dragging, bouncing, paging and animated moves, and the
 * delegate calls that go with them. The fixture puts a 200 x 100 scroll view in a test window, and
 * the recording delegate logs the start and end of gestures by name while counting scroll and zoom
 * steps. Touches go through the window, and bounces, deceleration and animations progress as a
 * test advances the loop's clock. Tests therefore check a value right after the touches and again
 * once time has passed.
 */
#include "platform/ui/lists/ScrollView.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/controls/ControlTestSupport.h"

namespace ui::testing {
namespace {

    class RecordingScrollDelegate : public ScrollViewDelegate {
    public:
        // While this is null the scroll view has nothing to zoom. It is a plain pointer, and the
        // view stays alive as a subview of the scroll view.
        View* zooming { nullptr };
        std::vector<std::string> events;
        // Steps are counted apart from events because one gesture produces many of them, which
        // would make the expected event lists depend on timing.
        int scrolls { 0 };
        int zooms { 0 };
        double endedZoomScale { 0 };

        void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
        void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
        void scrollViewWillEndDragging(ScrollView&, gfx::Point, gfx::Point&) override
        {
            // The point passed by reference is left as it came, so the delegate does not change
            // where the scroll ends.
            events.push_back("willEndDragging");
        }
        void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
        {
            events.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging");
        }
        void scrollViewWillBeginDecelerating(ScrollView&) override { events.push_back("willBeginDecelerating"); }
        void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("didEndScrollingAnimation"); }
        View* viewForZooming(ScrollView&) override { return zooming; }
        void scrollViewWillBeginZooming(ScrollView&, View*) override { events.push_back("willBeginZooming"); }
        void scrollViewDidZoom(ScrollView&) override { ++zooms; }
        void scrollViewDidEndZooming(ScrollView&, View*, double scale) override
        {
            events.push_back("didEndZooming");
            endedZoomScale = scale;
        }
    };

    class ScrollViewTest : public WindowTest {
    protected:
        ScrollViewTest()
        {
            scroll = ScrollView::create({ 0, 0, 200, 100 });
            scroll->setDelegate(&delegate);
            window->addSubview(scroll);
        }
        ~ScrollViewTest() override
        {
            // One test releases the scroll view itself and leaves this null.
            if (scroll)
                scroll->setDelegate(nullptr);
        }

        // A 400 x 200 zooming view, scales 0.5 to 4.
        Ref<View> addZoomingView()
        {
            auto content = View::create({ 0, 0, 400, 200 });
            scroll->addSubview(content);
            scroll->setContentSize({ 400, 200 });
            scroll->setMinimumZoomScale(0.5);
            scroll->setMaximumZoomScale(4);
            // The delegate has to name the view before a test sets a scale, or the scale stays at
            // 1.
            delegate.zooming = content.get();
            return content;
        }

        // Moves two fingers level with each other from one distance to another, keeping their
        // midpoint at center, then lifts them. The scale asked for is about to / from: 40 to 100
        // spreads by 2.5, and 100 to 20 closes to a fifth.
        void pinch(gfx::Point center, double from, double to)
        {
            // Side is -1 for the left finger and 1 for the right, and each stands half the
            // distance from the centre.
            auto place = [&](double distance, double side) { return center + gfx::Point(side * distance / 2, 0); };
            window->sendTouches(
                { { 50, TouchPhase::Began, place(from, -1) }, { 51, TouchPhase::Began, place(from, 1) } }, loop.now());
            for (int step = 1; step <= 10; ++step) {
                // Ten equal steps, one per sixtieth of a second. From 40 to 100 the first is 46
                // and the last is 100, so the fingers are already at their end positions when they
                // lift.
                double distance = from + (to - from) * step / 10;
                loop.advance(1.0 / 60);
                window->sendTouches(
                    { { 50, TouchPhase::Moved, place(distance, -1) }, { 51, TouchPhase::Moved, place(distance, 1) } },
                    loop.now());
            }
            loop.advance(1.0 / 60);
            window->sendTouches(
                { { 50, TouchPhase::Ended, place(to, -1) }, { 51, TouchPhase::Ended, place(to, 1) } }, loop.now());
            loop.runUntilIdle();
        }

        RecordingScrollDelegate delegate;
        Ref<ScrollView> scroll;
    };

    TEST_F(ScrollViewTest, ZoomScaleScalesTheZoomingViewFromTheContentOrigin)
    {
        auto content = addZoomingView();
        scroll->setZoomScale(2);
        EXPECT_EQ(scroll->zoomScale(), 2);
        EXPECT_EQ(content->frame(), gfx::Rect(0, 0, 800, 400));
        EXPECT_EQ(content->bounds().size, gfx::Size(400, 200)) << "the zooming view keeps its bounds";
        EXPECT_EQ(scroll->contentSize(), gfx::Size(800, 400));
        // The middle of the view, (100, 50), moves to (200, 100) at twice the scale. Taking off
        // half the view's size gives the offset (100, 50).
        EXPECT_EQ(scroll->contentOffset(), gfx::Point(100, 50)) << "the middle of the visible area stays put";
        EXPECT_EQ(delegate.zooms, 1);
    }

    TEST_F(ScrollViewTest, ZoomScaleIsClampedAndSettingItAgainAppliesNewLimits)
    {
        addZoomingView();
        scroll->setZoomScale(10);
        EXPECT_EQ(scroll->zoomScale(), 4);
        scroll->setMaximumZoomScale(3);
        EXPECT_EQ(scroll->zoomScale(), 4) << "changing a limit alone does not move the scale";
        // Limits are applied when a scale is set, so setting the current 4 again brings it down to
        // the new maximum of 3.
        scroll->setZoomScale(scroll->zoomScale());
        EXPECT_EQ(scroll->zoomScale(), 3);
        scroll->setZoomScale(0.1);
        EXPECT_EQ(scroll->zoomScale(), 0.5);
        // At 0.5 the content measures 200 x 100, exactly the size of the view, so the origin is
        // the one offset in range.
        EXPECT_EQ(scroll->contentOffset(), gfx::Point(0, 0)) << "content smaller than the view rests at the origin";
    }

    TEST_F(ScrollViewTest, WithoutAZoomingViewTheScaleStaysOne)
    {
        // Raised first so that the limit cannot be what holds the scale at 1.
        scroll->setMaximumZoomScale(4);
        scroll->setZoomScale(2);
        EXPECT_EQ(scroll->zoomScale(), 1);
    }

    TEST_F(ScrollViewTest, ZoomToRectFillsTheViewWithTheRect)
    {
        addZoomingView();
        // The scale is 200 / 50 = 4 across and 100 / 25 = 4 down, and the rect's origin times 4
        // gives the offset (400, 200).
        scroll->zoomToRect({ 100, 50, 50, 25 }, false);
        EXPECT_EQ(scroll->zoomScale(), 4);
        EXPECT_EQ(scroll->contentOffset(), gfx::Point(400, 200));
        // The rect is in the zooming view's own coordinates, not in scaled ones. The whole view is
        // 400 wide even while it shows at scale 4, and 200 / 400 gives 0.5.
        scroll->zoomToRect({ 0, 0, 400, 200 }, true);
        EXPECT_EQ(scroll->zoomScale(), 4) << "animated: it starts from where it is";
        loop.advance(1);
        EXPECT_EQ(scroll->zoomScale(), 0.5);
        EXPECT_EQ(delegate.events.back(), "didEndScrollingAnimation");
    }

    TEST_F(ScrollViewTest, PinchZoomsAboutTheFingers)
    {
        addZoomingView();
        scroll->setContentOffset({ 40, 20 });
        gfx::Point fingers { 120, 60 };
        // Adding the offset to the finger position gives a point in the scaled content, and
        // dividing by the scale gives the point in the zooming view: (160, 80) here. The same sum
        // after the pinch must give the same point.
        gfx::Point underFingers = (scroll->contentOffset() + fingers) * (1 / scroll->zoomScale());
        pinch(fingers, 40, 100);
        EXPECT_GT(scroll->zoomScale(), 1.5);
        gfx::Point after = (scroll->contentOffset() + fingers) * (1 / scroll->zoomScale());
        EXPECT_TRUE(pointsNear(after, underFingers, 1e-6)) << "the content under the fingers stays under them";
        // The exact list also shows that a pinch sets off no dragging callbacks.
        EXPECT_EQ(delegate.events, (std::vector<std::string> { "willBeginZooming", "didEndZooming" }));
        EXPECT_EQ(delegate.endedZoomScale, scroll->zoomScale());
    }

    TEST_F(ScrollViewTest, PinchPastTheLimitBouncesBack)
    {
        addZoomingView();
        // The fingers close to a fifth of their distance, well below the minimum scale of 0.5.
        pinch({ 100, 50 }, 100, 20);
        EXPECT_LT(scroll->zoomScale(), 0.5) << "past the minimum while the fingers pull";
        EXPECT_TRUE(scroll->isZoomBouncing());
        // The fingers are already up, but the way back to the limit takes time. The end of zooming
        // is reported after it, with the settled scale and not the overshot one.
        loop.advance(1);
        EXPECT_EQ(scroll->zoomScale(), 0.5);
        EXPECT_EQ(delegate.events.back(), "didEndZooming");
        EXPECT_EQ(delegate.endedZoomScale, 0.5);
    }

    TEST_F(ScrollViewTest, DragDeceleratesToRestWithThePlatformCallbacks)
    {
        scroll->setContentSize({ 200, 2000 });
        // The finger moves up 60 points, so the offset grows by 60. The content allows up to 2000
        // - 100 = 1900, which leaves room to coast.
        drag(*window, { 100, 90 }, { 100, 30 }, 6);
        double released = scroll->contentOffset().y;
        EXPECT_EQ(released, 60) << "the content follows the finger";
        EXPECT_TRUE(scroll->isDecelerating());
        loop.advance(5);
        EXPECT_FALSE(scroll->isDecelerating());
        // About half a second of travel at the release speed, for the normal rate.
        EXPECT_GT(scroll->contentOffset().y, released + 100);
        EXPECT_EQ(delegate.events,
            (std::vector<std::string> { "willBeginDragging", "willEndDragging", "didEndDragging decelerating",
                "willBeginDecelerating", "didEndDecelerating" }));
        // The drag takes six steps, so a higher count shows that coasting reports its scrolling
        // too.
        EXPECT_GT(delegate.scrolls, 6);
    }

    TEST_F(ScrollViewTest, EdgesRubberBandWhenBouncingAndHoldOtherwise)
    {
        scroll->setContentSize({ 200, 400 });
        // The last argument leaves the finger down, so the stretched offset can be read before the
        // bounce begins.
        drag(*window, { 100, 10 }, { 100, 90 }, 8, false);
        double pulled = scroll->contentOffset().y;
        EXPECT_LT(pulled, 0);
        EXPECT_GT(pulled, -80) << "the content follows the finger less than one to one";
        // Ends the drag without a lift; the content still has to return to the edge.
        window->touchDispatcher().cancelAllTouches(loop.now());
        loop.advance(3);
        EXPECT_EQ(scroll->contentOffset().y, 0);

        // The same pull with bouncing off has to leave the offset at the edge.
        scroll->setBounces(false);
        drag(*window, { 100, 10 }, { 100, 90 }, 8);
        EXPECT_EQ(scroll->contentOffset().y, 0);
    }

    TEST_F(ScrollViewTest, PagingSnapsToTheNearestPageOrTheNextOnAFlick)
    {
        // A page is as wide as the view, so 500 points of content make five pages. Each drag below
        // starts from the page where the one before it came to rest.
        scroll->setFrame({ 0, 0, 100, 100 });
        scroll->setContentSize({ 500, 100 });
        scroll->setPagingEnabled(true);
        // Slowly: 60 points to the left, more than half a page.
        drag(*window, { 80, 50 }, { 20, 50 }, 60);
        loop.advance(2);
        // The drag ends at offset 60, and the nearest page is at 100.
        EXPECT_EQ(scroll->contentOffset().x, 100);
        // A short fast flick still turns one page.
        drag(*window, { 60, 50 }, { 30, 50 }, 2);
        loop.advance(2);
        // The finger brings the offset to about 130, which is nearer to 100. The speed of the
        // flick is what carries it on to 200.
        EXPECT_EQ(scroll->contentOffset().x, 200);
        // Slowly less than half a page: back where it was.
        drag(*window, { 60, 50 }, { 30, 50 }, 60);
        loop.advance(2);
        EXPECT_EQ(scroll->contentOffset().x, 200);
    }

    TEST_F(ScrollViewTest, DragAcrossTheOnlyScrollingAxisIsIgnored)
    {
        // The content is as high as the view, so sideways is the one direction left to scroll.
        scroll->setContentSize({ 1000, 100 });
        // This drag goes 80 points up and 5 across, so it counts as vertical. The next one goes
        // 100 across and 2 down, and scrolls.
        drag(*window, { 100, 90 }, { 105, 10 });
        EXPECT_EQ(scroll->contentOffset(), gfx::Point(0, 0));
        drag(*window, { 150, 50 }, { 50, 52 });
        EXPECT_GT(scroll->contentOffset().x, 0);
    }

    TEST_F(ScrollViewTest, AWheelStepAcrossItsOnlyAxisIsLeftToTheViewOutside)
    {
        // A row that scrolls sideways, let go past its start: it bounces back.
        scroll->setContentSize({ 1000, 100 });
        drag(*window, { 50, 50 }, { 150, 50 }, 8);
        loop.advance(1.0 / 60);
        double bouncing = scroll->contentOffset().x;
        // The rest of the test means nothing unless the row is still past its start, so it stops
        // here if it is not.
        ASSERT_LT(bouncing, 0);
        EXPECT_FALSE(scroll->scrollBy({ 0, 40 })) << "the list the row lies in takes the step";
        // A refused step must not touch the offset either, or it would cut the bounce short.
        EXPECT_EQ(scroll->contentOffset().x, bouncing);
        loop.advance(3);
        EXPECT_EQ(scroll->contentOffset().x, 0);
    }

    TEST_F(ScrollViewTest, AnimatedOffsetAndScrollRectToVisible)
    {
        scroll->setContentSize({ 200, 1000 });
        scroll->setContentOffset({ 0, 300 }, true);
        // An animated move changes nothing until time passes.
        EXPECT_EQ(scroll->contentOffset().y, 0);
        loop.advance(ScrollView::kAnimationDuration + 0.05);
        EXPECT_EQ(scroll->contentOffset().y, 300);
        EXPECT_EQ(delegate.events, (std::vector<std::string> { "didEndScrollingAnimation" }));
        scroll->scrollRectToVisible({ 0, 500, 10, 40 }, false);
        // Scrolls just far enough: the rect ends at 540, and 540 - 100 = 440 brings that edge to
        // the bottom of the view.
        EXPECT_EQ(scroll->contentOffset().y, 440);
        scroll->scrollRectToVisible({ 0, 450, 10, 40 }, false);
        // The view now shows 440 to 540, and the rect covers 450 to 490.
        EXPECT_EQ(scroll->contentOffset().y, 440) << "already visible";
        scroll->setContentInset({ 20, 0, 0, 0 });
        EXPECT_EQ(scroll->minimumContentOffset(), gfx::Point(0, -20));
        // The result tells whether the offset moved. The first step is cut off at 1000 - 100 = 900
        // and still counts; from there the next one has nowhere to go and returns false.
        EXPECT_TRUE(scroll->scrollBy({ 0, 5000 }));
        EXPECT_EQ(scroll->contentOffset().y, 900) << "kept in range";
        EXPECT_FALSE(scroll->scrollBy({ 0, 10 }));
    }

    TEST_F(ScrollViewTest, RemovedMidDragItStopsListening)
    {
        scroll->setContentSize({ 200, 1000 });
        // The finger lands on content, which the touch keeps alive; the scroll view itself goes away.
        scroll->addSubview(View::create({ 0, 0, 200, 1000 }));
        // The finger stays down, so the drag is still under way when the scroll view is taken out.
        drag(*window, { 100, 90 }, { 100, 40 }, 5, false);
        ASSERT_TRUE(scroll->isDragging());
        WeakRef<ScrollView> weak = scroll;
        scroll->setDelegate(nullptr);
        scroll->removeFromSuperview();
        scroll = nullptr;
        // The window and the fixture have let go by now, so an unexpired reference would mean that
        // the touch or a pending callback still owns the scroll view.
        EXPECT_TRUE(weak.expired());
        // Continues the finger that drag put down, which has touch id 1, after the scroll view is
        // gone.
        window->sendTouches({ { 1, TouchPhase::Moved, { 100, 20 } } }, loop.now());
        window->touchDispatcher().cancelAllTouches(loop.now());
        // Gives any work still pending in the loop the time to run with the scroll view destroyed.
        loop.advance(1);
        EXPECT_TRUE(delegate.events.size() == 1) << "only the drag's start was heard";
    }

} // namespace
} // namespace ui::testing
