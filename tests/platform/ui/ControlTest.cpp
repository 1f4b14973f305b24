/*
 * Exercises Control through simulated fingers and compares the exact sequence of tracking hooks
 * and control events it produces. A driver feeds touches into a window, the control under test
 * turns them into calls on its tracking overrides and into actions for its registered targets, and
 * both write to one shared log, so their relative order can be checked. Each test builds its own
 * scene, which owns the clock, window, control, driver and log. Further tests cover highlighting,
 * competition with a gesture recognizer, the disabled state and removal of targets.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/touch/Event.h"
#include "tests/platform/ui/TouchDriver.h"

namespace ui {
namespace {

    // A slider-like control: tracking moves its value with the finger and reports each change.
    class ValueControl : public Control {
    public:
        using Control::Control;

        double value { 0 };
        // Borrowed from the scene and dereferenced without a check, so it must be set before the
        // first touch arrives.
        std::vector<std::string>* log { nullptr };

        bool beginTracking(const Touch& touch, const Event&) override
        {
            log->push_back("beginTracking");
            value = touch.location(this).x;
            return true;
        }
        bool continueTracking(const Touch& touch, const Event&) override
        {
            log->push_back("continueTracking");
            // Measured in the control's own coordinates: with its frame starting at x 100, a touch
            // at window x 150 gives 50.
            value = touch.location(this).x;
            // Sent from inside the hook, which is why "valueChanged" lands in the log after
            // "continueTracking" but before the drag event.
            sendActions(ControlEvent::ValueChanged);
            return true;
        }
        void endTracking(const Touch*, const Event*) override { log->push_back("endTracking"); }
        void cancelTracking(const Event*) override { log->push_back("cancelTracking"); }
    };

    // Member order matters: the loop comes first so that the manual clock is installed before any
    // view exists, and the driver follows the loop and window it is built from.
    struct Scene {
        ui::testing::ManualMainLoop loop;
        Ref<View> window = View::create({ 0, 0, 400, 800 });
        // Covers x 100..200 and y 100..140 in the window; the touch points in the tests are chosen
        // against these edges.
        Ref<ValueControl> control = base::makeRef<ValueControl>(gfx::Rect(100, 100, 100, 40));
        ui::testing::TouchDriver driver { loop, *window };
        std::vector<std::string> log;

        Scene()
        {
            window->addSubview(control);
            control->log = &log;
            const std::pair<ControlEvent, const char*> events[] = {
                { ControlEvent::TouchDown, "touchDown" },
                { ControlEvent::TouchDragInside, "dragInside" },
                { ControlEvent::TouchDragOutside, "dragOutside" },
                { ControlEvent::TouchDragEnter, "dragEnter" },
                { ControlEvent::TouchDragExit, "dragExit" },
                { ControlEvent::TouchUpInside, "upInside" },
                { ControlEvent::TouchUpOutside, "upOutside" },
                { ControlEvent::TouchCancel, "cancel" },
                { ControlEvent::ValueChanged, "valueChanged" },
            };
            for (auto [event, name] : events) {
                // Captured by value below, because the action outlives this iteration and needs
                // its own copy of the text.
                std::string label = name;
                // The scene's address serves as the target's identity, so a test can later remove
                // all of these actions by passing &scene.
                control->addTarget(
                    this, [this, label](Control&) { log.push_back(label); }, event);
            }
        }
    };

    using Log = std::vector<std::string>;

    TEST(ControlTest, TrackingSendsTouchEventsInOrder)
    {
        struct Case {
            const char* name;
            std::function<void(ui::testing::TouchDriver&)> play;
            Log expected;
        };
        const Case cases[] = {
            { "tap",
                [](auto& driver) {
                    driver.tap({ 150, 120 });
                },
                { "beginTracking", "touchDown", "endTracking", "upInside" } },
            { "drag within",
                [](auto& driver) {
                    driver.down(1, { 110, 120 });
                    driver.move(1, { 190, 120 });
                    driver.up(1, { 190, 120 });
                },
                { "beginTracking", "touchDown", "continueTracking", "valueChanged", "dragInside", "endTracking",
                    "upInside" } },
            { "lifted a little outside still counts as inside",
                [](auto& driver) {
                    driver.down(1, { 150, 120 });
                    // y 190 is 50 below the control's bottom edge at 140, yet it still counts as
                    // inside, so the drag reports no exit.
                    driver.move(1, { 150, 190 });
                    driver.up(1, { 150, 190 });
                },
                { "beginTracking", "touchDown", "continueTracking", "valueChanged", "dragInside", "endTracking",
                    "upInside" } },
            { "dragged away and lifted",
                [](auto& driver) {
                    driver.down(1, { 150, 120 });
                    // y 400 is 260 below the bottom edge, beyond the tolerance, so this single
                    // move yields both "dragOutside" and "dragExit".
                    driver.move(1, { 150, 400 });
                    driver.up(1, { 150, 400 });
                },
                { "beginTracking", "touchDown", "continueTracking", "valueChanged", "dragOutside", "dragExit",
                    "endTracking", "upOutside" } },
            { "cancelled",
                [](auto& driver) {
                    driver.down(1, { 150, 120 });
                    driver.cancel(1);
                },
                { "beginTracking", "touchDown", "cancelTracking", "cancel" } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh scene for each case keeps log entries and tracking state from leaking into
            // the next one.
            Scene scene;
            c.play(scene.driver);
            EXPECT_EQ(scene.log, c.expected);
            EXPECT_FALSE(scene.control->isTracking());
            EXPECT_FALSE(scene.control->isHighlighted());
        }
    }

    TEST(ControlTest, HighlightFollowsTheTouch)
    {
        Scene scene;
        scene.driver.down(1, { 150, 120 });
        EXPECT_TRUE(scene.control->isHighlighted());
        EXPECT_EQ(scene.control->state(), ControlState::Highlighted);
        scene.driver.move(1, { 150, 400 });
        EXPECT_FALSE(scene.control->isHighlighted());
        // Coming back inside during the same touch restores the highlight, and "dragEnter" is the
        // last event logged for that move.
        scene.driver.move(1, { 150, 130 });
        EXPECT_TRUE(scene.control->isHighlighted());
        EXPECT_EQ(scene.log.back(), "dragEnter");
        scene.driver.up(1, { 150, 130 });
        EXPECT_FALSE(scene.control->isHighlighted());
    }

    TEST(ControlTest, ARecognizerAboveTheControlCancelsItsTracking)
    {
        Scene scene;
        scene.window->addGestureRecognizer(PanGestureRecognizer::create());
        // Two steps of 40 points each. The log holds no "continueTracking", so the pan takes over
        // on the first move before the control sees it, and the later move and lift add nothing.
        scene.driver.drag({ 110, 120 }, { 190, 120 }, 2);
        EXPECT_EQ(scene.log, (Log { "beginTracking", "touchDown", "cancelTracking", "cancel" }));
    }

    TEST(ControlTest, DisabledControlsSwallowTouchesSilently)
    {
        Scene scene;
        int windowTouches = 0;
        class CountingWindow : public View {
        public:
            using View::View;
            int* count { nullptr };
            void touchesBegan(const TouchSet&, const Event&) override { ++*count; }
        };
        // Counts the touches that reach the window itself, which would reveal a disabled control
        // letting them through.
        auto window = base::makeRef<CountingWindow>(gfx::Rect(0, 0, 400, 800));
        window->count = &windowTouches;
        window->addSubview(scene.control);
        // The scene's own driver still sends into the old window, so the new one needs its own;
        // both share the scene's clock.
        ui::testing::TouchDriver driver(scene.loop, *window);
        scene.control->setEnabled(false);
        EXPECT_EQ(scene.control->state(), ControlState::Disabled);
        driver.tap({ 150, 120 });
        EXPECT_TRUE(scene.log.empty());
        EXPECT_EQ(windowTouches, 0);
    }

    TEST(ControlTest, TargetsCanBeRemovedByIdentityOrEvent)
    {
        Scene scene;
        int other = 0;
        // Only its address is used, as a second target identity distinct from the scene.
        int marker;
        scene.control->addTarget(
            &marker, [&](Control&) { ++other; }, ControlEvent::TouchUpInside | ControlEvent::TouchDown);
        scene.control->removeTarget(&scene, ControlEvent::AllEvents);
        // Drops one of the two events registered together; the action stays for TouchUpInside, so
        // the tap below raises the count once, not twice.
        scene.control->removeTarget(&marker, ControlEvent::TouchDown);
        scene.driver.tap({ 150, 120 });
        EXPECT_EQ(other, 1);
        // The hooks write to the log directly rather than through a target, so they remain after
        // the scene's actions are gone.
        EXPECT_EQ(scene.log, (Log { "beginTracking", "endTracking" }));
        // Sending by hand reaches the remaining actions.
        scene.control->sendActions(ControlEvent::TouchUpInside);
        EXPECT_EQ(other, 2);
    }

} // namespace
} // namespace ui
