/*
 * Checks which view gets which touch phases, and when, as recognisers hold touches back or cancel
 * them. Both the window and the target note the phases they are given, so a test can compare what
 * was delivered at each level of the view tree. Touches are sent to the window in window
 * coordinates and reach a view through hit testing. Time moves by hand, which lets a test look at
 * the log while a touch is still being held.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/touch/Event.h"
#include "tests/platform/ui/TouchDriver.h"

namespace ui {
namespace {

    // Records the touch phases it is given, with the first touch's location in its own space.
    class RecordingView : public View {
    public:
        using View::View;

        std::vector<std::string> phases;
        std::vector<gfx::Point> locations;
        // Counts the calls on this view alone, so the window's count tells how often a search from
        // the top was made.
        int hitTests { 0 };
        // When set, began and ended also go to the base class, which hands them on to the next
        // responder. Moved and cancelled stop here even then.
        bool passOn { false };

        void touchesBegan(const TouchSet& touches, const Event& event) override { note("began", touches, event); }
        void touchesMoved(const TouchSet& touches, const Event& event) override { note("moved", touches, event); }
        void touchesEnded(const TouchSet& touches, const Event& event) override { note("ended", touches, event); }
        void touchesCancelled(const TouchSet& touches, const Event& event) override
        {
            note("cancelled", touches, event);
        }
        View* hitTest(gfx::Point point, const Event* event) override
        {
            ++hitTests;
            return View::hitTest(point, event);
        }

    private:
        void note(const char* phase, const TouchSet& touches, const Event& event)
        {
            phases.push_back(phase);
            // Only the first touch of the set is located, so a call with several touches adds one
            // entry to each list.
            locations.push_back(touches.front()->location(this));
            if (passOn) {
                std::string name = phase;
                if (name == "began")
                    View::touchesBegan(touches, event);
                else if (name == "ended")
                    View::touchesEnded(touches, event);
            }
        }
    };

    struct TouchScene {
        ui::testing::ManualMainLoop loop;
        Ref<RecordingView> window = base::makeRef<RecordingView>(gfx::Rect(0, 0, 400, 800));
        Ref<RecordingView> target = base::makeRef<RecordingView>(gfx::Rect(100, 100, 100, 100));
        // Built from the loop and the window, so it must be declared after them.
        ui::testing::TouchDriver driver { loop, *window };

        TouchScene() { window->addSubview(target); }
    };

    using Phases = std::vector<std::string>;

    TEST(TouchDeliveryTest, TouchStaysWithItsViewWhereverItMoves)
    {
        TouchScene scene;
        scene.driver.drag({ 150, 150 }, { 350, 600 }, 2);
        // Two steps give two moves, and the target gets them all although the finger leaves it. It
        // does not pass them on, so the window sees none.
        EXPECT_EQ(scene.target->phases, (Phases { "began", "moved", "moved", "ended" }));
        EXPECT_TRUE(scene.window->phases.empty());
        // Locations are given in the view's own space, even far outside it.
        EXPECT_TRUE(ui::testing::pointsNear(scene.target->locations.back(), { 250, 500 }));
        // Hit testing ran once, when the touch began.
        EXPECT_EQ(scene.window->hitTests, 1);
    }

    TEST(TouchDeliveryTest, UnhandledTouchesGoUpTheResponderChain)
    {
        TouchScene scene;
        auto plain = View::create({ 10, 10, 50, 50 });
        scene.target->addSubview(plain);
        scene.target->passOn = true;
        // The plain view covers 110 to 160 in the window and is the one hit. It does not handle
        // touches, so they go to the target and from there, as passOn is set, to the window.
        scene.driver.tap({ 120, 120 });
        EXPECT_EQ(scene.target->phases, (Phases { "began", "ended" }));
        EXPECT_EQ(scene.window->phases, (Phases { "began", "ended" }));
    }

    TEST(TouchDeliveryTest, RecognitionCancelsTheViewsTouchesUnlessToldNotTo)
    {
        for (bool cancels : { true, false }) {
            SCOPED_TRACE(cancels);
            TouchScene scene;
            auto pan = PanGestureRecognizer::create();
            pan->setCancelsTouchesInView(cancels);
            // The recogniser sits on the window, not on the view that was hit, and still cancels
            // the touches of that view.
            scene.window->addGestureRecognizer(pan);
            // 5-point steps: the pan begins on the second move.
            scene.driver.drag({ 150, 150 }, { 170, 150 }, 4);
            // The second move makes the pan begin, so the target gets the cancellation in its
            // place and nothing afterwards.
            if (cancels)
                EXPECT_EQ(scene.target->phases, (Phases { "began", "moved", "cancelled" }));
            else
                EXPECT_EQ(scene.target->phases, (Phases { "began", "moved", "moved", "moved", "moved", "ended" }));
        }
    }

    TEST(TouchDeliveryTest, TouchEndedWaitsWhileADoubleTapMayStillComplete)
    {
        TouchScene scene;
        auto doubleTap = TapGestureRecognizer::create();
        doubleTap->setNumberOfTapsRequired(2);
        scene.target->addGestureRecognizer(doubleTap);

        scene.driver.tap({ 150, 150 });
        // The finger has lifted, but the view is not told yet, since a second tap could still turn
        // this touch into part of a double tap.
        EXPECT_EQ(scene.target->phases, (Phases { "began" }));
        scene.loop.advance(TapGestureRecognizer::kMaximumTapInterval);
        EXPECT_EQ(scene.target->phases, (Phases { "began", "ended" }));

        // A real double tap cancels both held touches instead, together.
        scene.target->phases.clear();
        // Leaves a gap long enough that the next tap starts a new count.
        scene.loop.advance(1);
        scene.driver.tap({ 150, 150 });
        scene.driver.tap({ 150, 150 });
        // One cancelled entry covers both touches, as they arrive in a single call.
        EXPECT_EQ(scene.target->phases, (Phases { "began", "began", "cancelled" }));
        // Running on past the tap interval shows that no held ended phase is delivered late.
        scene.loop.advance(1);
        EXPECT_EQ(scene.target->phases.size(), 3u);
    }

    TEST(TouchDeliveryTest, ASecondFingerReachesAViewOnlyWhenItTakesSeveralTouches)
    {
        for (bool multiple : { false, true }) {
            SCOPED_TRACE(multiple);
            TouchScene scene;
            scene.target->setMultipleTouchEnabled(multiple);
            scene.driver.down(1, { 120, 120 });
            scene.driver.down(2, { 180, 180 });
            // Finger 2 lifts first. With multiple touches off, neither its start nor its end may
            // reach the view, so the only ended comes from finger 1.
            scene.driver.up(2, { 180, 180 });
            scene.driver.up(1, { 120, 120 });
            if (multiple)
                EXPECT_EQ(scene.target->phases, (Phases { "began", "began", "ended", "ended" }));
            else
                EXPECT_EQ(scene.target->phases, (Phases { "began", "ended" }));
        }
    }

    TEST(TouchDeliveryTest, TapCountGrowsForQuickTapsInOnePlace)
    {
        TouchScene scene;
        std::vector<unsigned> counts;
        class CountingView : public View {
        public:
            using View::View;
            // A local class cannot use the variables of the function around it, so the list is
            // reached through a pointer, which must be set before the first touch.
            std::vector<unsigned>* counts { nullptr };
            void touchesBegan(const TouchSet& touches, const Event&) override
            {
                counts->push_back(touches[0]->tapCount());
            }
        };
        auto view = base::makeRef<CountingView>(gfx::Rect(0, 0, 400, 400));
        view->counts = &counts;
        scene.window->addSubview(view);
        scene.driver.tap({ 50, 50 });
        // Five points away still counts as the same place and gives 2. The tap at (300, 300) is
        // too far off and starts again at 1, and the last one does so because a second has passed.
        scene.driver.tap({ 55, 50 });
        scene.driver.tap({ 300, 300 });
        scene.loop.advance(1);
        scene.driver.tap({ 300, 300 });
        EXPECT_EQ(counts, (std::vector<unsigned> { 1, 2, 1, 1 }));
    }

} // namespace
} // namespace ui
