/*
 * Plays scripted touches through a small view tree and checks which states the gesture recognisers
 * report, and in what order. Time comes from a hand-driven main loop, so waiting for a further tap
 * or a long press takes an explicit advance of the loop. Handlers write into logs or counters
 * local to the test, and the expectations read them once the touches have been sent. The later
 * tests cover arbitration, where delegates and failure requirements decide which of several
 * recognisers on the same touches may begin.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "tests/platform/ui/TouchDriver.h"

namespace ui {
namespace {

    using State = GestureRecognizerState;
    using ui::testing::pointsNear;

    // Notes every state a recogniser reports.
    struct StateLog {
        std::vector<State> states;
        // The returned action captures this, so the log must stay in place while the recogniser
        // can still call it. A state is logged only when the handler runs; an empty log means that
        // the recogniser never reported anything.
        GestureRecognizer::Action recorder()
        {
            return [this](GestureRecognizer& recognizer) { states.push_back(recognizer.state()); };
        }
    };

    // A fresh window with one target view that covers 100 to 300 on both axes in window
    // coordinates. Touch positions given to the driver are window coordinates too, so (150, 150)
    // is the point (50, 50) of the target.
    struct Scene {
        ui::testing::ManualMainLoop loop;
        Ref<View> window = View::create({ 0, 0, 400, 800 });
        Ref<View> target = View::create({ 100, 100, 200, 200 });
        // The driver is built from the loop and the window, so it has to be declared after both:
        // members are initialised in the order of their declaration.
        ui::testing::TouchDriver driver { loop, *window };

        Scene() { window->addSubview(target); }

        // A pan on the target that logs its states, asking the delegate when there is one.
        Ref<PanGestureRecognizer> addLoggedPan(StateLog& log, GestureRecognizerDelegate* delegate = nullptr)
        {
            auto pan = PanGestureRecognizer::create(log.recorder());
            if (delegate)
                pan->setDelegate(delegate);
            target->addGestureRecognizer(pan);
            return pan;
        }
    };

    TEST(GestureRecognizerTest, TapsAreCountedWithinTheTapInterval)
    {
        struct Case {
            const char* name;
            unsigned tapsRequired;
            // Seconds to let pass before each tap, one entry per tap, so the length of the list is
            // also the number of taps.
            std::vector<double> pausesBeforeTaps;
            int expectedRecognitions;
        };
        // The pauses of 0.2 and 0.5 seconds lie on either side of the longest gap that a double
        // tap allows.
        const Case cases[] = {
            { "single tap", 1, { 0 }, 1 },
            { "two single taps", 1, { 0, 1 }, 2 },
            { "double tap", 2, { 0, 0.2 }, 1 },
            { "too slow for a double tap", 2, { 0, 0.5 }, 0 },
            { "one tap of a double", 2, { 0 }, 0 },
        };
        for (auto& c : cases) {
            // Names the failing case in the output, since all cases share the same expectations.
            SCOPED_TRACE(c.name);
            Scene scene;
            int recognitions = 0;
            auto tap = TapGestureRecognizer::create([&](GestureRecognizer& r) {
                // A tap has no Began or Changed step: its handler runs once per recognition, with
                // the state already Ended.
                EXPECT_EQ(r.state(), State::Ended);
                ++recognitions;
            });
            tap->setNumberOfTapsRequired(c.tapsRequired);
            scene.target->addGestureRecognizer(tap);
            for (double pause : c.pausesBeforeTaps) {
                scene.loop.advance(pause);
                scene.driver.tap({ 150, 150 });
            }
            // Lets a tap that still waits for a second one run out of time. Only then is a
            // half-finished double tap back in Possible, as checked below.
            scene.loop.advance(1);
            EXPECT_EQ(recognitions, c.expectedRecognitions);
            EXPECT_EQ(tap->state(), State::Possible);
        }
    }

    TEST(GestureRecognizerTest, TapFailsWhenTheFingerWanders)
    {
        Scene scene;
        int recognitions = 0;
        scene.target->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++recognitions; }));
        // Both ends lie inside the target, so it is the distance moved that rules out the tap, not
        // the finger leaving the view.
        scene.driver.drag({ 110, 110 }, { 200, 200 });
        EXPECT_EQ(recognitions, 0);
    }

    TEST(GestureRecognizerTest, SingleTapWaitsForTheDoubleTapOnlyWhenRequired)
    {
        struct Case {
            const char* name;
            bool requireFailure;
            int taps;
            int expectedSingles;
            int expectedDoubles;
        };
        // Without the requirement the single tap fires for each of the two taps and the double tap
        // fires as well. With it, a completed double tap suppresses both singles, and a lone tap
        // is held back until no second tap can follow.
        const Case cases[] = {
            { "independent, double tapped", false, 2, 2, 1 },
            { "waiting, double tapped", true, 2, 0, 1 },
            { "waiting, tapped once", true, 1, 1, 0 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            Scene scene;
            int singles = 0;
            int doubles = 0;
            auto single = TapGestureRecognizer::create([&](GestureRecognizer&) { ++singles; });
            auto twice = TapGestureRecognizer::create([&](GestureRecognizer&) { ++doubles; });
            twice->setNumberOfTapsRequired(2);
            if (c.requireFailure)
                single->requireToFail(*twice);
            scene.target->addGestureRecognizer(single);
            scene.target->addGestureRecognizer(twice);
            for (int i = 0; i < c.taps; ++i)
                scene.driver.tap({ 150, 150 });
            // Only this case has a result that is still pending here; the checks after the advance
            // cover the final counts of all three.
            if (c.requireFailure && c.taps == 1) {
                // The single tap fires once the double tap has given up.
                EXPECT_EQ(singles, 0);
            }
            // Moves past the tap interval, so that the double tap fails and releases the single
            // tap that waits for it.
            scene.loop.advance(1);
            EXPECT_EQ(singles, c.expectedSingles);
            EXPECT_EQ(doubles, c.expectedDoubles);
        }
    }

    TEST(GestureRecognizerTest, LongPressBeginsAfterTheMinimumDuration)
    {
        struct Case {
            const char* name;
            // Plays the touches of one case. It gets the driver and the loop because the length of
            // the hold matters as much as the position.
            std::function<void(ui::testing::TouchDriver&, ui::testing::ManualMainLoop&)> play;
            // The exact sequence the handler must see. It is empty where the press fails before it
            // begins, as a failure is not reported.
            std::vector<State> expected;
        };
        const Case cases[] = {
            { "held, moved, lifted",
                [](auto& driver, auto& loop) {
                    driver.down(1, { 150, 150 });
                    // Holding for 0.5 seconds is enough to begin with the default settings, while
                    // the 0.3 seconds of the next case are not.
                    loop.advance(0.5);
                    // Once the press has begun, movement no longer makes it fail: these 30 points
                    // are reported as Changed.
                    driver.move(1, { 180, 150 });
                    driver.up(1, { 180, 150 });
                },
                { State::Began, State::Changed, State::Ended } },
            { "lifted too soon",
                [](auto& driver, auto& loop) {
                    driver.down(1, { 150, 150 });
                    loop.advance(0.3);
                    driver.up(1, { 150, 150 });
                    // Time that passes after the finger has lifted must not start the press late.
                    loop.advance(1);
                },
                {} },
            { "moved before it began",
                [](auto& driver, auto& loop) {
                    driver.down(1, { 150, 150 });
                    // A move of 20 points before the press begins makes it fail for good, even
                    // though the finger then stays down for a full second.
                    driver.move(1, { 170, 150 });
                    loop.advance(1);
                    driver.up(1, { 170, 150 });
                },
                {} },
            { "cancelled after it began",
                [](auto& driver, auto& loop) {
                    driver.down(1, { 150, 150 });
                    loop.advance(0.6);
                    // A cancelled touch ends a press that has begun with Cancelled in place of
                    // Ended.
                    driver.cancel(1);
                },
                { State::Began, State::Cancelled } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            Scene scene;
            StateLog log;
            scene.target->addGestureRecognizer(LongPressGestureRecognizer::create(log.recorder()));
            c.play(scene.driver, scene.loop);
            EXPECT_EQ(log.states, c.expected);
        }
    }

    TEST(GestureRecognizerTest, PanReportsTranslationLocationAndVelocity)
    {
        Scene scene;
        // The target is scaled 2x, so window distances are halved in its space.
        scene.target->setTransform(gfx::AffineTransform::makeScale(2, 2));
        std::vector<gfx::Point> translations;
        gfx::Point beganLocation;
        auto pan = PanGestureRecognizer::create([&](GestureRecognizer& recognizer) {
            auto& p = static_cast<PanGestureRecognizer&>(recognizer);
            // The location is asked for in window space and the translation in the target's space,
            // so both conversions are checked on the same event.
            if (p.state() == State::Began)
                beganLocation = p.location(scene.window.get());
            translations.push_back(p.translation(scene.target.get()));
        });
        scene.target->addGestureRecognizer(pan);

        scene.driver.down(1, { 200, 200 });
        // Five points are too few to begin a pan, but the 12 points reached by the next move are
        // enough.
        scene.driver.move(1, { 205, 200 });
        EXPECT_EQ(pan->state(), State::Possible);
        scene.driver.move(1, { 212, 200 });
        EXPECT_EQ(pan->state(), State::Began);
        // Counted from touch-down, in the target's (scaled) space.
        EXPECT_TRUE(pointsNear(translations.back(), { 6, 0 }));
        EXPECT_TRUE(pointsNear(beganLocation, { 212, 200 }));
        // Now 32 points right and 20 down from touch-down, which halve to (16, 10). The
        // translation is a running total, not the size of the last step.
        scene.driver.move(1, { 232, 220 });
        EXPECT_TRUE(pointsNear(translations.back(), { 16, 10 }));
        // A handler that resets the translation sees only the next step.
        pan->setTranslation({ 0, 0 }, scene.target.get());
        // Ten window points after the reset give 10 / 2 = 5 in the target's space.
        scene.driver.move(1, { 242, 220 });
        EXPECT_TRUE(pointsNear(translations.back(), { 5, 0 }));
        scene.driver.up(1, { 242, 220 });
        // The recogniser has reported Ended and gone back to Possible by the time the call
        // returns, so the end of the pan shows in the handler's records and not in the state read
        // here.
        EXPECT_EQ(pan->state(), State::Possible);
        // One call each for Began and Ended and two for Changed. The move of 5 points came before
        // the pan began and gave no call.
        EXPECT_EQ(translations.size(), 4u);
        EXPECT_TRUE(pointsNear(translations.back(), { 5, 0 }));
    }

    TEST(GestureRecognizerTest, PanVelocityFollowsASteadyFingerThroughTranslationResets)
    {
        Scene scene;
        gfx::Point velocity;
        auto pan = PanGestureRecognizer::create([&](GestureRecognizer& recognizer) {
            auto& p = static_cast<PanGestureRecognizer&>(recognizer);
            if (p.state() == State::Changed) {
                velocity = p.velocity(scene.window.get());
                // Zeroing the translation at each change must not disturb the velocity, which has
                // to come from the finger's own movement.
                p.setTranslation({ 0, 0 }, nullptr);
            }
        });
        scene.target->addGestureRecognizer(pan);
        // 10 points per frame to the right and 5 down: 600 and 300 points per second.
        scene.driver.drag({ 110, 150 }, { 290, 240 }, 18, false);
        // The drag covers 180 by 90 points in 18 steps and leaves the finger down, so the last
        // value stored comes from a move and not from the lift.
        EXPECT_NEAR(velocity.x, 600, 1e-6);
        EXPECT_NEAR(velocity.y, 300, 1e-6);
    }

    TEST(GestureRecognizerTest, RecognizerCancelledAfterItBeganGetsNoEndStep)
    {
        struct Case {
            const char* name;
            // Breaks off a pan that is under way. It gets the scene and the recogniser because the
            // cases act on the touch, the recogniser, the view or the dispatcher.
            std::function<void(Scene&, GestureRecognizer&)> interrupt;
        };
        const Case cases[] = {
            { "touch cancelled", [](Scene& scene, GestureRecognizer&) { scene.driver.cancel(1); } },
            { "recogniser disabled", [](Scene&, GestureRecognizer& recognizer) { recognizer.setEnabled(false); } },
            { "recogniser removed",
                [](Scene& scene, GestureRecognizer& recognizer) {
                    // The test's own reference keeps the recogniser alive after the view lets go
                    // of it.
                    scene.target->removeGestureRecognizer(recognizer);
                } },
            { "window lost focus",
                [](Scene& scene, GestureRecognizer&) {
                    scene.driver.dispatcher().cancelAllTouches(scene.loop.now());
                } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            Scene scene;
            StateLog log;
            auto pan = scene.addLoggedPan(log);
            // Steps of 10 points make the pan begin, and the final false leaves finger 1 down so
            // that there is a gesture to interrupt.
            scene.driver.drag({ 150, 150 }, { 200, 150 }, 5, false);
            c.interrupt(scene, *pan);
            // The finger carries on as if nothing had happened. Neither this move nor the lift may
            // add a step after Cancelled.
            scene.driver.move(1, { 220, 150 });
            scene.driver.up(1, { 220, 150 });
            // Guards the calls to front and back below, which are undefined on an empty vector.
            ASSERT_GE(log.states.size(), 2u);
            EXPECT_EQ(log.states.front(), State::Began);
            EXPECT_EQ(log.states.back(), State::Cancelled);
            EXPECT_EQ(std::count(log.states.begin(), log.states.end(), State::Ended), 0);
        }
    }

    // The object rules of the editor: pinch and rotation run together, the move pan runs alone.
    class ObjectArbiter : public GestureRecognizerDelegate {
    public:
        // Compared by address to tell the move pan from other pans. While it is null it matches no
        // recogniser.
        GestureRecognizer* move { nullptr };
        bool selected { true };

        // Refuses every recogniser while the object is not selected, whatever the touches do.
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return selected; }
        bool gestureRecognizerShouldRecognizeSimultaneously(
            GestureRecognizer& first, GestureRecognizer& second) override
        {
            // The move pan is refused in either position, since the pair may be asked about in
            // either order.
            if (&first == move || &second == move)
                return false;
            bool firstIsPinch = dynamic_cast<PinchGestureRecognizer*>(&first);
            bool secondIsPan = dynamic_cast<PanGestureRecognizer*>(&second);
            // Of the remaining pairs only a pinch asked about together with some other pan is
            // refused, so pinch and rotation may run together whichever comes first.
            return !(firstIsPinch && secondIsPan);
        }
    };

    TEST(GestureRecognizerTest, ArbitrationLetsPinchAndRotationRunTogetherAndThePanAlone)
    {
        struct Case {
            const char* name;
            bool twoFingers;
            bool selected;
            bool panBegins;
            bool pinchBegins;
            bool rotationBegins;
        };
        // The expected values state which of the three recognisers may begin. In the last case the
        // fingers move as in the second, so only the delegate's refusal can keep the pinch and the
        // rotation from beginning.
        const Case cases[] = {
            { "one finger drags", false, true, true, false, false },
            { "two fingers pinch and turn", true, true, false, true, true },
            { "unselected object ignores both", true, false, false, false, false },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            Scene scene;
            ObjectArbiter arbiter;
            arbiter.selected = c.selected;
            StateLog panLog, pinchLog, rotationLog;
            auto pan = PanGestureRecognizer::create(panLog.recorder());
            // With two fingers down the pan is out of the running, which leaves the touches to the
            // pinch and the rotation.
            pan->setMaximumNumberOfTouches(1);
            auto pinch = PinchGestureRecognizer::create(pinchLog.recorder());
            auto rotation = RotationGestureRecognizer::create(rotationLog.recorder());
            // Must be set before any touch is sent, or the arbiter would not know the pan as the
            // one that runs alone.
            arbiter.move = pan.get();
            for (Ref<GestureRecognizer> recognizer : std::vector<Ref<GestureRecognizer>> { pan, pinch, rotation }) {
                recognizer->setDelegate(&arbiter);
                scene.target->addGestureRecognizer(recognizer);
            }
            // Two fingers around (200, 200) double their spread from 60 to 120 while they turn by
            // 0.6 radians, enough for both gestures to begin. One finger just drags diagonally.
            if (c.twoFingers)
                scene.driver.twoFingers({ 200, 200 }, 60, 120, 0, 0.6);
            else
                scene.driver.drag({ 150, 150 }, { 250, 250 });
            // The emptiness test has to come first, as front may not be called on an empty vector.
            // A recogniser that never began leaves its log empty.
            auto began = [](const StateLog& log) { return !log.states.empty() && log.states.front() == State::Began; };
            EXPECT_EQ(began(panLog), c.panBegins);
            EXPECT_EQ(began(pinchLog), c.pinchBegins);
            EXPECT_EQ(began(rotationLog), c.rotationBegins);
        }
    }

    TEST(GestureRecognizerTest, WithoutPermissionTheFirstToBeginWins)
    {
        Scene scene;
        StateLog pinchLog, rotationLog;
        // Neither recogniser gets a delegate here, so nothing allows them to run at the same time.
        auto pinch = PinchGestureRecognizer::create(pinchLog.recorder());
        auto rotation = RotationGestureRecognizer::create(rotationLog.recorder());
        scene.target->addGestureRecognizer(pinch);
        scene.target->addGestureRecognizer(rotation);
        // The fingers spread before they turn, so the pinch begins first and the rotation is shut out.
        scene.driver.twoFingers({ 200, 200 }, 40, 140, 0, 0.4);
        ASSERT_FALSE(pinchLog.states.empty());
        EXPECT_EQ(pinchLog.states.front(), State::Began);
        EXPECT_EQ(pinchLog.states.back(), State::Ended);
        // The fingers do turn by 0.4 radians, yet the rotation reports no state at all, not even a
        // cancellation, because it never began.
        EXPECT_TRUE(rotationLog.states.empty());
    }

    TEST(GestureRecognizerTest, AFingerOfATwoFingerGestureIsNoTapOrLongPressOfItsOwn)
    {
        // The canvas (the target) turns or pinches with two fingers and allows every pair to run together; a
        // finger rests on an object inside it whose tap and long press may begin on their own.
        struct AllowAll : GestureRecognizerDelegate {
            bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override
            {
                return true;
            }
        };
        enum class Other { Turns, Spreads, Rests };
        struct Case {
            const char* name;
            Other other;
            // How long the fingers stay down, in seconds. At 0.3 the touch on the object is still
            // short enough for a tap, while 1.2 is long enough for a long press.
            double held;
            bool objectGestureFires;
        };
        // In the slow case the angle reaches 0.6 * 0.5 / 1.2 = 0.25 radians after half a second,
        // when the long press would begin, so the rotation has to be recognised before that to
        // keep the press from firing.
        const Case cases[] = {
            { "the other finger turns", Other::Turns, 0.3, false },
            { "the other finger turns slowly", Other::Turns, 1.2, false },
            { "the other finger spreads", Other::Spreads, 0.3, false },
            // No gesture of two fingers begins: a finger held on the canvas leaves the object's tap alone.
            { "the other finger rests", Other::Rests, 0.3, true },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            Scene scene;
            AllowAll allowAll;
            StateLog rotationLog, pinchLog;
            auto rotation = RotationGestureRecognizer::create(rotationLog.recorder());
            auto pinch = PinchGestureRecognizer::create(pinchLog.recorder());
            rotation->setDelegate(&allowAll);
            pinch->setDelegate(&allowAll);
            scene.target->addGestureRecognizer(rotation);
            scene.target->addGestureRecognizer(pinch);
            // In window coordinates the object covers 120 to 160 on both axes, with the resting
            // finger at its centre.
            auto object = View::create({ 20, 20, 40, 40 });
            scene.target->addSubview(object);
            int taps = 0;
            int presses = 0;
            object->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; }));
            object->addGestureRecognizer(LongPressGestureRecognizer::create([&](GestureRecognizer& r) {
                // Counts a press once, however many Changed and Ended steps follow.
                if (r.state() == State::Began)
                    ++presses;
            }));

            // Finger 2 rests on the object; finger 1 moves about it on the canvas.
            gfx::Point resting { 140, 140 };
            double radius = 100;
            // Both touches begin in one event. Finger 1 starts at (240, 140), on the target but
            // outside the object.
            scene.driver.send(
                { { 1, TouchPhase::Began, { resting.x + radius, resting.y } }, { 2, TouchPhase::Began, resting } });
            int steps = int(c.held / ui::testing::TouchDriver::kStep);
            gfx::Point first { resting.x + radius, resting.y };
            for (int i = 1; i <= steps; ++i) {
                // Runs from just above 0 to exactly 1, so the finger ends at 0.6 radians or at
                // twice the radius whatever the number of steps.
                double t = double(i) / steps;
                if (c.other == Other::Turns)
                    first = resting + gfx::Point(std::cos(0.6 * t), std::sin(0.6 * t)) * radius;
                else if (c.other == Other::Spreads)
                    first = { resting.x + radius * (1 + t), resting.y };
                // The clock advances before each event, as both the tap and the long press depend
                // on how much time has passed.
                scene.loop.advance(ui::testing::TouchDriver::kStep);
                scene.driver.send({ { 1, TouchPhase::Moved, first }, { 2, TouchPhase::Moved, resting } });
            }
            scene.loop.advance(ui::testing::TouchDriver::kStep);
            // The finger on the object lifts first, while finger 1 is still down. This is the
            // moment when a tap could be recognised.
            scene.driver.send({ { 2, TouchPhase::Ended, resting } });
            scene.driver.up(1, first);
            // Gives anything still waiting on the clock its chance to fire before the counts are
            // read.
            scene.loop.advance(1);

            // Confirms that the premise of the case holds: a two-finger gesture must begin unless
            // the other finger rests. Otherwise a missing tap would prove nothing.
            bool twoFingerGesture = !rotationLog.states.empty() || !pinchLog.states.empty();
            EXPECT_EQ(twoFingerGesture, c.other != Other::Rests);
            // Either a tap or a press counts as the object's gesture, so the slow case is covered
            // by the same check as the quick ones.
            EXPECT_EQ(taps + presses > 0, c.objectGestureFires) << taps << " taps, " << presses << " presses";
        }
    }

    TEST(GestureRecognizerTest, PinchScaleAndRotationCanBeResetEachStep)
    {
        Scene scene;
        double accumulatedScale = 1;
        double accumulatedRotation = 0;
        auto pinch = PinchGestureRecognizer::create([&](GestureRecognizer& r) {
            auto& p = static_cast<PinchGestureRecognizer&>(r);
            // Began has to be counted as well, because it carries the change built up between
            // touch-down and recognition. Leaving it out would make the product fall short of 2.
            if (p.state() == State::Began || p.state() == State::Changed) {
                accumulatedScale *= p.scale();
                // With the scale set back to 1, the next call gives only the factor since this
                // one. The factors multiply up to 100 / 50 = 2.
                p.setScale(1);
            }
        });
        auto rotation = RotationGestureRecognizer::create([&](GestureRecognizer& r) {
            auto& p = static_cast<RotationGestureRecognizer&>(r);
            if (p.state() == State::Began || p.state() == State::Changed) {
                // Rotations add where scales multiply, so the neutral value to reset to is 0 and
                // not 1.
                accumulatedRotation += p.rotation();
                p.setRotation(0);
            }
        });
        struct AllowAll : GestureRecognizerDelegate {
            bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override
            {
                return true;
            }
        } allowAll;
        // Both must run at once. Without this permission the first to begin would shut the other
        // out and one total would stay at its start value.
        pinch->setDelegate(&allowAll);
        rotation->setDelegate(&allowAll);
        scene.target->addGestureRecognizer(pinch);
        scene.target->addGestureRecognizer(rotation);
        // Twice as far apart and a quarter turn further, crossing the half-turn line on the way.
        scene.driver.twoFingers({ 200, 200 }, 50, 100, 2.8, 2.8 + 1.5707963, 20);
        EXPECT_NEAR(accumulatedScale, 2, 1e-9);
        // The angle runs from 2.8 to about 4.37 and passes pi on the way. A wrapped angle would
        // jump by a full turn there and give about 1.57 - 6.28 = -4.71.
        EXPECT_NEAR(accumulatedRotation, 1.5707963, 1e-6);
    }

    TEST(GestureRecognizerTest, ShouldBeginFalseLeavesTheTouchesToTheView)
    {
        struct Refuse : GestureRecognizerDelegate {
            bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
        } refuse;
        Scene scene;
        StateLog log;
        auto pan = scene.addLoggedPan(log, &refuse);
        // The drag is long enough for a pan to begin, and the finger stays down so that the
        // refused state can be looked at.
        scene.driver.drag({ 150, 150 }, { 250, 150 }, 5, false);
        // A refused recogniser stays Failed for as long as the touch lasts; the lift below takes
        // it back to Possible, ready for the next one.
        EXPECT_EQ(pan->state(), State::Failed);
        scene.driver.up(1, { 250, 150 });
        EXPECT_TRUE(log.states.empty());
        EXPECT_EQ(pan->state(), State::Possible);
    }

    TEST(GestureRecognizerTest, FailureRequirementsThatLoopDoNotHangTheGesture)
    {
        // A delegate that says yes to every question makes each tap wait for the other.
        struct YesToAll : GestureRecognizerDelegate {
            bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override
            {
                return true;
            }
            // Together with the next method, this puts a requirement on the pair from both sides,
            // so a tap that simply waited for the other to fail would wait forever.
            bool gestureRecognizerShouldRequireFailureOf(GestureRecognizer&, GestureRecognizer&) override
            {
                return true;
            }
            bool gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer&, GestureRecognizer&) override
            {
                return true;
            }
        } yesToAll;
        Scene scene;
        int first = 0;
        int second = 0;
        auto a = TapGestureRecognizer::create([&](GestureRecognizer&) { ++first; });
        auto b = TapGestureRecognizer::create([&](GestureRecognizer&) { ++second; });
        a->setDelegate(&yesToAll);
        b->setDelegate(&yesToAll);
        scene.target->addGestureRecognizer(a);
        scene.target->addGestureRecognizer(b);
        scene.driver.tap({ 150, 150 });
        scene.loop.advance(1);
        // Exactly one of the taps must win. The sum leaves open which one, so the test does not
        // depend on how the circle is broken.
        EXPECT_EQ(first + second, 1);
        // Both must be back at the start too, as one left waiting could not take part in the next
        // gesture.
        EXPECT_EQ(a->state(), State::Possible);
        EXPECT_EQ(b->state(), State::Possible);
    }

    TEST(GestureRecognizerTest, RecognizersRefusingATouchNeverSeeIt)
    {
        struct RefuseTouches : GestureRecognizerDelegate {
            bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return false; }
        } refuse;
        Scene scene;
        StateLog log;
        auto pan = scene.addLoggedPan(log, &refuse);
        // The same movement makes a pan begin when nothing refuses the touch.
        scene.driver.drag({ 150, 150 }, { 250, 150 });
        EXPECT_TRUE(log.states.empty());
        EXPECT_EQ(pan->numberOfTouches(), 0u);
    }

    TEST(GestureRecognizerTest, HandlersWorkWithARecognizerOfAnotherView)
    {
        // The canvas hands its own pinch to the selected object's handler, which measures in its own space.
        Scene scene;
        auto object = View::create({ 20, 20, 50, 50 });
        // acos(-1) is pi, so this is a quarter turn. It swaps the object's axes but leaves its
        // centre in place.
        object->setTransform(gfx::AffineTransform::makeRotation(std::acos(-1.0) / 2));
        scene.target->addSubview(object);
        gfx::Point locationInObject;
        // Captures the object and asks for the location in its space, although the recogniser that
        // calls it belongs to the target.
        auto objectPinchHandler
            = [&](GestureRecognizer& recognizer) { locationInObject = recognizer.location(object.get()); };
        auto canvasPinch = PinchGestureRecognizer::create(objectPinchHandler);
        scene.target->addGestureRecognizer(canvasPinch);
        // The object covers 120 to 170 in the window, so (145, 145) is its centre, which is (25,
        // 25) in its own space. The fingers spread evenly around that point, so their midpoint
        // does not move.
        scene.driver.twoFingers({ 145, 145 }, 20, 60, 0, 0);
        // The fingers' centre sits on the object's centre.
        EXPECT_TRUE(pointsNear(locationInObject, { 25, 25 }));
    }

} // namespace
} // namespace ui
