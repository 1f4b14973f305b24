#include "platform/host/UiScriptRunner.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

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
#include "tests/platform/host/HostTestSupport.h"
#include "tests/support/TempHome.h"

namespace host::testing {
namespace {

    // A screen with one of everything a script can reach, recording what reached it.
    class ScriptTarget : public HostTest, private ui::GestureRecognizerDelegate {
    protected:
        ScriptTarget()
        {
            auto shown = ui::Window::create();
            auto label = ui::Label::create({ 20, 60, 200, 30 });
            label->setText("Hello");
            label->setAccessibilityIdentifier("greeting");
            shown->addSubview(label);

            save = ui::Button::create(ui::ButtonType::System, { 20, 100, 100, 44 });
            save->setTitle(std::string("Save"));
            save->setAccessibilityIdentifier("saveButton");
            save->addAction([this](ui::Control&) { ++saves; }, ui::ControlEvent::TouchUpInside);
            shown->addSubview(save);

            field = ui::TextField::create({ 20, 160, 300, 34 });
            field->setPlaceholder("Name");
            field->setAccessibilityIdentifier("nameField");
            field->addAction([this](ui::Control&) { ++returns; }, ui::ControlEvent::EditingDidEndOnExit);
            shown->addSubview(field);

            auto canvas = ui::View::create({ 0, 300, 390, 500 });
            canvas->setAccessibilityIdentifier("canvas");
            auto doubleTap = ui::TapGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                if (r.state() == ui::GestureRecognizerState::Ended)
                    ++doubleTaps;
            });
            doubleTap->setNumberOfTapsRequired(2);
            canvas->addGestureRecognizer(doubleTap);
            canvas->addGestureRecognizer(ui::LongPressGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                if (r.state() == ui::GestureRecognizerState::Began)
                    ++longPresses;
            }));
            auto pan = ui::PanGestureRecognizer::create([this](ui::GestureRecognizer& r) {
                if (r.state() == ui::GestureRecognizerState::Ended)
                    panned = static_cast<ui::PanGestureRecognizer&>(r).translation(nullptr);
            });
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
            m_recognizers = { pinch, rotation };
            shown->addSubview(canvas);
            shown->makeKeyAndVisible();
            start(shown);
        }

        ~ScriptTarget() override
        {
            for (auto& recognizer : m_recognizers)
                recognizer->setDelegate(nullptr);
        }

        bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override
        {
            return true;
        }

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
        EXPECT_EQ(saves, 2);
        EXPECT_EQ(field->text(), "Anna");
        EXPECT_EQ(field->selectedRange(), text::TextRange(0, 4)) << "ctrl+a selected all";
        EXPECT_EQ(returns, 1);
        EXPECT_EQ(doubleTaps, 1);
        EXPECT_EQ(longPresses, 1);
        EXPECT_EQ(panned, gfx::Point(0, -80));
        EXPECT_NEAR(pinched, 2, 0.2);
        EXPECT_NEAR(rotated, std::numbers::pi / 4, 0.05);
        EXPECT_EQ(window->overrideUserInterfaceStyle(), ui::InterfaceStyle::Dark);
        ASSERT_EQ(screenshots.size(), 1u);
        EXPECT_EQ(screenshots.front().filename(), "shot.png");
        auto image = gfx::decodeImageFile(screenshots.front());
        ASSERT_TRUE(image.hasValue());
        EXPECT_EQ(image.value()->pixelSize(), gfx::IntSize(1170, 2532)) << "screen size at the screen's scale";
    }

    TEST_F(ScriptTarget, FailuresNameTheLineAndStopTheRun)
    {
        struct Case {
            const char* script;
            const char* message;
        };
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
            EXPECT_EQ(result.error().message.rfind(c.message, 0), 0u) << result.error().message;
        }
        EXPECT_EQ(saves, 0) << "nothing ran past a failing line";
    }

    TEST(UiScriptRunnerTest, TokenizerKeepsQuotedTextTogether)
    {
        auto words = UiScriptRunner::tokenize(R"(tap "Save \"all\"" 	 #id  12.5)");
        ASSERT_TRUE(words);
        EXPECT_EQ(*words, (std::vector<std::string> { "tap", "\"Save \"all\"", "#id", "12.5" }));
        EXPECT_TRUE(UiScriptRunner::tokenize("   # only a comment")->empty());
        EXPECT_FALSE(UiScriptRunner::tokenize("type \"open"));
    }

} // namespace
} // namespace host::testing
