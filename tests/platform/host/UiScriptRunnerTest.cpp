/*
 * Runs short text scripts through UiScriptRunner against a hosted window and checks what reaches
 * the controls, or how the failure message reads. ScriptTarget builds one window whose controls
 * and gesture recognizers write into counters and values of the fixture; a test calls run() and
 * then compares these. Each run() makes a new runner, while the window and the counters carry on
 * from one script to the next within a test. The tests of background work hold worker tasks at a
 * gate, so that real time and the app's clock can be told apart. OpenSceneTest registers a scene
 * of its own and checks where the open command puts it.
 */
#include "platform/host/UiScriptRunner.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <numbers>

#include "platform/base/DispatchQueue.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"

namespace host::testing {
namespace {

    // A screen with one of everything a script can reach, recording what reached it.
    class ScriptTarget : public HostTest, private ui::GestureRecognizerDelegate {
    protected:
        // The frames are part of the tests: scripts name raw points as well as identifiers, so
        // moving a view here can send a tap or a drag elsewhere.
        ScriptTarget()
        {
            auto shown = ui::Window::create();
            auto label = ui::Label::create({ 20, 60, 200, 30 });
            label->setText("Hello");
            label->setAccessibilityIdentifier("greeting");
            shown->addSubview(label);

            // The centre is at x = 20 + 100 / 2 = 70 and y = 100 + 44 / 2 = 122, the point that
            // "tap 70 122" uses to press this button without naming it.
            save = ui::Button::create(ui::ButtonType::System, { 20, 100, 100, 44 });
            save->setTitle(std::string("Save"));
            save->setAccessibilityIdentifier("saveButton");
            save->addAction([this](ui::Control&) { ++saves; }, ui::ControlEvent::TouchUpInside);
            shown->addSubview(save);

            // While the field is empty its placeholder is what "tap "Name"" finds it by.
            field = ui::TextField::create({ 20, 160, 300, 34 });
            field->setPlaceholder("Name");
            field->setAccessibilityIdentifier("nameField");
            field->addAction([this](ui::Control&) { ++returns; }, ui::ControlEvent::EditingDidEndOnExit);
            shown->addSubview(field);

            // Covers y from 300 to 800, so the drags between y = 500 and y = 420 stay on it and
            // clear of the controls above.
            auto canvas = ui::View::create({ 0, 300, 390, 500 });
            canvas->setAccessibilityIdentifier("canvas");
            auto doubleTap = ui::TapGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                if (r.state() == ui::GestureRecognizerState::Ended)
                    ++doubleTaps;
            });
            doubleTap->setNumberOfTapsRequired(2);
            canvas->addGestureRecognizer(doubleTap);
            canvas->addGestureRecognizer(ui::LongPressGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                // A long press reports Began once and then further states until the finger lifts;
                // counting Began alone gives one per press.
                if (r.state() == ui::GestureRecognizerState::Began)
                    ++longPresses;
            }));
            auto pan = ui::PanGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                // Read at the end of the gesture, so the value is the whole distance moved. A
                // later drag overwrites that of an earlier one.
                if (r.state() == ui::GestureRecognizerState::Ended)
                    panned = static_cast<ui::PanGestureRecognizer&>(r).translation(nullptr);
            });
            // A pinch or a rotation puts two fingers on the same canvas. With one touch at most,
            // the pan leaves them alone and the result of the last drag stays in place.
            pan->setMaximumNumberOfTouches(1);
            canvas->addGestureRecognizer(pan);
            auto pinch = ui::PinchGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                if (r.state() == ui::GestureRecognizerState::Ended)
                    pinched = static_cast<ui::PinchGestureRecognizer&>(r).scale();
            });
            pinch->setDelegate(this);
            canvas->addGestureRecognizer(pinch);
            auto rotation = ui::RotationGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                if (r.state() == ui::GestureRecognizerState::Ended)
                    rotated = static_cast<ui::RotationGestureRecognizer&>(r).rotation();
            });
            rotation->setDelegate(this);
            canvas->addGestureRecognizer(rotation);
            // Kept so that the destructor can take the delegate away again.
            m_recognizers = { pinch, rotation };
            shown->addSubview(canvas);
            shown->makeKeyAndVisible();
            start(shown);
        }

        // The window belongs to the base class and outlives this part of the fixture, and its
        // canvas holds the recognizers. Clearing the delegate keeps them from calling into an
        // object that is already gone.
        ~ScriptTarget() override
        {
            for (auto& recognizer : m_recognizers)
                recognizer->setDelegate(nullptr);
        }

        // Asked on behalf of the pinch and the rotation, the two recognizers that have this
        // delegate. Both watch the same two fingers, and the answer lets neither shut the other
        // out.
        bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override
        {
            return true;
        }

        // Hands back the script's result without checking it, so that tests can look at failures
        // too. The list of screenshots is taken over before the runner goes and replaces the one
        // from the run before, also when the script failed.
        base::Expected<void> run(std::string_view script)
        {
            UiScriptRunner runner(*host, shots.path() / "shots");
            auto result = runner.run(script);
            screenshots = runner.screenshots();
            return result;
        }

        testing_support::TempHome shots;
        Ref<ui::Button> save;
        Ref<ui::TextField> field;
        int saves { 0 };
        int returns { 0 };
        int doubleTaps { 0 };
        int longPresses { 0 };
        gfx::Point panned;
        double pinched { 0 };
        double rotated { 0 };
        std::vector<std::filesystem::path> screenshots;

    private:
        std::vector<Ref<ui::GestureRecognizer>> m_recognizers;
    };

    TEST_F(ScriptTarget, EveryVerbReachesTheApp)
    {
        // The order of the lines matters: the tap on "Name" gives the field the focus that the
        // type and key lines need, and the keys come before the gestures on the canvas.
        auto result = run(R"(# a comment line
expect "Hello"
expect #saveButton
expect-not "Goodbye"
tap "Save"
tap 70 122
tap "Name"
type "Ann"
key backspace
type "na"
key return
key ctrl+a
doubletap #canvas
longpress #canvas 0.6
drag #canvas by 0 -80
drag 100 500 to 100 420
pinch #canvas 2
rotate #canvas 45
wait 0.5
appearance dark
screenshot shot
)");
        ASSERT_TRUE(result.hasValue()) << result.error().toString();
        // One press by title and one by the point 70 122.
        EXPECT_EQ(saves, 2);
        // "Ann" loses its last letter to backspace and becomes "An"; typing "na" then makes
        // "Anna".
        EXPECT_EQ(field->text(), "Anna");
        // The script presses ctrl+a after Return, so this also shows that the field still takes
        // keys after Return.
        EXPECT_EQ(field->selectedRange(), text::TextRange(0, 4)) << "ctrl+a selected all";
        EXPECT_EQ(returns, 1);
        EXPECT_EQ(doubleTaps, 1);
        EXPECT_EQ(longPresses, 1);
        // Both drags move by the same amount, the second from y = 500 to y = 420, so either one
        // leaves (0, -80) here.
        EXPECT_EQ(panned, gfx::Point(0, -80));
        EXPECT_NEAR(pinched, 2, 0.2);
        // The script gives degrees and the recognizer reports radians: 45 degrees is pi / 4, about
        // 0.785.
        EXPECT_NEAR(rotated, std::numbers::pi / 4, 0.05);
        EXPECT_EQ(window->overrideUserInterfaceStyle(), ui::InterfaceStyle::Dark);
        ASSERT_EQ(screenshots.size(), 1u);
        EXPECT_EQ(screenshots.front().filename(), "shot.png");
        auto image = gfx::decodeImageFile(screenshots.front());
        ASSERT_TRUE(image.hasValue());
        // At three pixels to a point, 1170 by 2532 pixels is a screen of 390 by 844 points, and
        // 390 is also the width of the canvas.
        EXPECT_EQ(image.value()->pixelSize(), gfx::IntSize(1170, 2532)) << "screen size at the screen's scale";
    }

    TEST_F(ScriptTarget, FailuresNameTheLineAndStopTheRun)
    {
        struct Case {
            const char* script;
            const char* message;
        };
        // All cases share one window, so none may leave the field focused: "type" would then find
        // something to take its text and pass. The case with two lines shows that counting starts
        // at 1 and that the first line, a tap on an empty spot, went through.
        const Case cases[] = {
            { "tap #missing", "script:1: no visible view matches #missing" },
            { "tap 10 10\nfly", "script:2: unknown command fly" },
            { "tap \"unclosed", "script:1: unclosed quote" },
            { "type \"x\"", "script:1: nothing takes typed text" },
            { "expect \"Nope\"", "script:1: expected to see Nope" },
            { "expect-not \"Hello\"", "script:1: did not expect to see Hello" },
            { "wait -1", "script:1: wait needs seconds" },
            { "screenshot ../escape", "script:1: a screenshot name is a plain file name" },
            { "drag 10 10 sideways", "script:1: drag needs" },
            { "pinch 10 10 0", "script:1: a pinch scale must be positive" },
            { "key hyper+q", "script:1: unknown key" },
            { "tap 10", "script:1: a target is" },
            { "tap 10 10 10", "script:1: unexpected 10" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script);
            auto result = run(c.script);
            ASSERT_FALSE(result.hasValue());
            // A search with rfind from position 0 can match at the very start and nowhere else,
            // which makes this a test for a prefix. The table can therefore leave out the tail of
            // a long message, as with "drag needs".
            EXPECT_EQ(result.error().message.rfind(c.message, 0), 0u) << result.error().message;
        }
        EXPECT_EQ(saves, 0) << "nothing ran past a failing line";
    }

    TEST_F(ScriptTarget, CoveredViewsCannotBeTouchedOrSeen)
    {
        struct Case {
            const char* name;
            const char* coverIdentifier;
            // Put inside a container of this name when set.
            const char* containerIdentifier;
            bool coverTakesTouches;
            const char* script;
            // The start of the failure, or empty when the line passes.
            std::string message;
        };
        // A cover is named by its identifier. Without one, the message falls back to the type of
        // the view and adds the named container around it. The last case passes although its end
        // point is covered, since the drag starts on the free canvas at 200 400.
        const Case cases[] = {
            { "tap by identifier", "popup", nullptr, true, "tap #saveButton",
                "script:1: #saveButton is covered by #popup" },
            { "tap by text", "popup", nullptr, true, "tap \"Save\"", "script:1: \"Save\" is covered by #popup" },
            { "long press", "popup", nullptr, true, "longpress #saveButton",
                "script:1: #saveButton is covered by #popup" },
            { "expect", "popup", nullptr, true, "expect #saveButton",
                "script:1: expected to see #saveButton, but it is covered by #popup" },
            { "a cover without a name", "", "sheet", true, "tap #saveButton",
                "script:1: #saveButton is covered by ui::View in #sheet" },
            // Touches pass through a view that takes none, so it covers nothing.
            { "a cover that takes no touches", "glass", nullptr, false, "tap #saveButton\nexpect #saveButton", "" },
            { "the end of a drag", "popup", nullptr, true, "drag 200 400 to #saveButton", "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Same frame as the button and added to the window later, so it lies over the whole
            // button, its centre included.
            auto cover = ui::View::create(save->frame());
            cover->setAccessibilityIdentifier(c.coverIdentifier);
            cover->setUserInteractionEnabled(c.coverTakesTouches);
            Ref<ui::View> added = cover;
            if (c.containerIdentifier) {
                // The container fills the window from its origin, so the cover inside it still
                // lands exactly on the button.
                added = ui::View::create(window->bounds());
                added->setAccessibilityIdentifier(c.containerIdentifier);
                added->addSubview(cover);
            }
            window->addSubview(added);
            // Taken anew for each case because the case with the glass cover really presses the
            // button and raises the count.
            int savesBefore = saves;
            auto result = run(c.script);
            // Removed before the checks, so the next case starts with a free button whichever way
            // this one goes.
            added->removeFromSuperview();
            if (c.message.empty()) {
                EXPECT_TRUE(result.hasValue()) << result.error().toString();
                continue;
            }
            ASSERT_FALSE(result.hasValue());
            EXPECT_EQ(result.error().message.rfind(c.message, 0), 0u) << result.error().message;
            EXPECT_EQ(saves, savesBefore) << "the covered button was not tapped";
        }
    }

    // A label half out of a strip that clips it shows only its inner half: a tap at its centre would reach the
    // button behind the strip's edge, so the line fails rather than press it.
    TEST_F(ScriptTarget, ALabelClippedAtItsCentreCannotBeTouched)
    {
        int deletes = 0;
        auto remove = ui::Button::create(ui::ButtonType::System, { 0, 600, 80, 40 });
        remove->setAccessibilityIdentifier("deleteButton");
        remove->addAction([&](ui::Control&) { ++deletes; }, ui::ControlEvent::TouchUpInside);
        window->addSubview(remove);
        // Spans x from 80 to 280 in the window, right beside the button, which ends at x = 80.
        auto strip = ui::View::create({ 80, 600, 200, 40 });
        // Without clipping, the part of a label left of the strip would be visible over the
        // button.
        strip->setClipsToBounds(true);
        window->addSubview(strip);
        struct Case {
            const char* text;
            double x;
            std::string message;
        };
        // "Flip" starts at 80 - 40 = 40 in the window and is 60 wide, so its centre is at x = 70:
        // cut off by the strip and on the button. "Adjust" starts at 80 + 60 = 140, its centre is
        // at x = 170, and that lies inside the strip.
        const Case cases[] = {
            { "Flip", -40, "script:1: \"Flip\" is covered by #deleteButton" },
            { "Adjust", 60, "" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            auto label = ui::Label::create({ c.x, 0, 60, 40 });
            label->setText(c.text);
            // Labels stay in the strip between cases. They do not overlap: the first ends at x =
            // 20 in the strip and the second starts at 60.
            strip->addSubview(label);
            auto result = run(std::string("tap \"") + c.text + "\"");
            if (c.message.empty())
                EXPECT_TRUE(result.hasValue()) << result.error().toString();
            else
                EXPECT_EQ(
                    result.hasValue() ? std::string() : result.error().message.substr(0, c.message.size()), c.message);
        }
        EXPECT_EQ(deletes, 0) << "nothing behind the strip was pressed";
        strip->removeFromSuperview();
        // The action refers to the local counter, so the button leaves the window before the
        // counter goes out of scope.
        remove->removeFromSuperview();
    }

    TEST_F(ScriptTarget, SettleAndWaitLetWorkerQueuesFinish)
    {
        // Work that takes real time on a worker queue, as a save or an export does, and reports back on main.
        // It ends early when the test opens its gate.
        struct Gate {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
        };
        // Shared with the queued blocks, which keep the counter alive however late they run.
        auto finished = std::make_shared<std::atomic<int>>(0);
        auto startWork = [finished](double seconds, const std::shared_ptr<Gate>& gate) {
            base::DispatchQueue::global().async([finished, seconds, gate] {
                {
                    std::unique_lock lock(gate->mutex);
                    // The predicate is checked before the first wait and after each wakeup, so a
                    // gate opened early is not missed and a spurious wakeup does not end the work.
                    gate->opened.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return gate->open; });
                }
                // Counts on the main queue, not on the worker. The count reaches 1 once the worker
                // is done and the main queue has run its answer as well, which is what settling
                // has to cover.
                base::DispatchQueue::main().async([finished] { ++*finished; });
            });
        };
        struct Case {
            const char* name;
            double workSeconds;
            const char* script;
            std::string message;
        };
        // The work of 0.2 s ends by itself, so those scripts pass by waiting for it. "wait 0"
        // moves the clock by nothing and still has to settle first.
        const Case cases[] = {
            { "settle", 0.2, "settle", "" },
            { "settle with a limit", 0.2, "settle 30", "" },
            { "wait settles first", 0.2, "wait 0", "" },
            // Still running when the limit passes, however slow the machine: it ends only at the gate.
            { "past the limit", testing_support::kIdleTimeLimitSeconds, "settle 0.05",
                "script:1: background work still running after 0.05 s: 1 task unfinished on the worker queues" },
            { "a bad limit", 0, "settle soon", "script:1: expected seconds, got soon" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            *finished = 0;
            // A new gate for each case, closed at the start; the one before stays open for good.
            auto gate = std::make_shared<Gate>();
            startWork(c.workSeconds, gate);
            auto result = run(c.script);
            {
                std::lock_guard lock(gate->mutex);
                // Set under the mutex, so the worker cannot find the gate closed and then start to
                // wait just after the notification went out.
                gate->open = true;
            }
            gate->opened.notify_all();
            if (c.message.empty()) {
                EXPECT_TRUE(result.hasValue()) << result.error().toString();
                // Read before finishBackgroundWork below, so it was the script that let the answer
                // arrive and not the clean-up.
                EXPECT_EQ(*finished, 1) << "the worker's answer arrived";
            } else {
                EXPECT_EQ(result.hasValue() ? "" : result.error().message, c.message);
            }
            // Lets work held past the limit report back now. Its late count would otherwise land
            // after the next case has set the counter to 0.
            ASSERT_TRUE(host->finishBackgroundWork().hasValue());
        }
    }

    TEST_F(ScriptTarget, WorkInStagesIsDoneBeforeTheClockMovesOn)
    {
        // As an export shows the save screen: worker work, a pause on the app's clock, then worker work that
        // takes far longer in real time than the script waits on the clock, however fast the machine.
        auto done = ui::Label::create({ 20, 220, 200, 30 });
        done->setText("Done");
        done->setAccessibilityIdentifier("done");
        done->setHidden(true);
        window->addSubview(done);
        static constexpr double kSlowStageSeconds = 0.5;
        struct Gate {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
        };
        auto gate = std::make_shared<Gate>();
        // Holds a worker for up to 0.5 s of real time or until the gate opens, then runs `then` on
        // the main queue, where views may be changed.
        auto slowWork = [gate](std::function<void()> then) {
            base::DispatchQueue::global().async([gate, then = std::move(then)] {
                {
                    std::unique_lock lock(gate->mutex);
                    gate->opened.wait_for(
                        lock, std::chrono::duration<double>(kSlowStageSeconds), [&] { return gate->open; });
                }
                base::DispatchQueue::main().async(then);
            });
        };
        // The action refers to locals of this test, so work that it starts must be over before the
        // test returns; the end of each case sees to that.
        save->addAction(
            [&](ui::Control&) {
                // The first slow stage is followed by 0.05 s on the app's clock, then a second
                // slow stage, and then the label shows. A script that waits 0.1 s on the clock
                // passes the pause, but sees the label only if the runner also lets both stages of
                // 0.5 s finish in real time.
                slowWork([&] { m_loop.postAfter(0.05, [&] { slowWork([&] { done->setHidden(false); }); }); });
            },
            ui::ControlEvent::TouchUpInside);

        struct Case {
            const char* name;
            const char* script;
            // The failure, or empty when the script passes.
            std::string message;
        };
        // The first three scripts look after 0.1 s, past the pause of 0.05 s, so the label must be
        // there: two need it and the third must fail because of it. The last script never moves
        // the clock, so the second stage has not started.
        const Case cases[] = {
            { "expect", "tap #saveButton\nwait 0.1\nexpect #done", "" },
            { "a tap on what the work shows", "tap #saveButton\nwait 0.1\ntap #done", "" },
            // Not a pass because the work was still running when the script looked.
            { "expect not", "tap #saveButton\nwait 0.1\nexpect-not #done", "script:3: did not expect to see #done" },
            // The clock has not reached the second stage.
            { "no wait", "tap #saveButton\nexpect-not #done", "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // An earlier case may have shown the label.
            done->setHidden(true);
            auto result = run(c.script);
            if (c.message.empty())
                EXPECT_TRUE(result.hasValue()) << result.error().toString();
            else
                EXPECT_EQ(result.hasValue() ? "" : result.error().message, c.message);
            // Whatever is left of this case's work ends now.
            {
                std::lock_guard lock(gate->mutex);
                // Opened before the clock moves, so a second stage started by the next step
                // returns at once and does not take its 0.5 s.
                gate->open = true;
            }
            gate->opened.notify_all();
            // Goes past the pause of 0.05 s that the case without a wait leaves pending, which
            // starts the second stage so that it can be finished here.
            host->advance(0.1);
            ASSERT_TRUE(host->finishBackgroundWork().hasValue());
            std::lock_guard lock(gate->mutex);
            // One gate serves all cases, so it is closed again for the next, and not before all
            // work of this one is done; open, it would make the slow stages instant.
            gate->open = false;
        }
    }

    TEST(UiScriptRunnerTest, TokenizerKeepsQuotedTextTogether)
    {
        auto words = UiScriptRunner::tokenize(R"(tap "Save \"all\"" 	 #id  12.5)");
        ASSERT_TRUE(words);
        // A quoted word keeps its opening quote, loses the closing one and has its escapes
        // resolved. The quote in front still tells text from a bare word such as #id, which is no
        // comment in this place.
        EXPECT_EQ(*words, (std::vector<std::string> { "tap", "\"Save \"all\"", "#id", "12.5" }));
        EXPECT_TRUE(UiScriptRunner::tokenize("   # only a comment")->empty());
        // An unclosed quote gives no list at all, unlike a comment, which gives an empty one. The
        // runner can thus report the first and skip the second.
        EXPECT_FALSE(UiScriptRunner::tokenize("type \"open"));
    }

    class OpenSceneTest : public HostTest {
    protected:
        OpenSceneTest()
        {
            // Each opening builds a new controller and stores it in `opened`, so a test compares
            // with the latest one.
            ui::Storyboard::registerScene("Tests", "Pushed", [this] {
                opened = base::makeRef<ui::ViewController>();
                return opened;
            });
        }
        // The registered factory holds a pointer to this fixture and the registry is static, so
        // the scene must not stay behind for later tests.
        ~OpenSceneTest() override { ui::Storyboard::removeAll(); }

        Ref<ui::ViewController> opened;
    };

    TEST_F(OpenSceneTest, OpensANamedSceneOnTheShownStackOrOverTheTopScreen)
    {
        // A container whose child is the navigation stack, as the app's start screen holds its home.
        auto root = base::makeRef<ui::ViewController>();
        auto home = base::makeRef<ui::ViewController>();
        auto navigation = base::makeRef<ui::NavigationController>(home);
        // The usual order for a child controller: add it to the parent, put its view in place,
        // then tell it that the move is complete.
        root->addChild(navigation);
        root->view().addSubview(navigation->viewRef());
        navigation->didMoveToParent(root.get());
        show(root);
        UiScriptRunner runner(*host, {});
        ASSERT_TRUE(runner.run("open Tests Pushed\nwait 0.5").hasValue());
        EXPECT_EQ(navigation->topViewController(), opened.get());

        auto lone = base::makeRef<ui::ViewController>();
        show(lone);
        UiScriptRunner loneRunner(*host, {});
        ASSERT_TRUE(loneRunner.run("open Tests Pushed\nwait 0.5").hasValue());
        // No navigation stack is shown here, so the scene is presented over the screen. `opened`
        // is by now the controller made by this second opening, not the one pushed before.
        EXPECT_EQ(lone->presentedViewController(), opened.get());

        // The second argument names the script in messages: "s:1:" where the other tests get
        // "script:1:".
        auto missing = loneRunner.run("open Tests Nowhere", "s");
        ASSERT_FALSE(missing.hasValue());
        EXPECT_NE(missing.error().message.find("s:1: no scene Nowhere in storyboard Tests"), std::string::npos);
        // A storyboard without a scene name is not enough.
        EXPECT_FALSE(loneRunner.run("open Tests").hasValue());
    }

} // namespace
} // namespace host::testing
