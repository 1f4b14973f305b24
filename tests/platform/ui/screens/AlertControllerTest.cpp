/*
 * Drives alerts and action sheets through a window and checks how they queue, how they lay out
 * their buttons, and which action a tap or key chooses. A typical test shows a plain screen,
 * presents an AlertController on it, sends touches, text or keys to the window, and then looks at
 * the titles the handlers recorded and at what the screen still presents. A handler runs only once
 * its alert is gone, so finishAnimations has to come between the input and the check of what was
 * chosen. The last test sends the same keys to a screen without an alert, to see which of its
 * buttons or fields takes them.
 */
#include "platform/ui/screens/AlertController.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/window/TextInput.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    // Taps are sent through the window instead of calling a button directly, so what lies under
    // the point and whether it is enabled decide what happens, as with a real finger.
    class AlertControllerTest : public ScreenTest {
    protected:
        // Puts one finger down and lifts it a sixtieth of a second later, at a point in window
        // coordinates. The loop then runs until idle, so work queued by the tap is done on return;
        // a closing animation still needs finishAnimations.
        void tapAt(gfx::Point point)
        {
            // The id goes up before it is used, so the first tap is touch 101. The Ended below has
            // to carry the same id to belong to this Began.
            window->sendTouches({ { ++m_touch, TouchPhase::Began, point } }, loop.now());
            loop.advance(1.0 / 60);
            window->sendTouches({ { m_touch, TouchPhase::Ended, point } }, loop.now());
            loop.runUntilIdle();
        }

        // The alert must already be on the window, since the button's centre is converted from its
        // own coordinates to the window's.
        void tapButton(AlertController& alert, const AlertAction& action)
        {
            Button* button = alert.buttonForTesting(action);
            // A fatal assertion returns from this helper only: with no button there is no tap, but
            // the calling test goes on.
            ASSERT_NE(button, nullptr);
            tapAt(button->convertPointToView(button->bounds().center(), window.get()));
        }

        // An alert whose only action records its title when chosen.
        Ref<AlertController> alertWith(const std::string& title, std::vector<std::string>& chosen)
        {
            auto alert = AlertController::create(title, "message");
            // The title is copied into the handler while chosen is held by reference, so the
            // vector has to outlive every run of the action.
            alert->addAction(AlertAction::create(
                "OK", AlertActionStyle::Default, [&chosen, title](AlertAction&) { chosen.push_back(title); }));
            return alert;
        }

    private:
        // Id of the last touch sent. Each tap takes the next number, so two taps of a test are
        // never mistaken for one touch.
        std::uint64_t m_touch { 100 };
    };

    // Two alerts asked for at once are shown one after the other. The waiting one is kept by the
    // window, and the screen ends up presenting it even when it was asked of the first alert.
    TEST_F(AlertControllerTest, SecondAlertWaitsUntilTheFirstIsDismissed)
    {
        for (bool fromFirstAlert : { false, true }) {
            SCOPED_TRACE(fromFirstAlert ? "presented from the first alert" : "presented from the screen");
            auto screen = make("a");
            show(screen);
            std::vector<std::string> chosen;
            auto first = alertWith("first", chosen);
            auto second = alertWith("second", chosen);
            // The first alert is still on its way in when the second is asked for, so the second
            // has to queue from the very start.
            screen->present(first, true);
            (fromFirstAlert ? static_cast<ViewController&>(*first) : *screen).present(second, true);
            // The count covers waiting alerts only: two presented, one of them showing, leaves 1.
            EXPECT_EQ(window->pendingAlertCount(), 1u);
            finishAnimations();
            EXPECT_EQ(screen->presentedViewController(), first.get());
            // A waiting alert has no presenter yet. It gets one when its turn comes, which is why
            // the screen is checked again further down.
            EXPECT_EQ(second->presentingViewController(), nullptr);

            tapButton(*first, *first->actions().front());
            EXPECT_TRUE(chosen.empty()) << "the handler runs once the alert is gone";
            // Two rounds are needed: one for the first alert to leave, and one for the second,
            // which can start only after that, to come in.
            finishAnimations();
            finishAnimations();
            EXPECT_EQ(chosen, (std::vector<std::string> { "first" }));
            EXPECT_EQ(screen->presentedViewController(), second.get());
            EXPECT_EQ(window->pendingAlertCount(), 0u);

            tapButton(*second, *second->actions().front());
            finishAnimations();
            EXPECT_EQ(chosen, (std::vector<std::string> { "first", "second" }));
            EXPECT_EQ(screen->presentedViewController(), nullptr);
            EXPECT_FALSE(window->isShowingAlert());
        }
    }

    // An alert asked of a screen that is not on the window is dropped, not queued. The count stays
    // 0 although another alert is up, and nothing follows once that one closes.
    TEST_F(AlertControllerTest, AlertForAScreenThatWentAwayIsDropped)
    {
        auto screen = make("a");
        show(screen);
        std::vector<std::string> chosen;
        auto first = alertWith("first", chosen);
        screen->present(first, false);
        {
            // Takes the log lines written inside this block and discards them, so the refused
            // present does not clutter the test output.
            base::ScopedLogCapture quiet([](std::string_view) {});
            auto gone = make("gone");
            gone->present(alertWith("orphan", chosen), false);
            EXPECT_EQ(window->pendingAlertCount(), 0u) << "a screen off the window presents nothing";
        }
        tapButton(*first, *first->actions().front());
        finishAnimations();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }

    // A tap on a disabled action neither runs its handler nor closes the alert. Typing then
    // enables the action while the alert is up, and the same tap goes through.
    TEST_F(AlertControllerTest, DisabledActionDoesNothingUntilEnabled)
    {
        auto screen = make("a");
        show(screen);
        std::string saved;
        auto alert = AlertController::create("New Folder", std::nullopt);
        // The field starts with text in it, so the test can tell typing that adds to the text from
        // typing that replaces it.
        alert->addTextField([](TextField& field) {
            field.setPlaceholder("Title");
            field.setText("Old");
        });
        // The alert is captured by reference. A copy of the Ref would make the alert hold itself
        // through its own action, and the reference is good only while this test's locals live.
        auto save = AlertAction::create(
            "Save", AlertActionStyle::Default, [&](AlertAction&) { saved = alert->textFields().front()->text(); });
        // The action is disabled before it is added and enabled later, so the alert's button has
        // to follow the action's state while it is showing.
        save->setEnabled(false);
        alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Destructive));
        alert->addAction(save);
        // Each edit sets save to enabled exactly when the field is not empty. Text set up
        // beforehand does not count as an edit, so save is still disabled at first although the
        // field holds "Old".
        alert->textFields().front()->addAction(
            [&](Control&) { save->setEnabled(!alert->textFields().front()->text().empty()); },
            ControlEvent::EditingChanged);
        screen->present(alert, false);
        loop.runUntilIdle();

        tapButton(*alert, *save);
        finishAnimations();
        EXPECT_EQ(screen->presentedViewController(), alert.get()) << "a disabled action keeps the alert up";
        EXPECT_TRUE(alert->textFields().front()->isFirstResponder()) << "the first field is being edited";

        window->sendText(" Photos");
        EXPECT_TRUE(save->isEnabled());
        tapButton(*alert, *save);
        finishAnimations();
        // The typed " Photos" goes in after "Old", and the handler can still read the field
        // although the alert has closed by then.
        EXPECT_EQ(saved, "Old Photos");
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }

    // Return in the field of an alert with no preferred action takes the action Return takes from the alert (its
    // one default-style action), once that is enabled; without one, Return in the field chooses nothing.
    TEST_F(AlertControllerTest, ReturnInAnAlertsFieldTakesTheAlertsReturnAction)
    {
        // The expected value is what the Save handler stores, so an empty one means that Return
        // chose nothing and the alert is still up at the end of the pass.
        struct Case {
            const char* name;
            bool preferred;
            bool secondDefault;
            const char* expected;
        };
        // In the last case Save and Keep both have the default style and neither is preferred, so
        // Return has no single action to take and saved stays empty although the field reads
        // "Photos". Cancel is given the destructive style here, so it is no cancel action.
        const Case cases[] = {
            { "one default action", false, false, "Photos" },
            { "the preferred action", true, false, "Photos" },
            { "two default actions, none preferred", false, true, "" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = make("a");
            show(screen);
            std::string saved;
            auto alert = AlertController::create("New Folder", std::nullopt);
            // A null set-up callback leaves a plain, empty field, which agrees with save being
            // disabled at the start.
            alert->addTextField(nullptr);
            auto save = AlertAction::create(
                "Save", AlertActionStyle::Default, [&](AlertAction&) { saved = alert->textFields().front()->text(); });
            save->setEnabled(false);
            alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Destructive));
            alert->addAction(save);
            if (c.secondDefault)
                alert->addAction(AlertAction::create("Keep", AlertActionStyle::Default));
            if (c.preferred)
                alert->setPreferredAction(save);
            alert->textFields().front()->addAction(
                [&](Control&) { save->setEnabled(!alert->textFields().front()->text().empty()); },
                ControlEvent::EditingChanged);
            screen->present(alert, false);
            loop.runUntilIdle();
            ASSERT_TRUE(alert->textFields().front()->isFirstResponder());

            // First Return, with the field empty. The first two cases have an action for it, but a
            // disabled one, and the last has none, so the alert stays up in all three.
            window->sendKeyEvent(Key::Return);
            finishAnimations();
            EXPECT_EQ(screen->presentedViewController(), alert.get()) << "Return chose a disabled action";
            // Typing fires EditingChanged, which enables save, so the same key now has an action
            // to take in the first two cases.
            window->sendText("Photos");
            window->sendKeyEvent(Key::Return);
            finishAnimations();
            EXPECT_EQ(saved, c.expected);
            // Only the case with two default actions still shows its alert here. It is taken down
            // by hand, the field giving up editing first, before the locals that its lambdas refer
            // to go out of scope.
            if (screen->presentedViewController()) {
                alert->textFields().front()->resignFirstResponder();
                screen->dismiss(false);
                finishAnimations();
            }
        }
    }

    // A tap outside the sheet counts as choosing its cancel action, handler included, and does not
    // merely close it.
    TEST_F(AlertControllerTest, TapOutsideAnActionSheetChoosesCancel)
    {
        auto screen = make("a");
        show(screen);
        std::vector<std::string> chosen;
        auto sheet = AlertController::create(std::nullopt, std::nullopt, AlertControllerStyle::ActionSheet);
        sheet->addAction(AlertAction::create(
            "Delete", AlertActionStyle::Destructive, [&](AlertAction&) { chosen.push_back("delete"); }));
        sheet->addAction(
            AlertAction::create("Cancel", AlertActionStyle::Cancel, [&](AlertAction&) { chosen.push_back("cancel"); }));
        screen->present(sheet, false);
        loop.runUntilIdle();
        // Actions keep the order in which they were added, so the front one is Delete and the back
        // one Cancel.
        Button* deleteButton = sheet->buttonForTesting(*sheet->actions().front());
        Button* cancelButton = sheet->buttonForTesting(*sheet->actions().back());
        ASSERT_TRUE(deleteButton && cancelButton);
        // Both edges are converted to window coordinates, as the two buttons need not share a
        // parent. Strictly less, not equal, asks for a gap between the lower edge of Delete and
        // the upper edge of Cancel.
        EXPECT_LT(deleteButton->convertRectToView(deleteButton->bounds(), window.get()).maxY(),
            cancelButton->convertRectToView(cancelButton->bounds(), window.get()).minY())
            << "cancel sits at the bottom on its own";
        // Near the top of the window, clear of the sheet's buttons, so the tap lands on no action.
        tapAt({ 195, 100 });
        finishAnimations();
        EXPECT_EQ(chosen, (std::vector<std::string> { "cancel" }));
    }

    // Two actions share one row in equal halves, and the cancel action goes to the left although
    // it was added last.
    TEST_F(AlertControllerTest, TwoAlertButtonsSitSideBySideWithCancelOnTheLeft)
    {
        auto screen = make("a");
        show(screen);
        auto alert = AlertController::create("Title", "Do you want to go back?");
        auto yes = AlertAction::create("Yes");
        auto cancel = AlertAction::create("Cancel", AlertActionStyle::Cancel);
        alert->addAction(yes);
        alert->addAction(cancel);
        screen->present(alert, false);
        // The frames are read straight after the present, without running the loop, so layout has
        // to be forced first.
        alert->view().layoutIfNeeded();
        gfx::Rect yesFrame
            = alert->buttonForTesting(*yes)->convertRectToView(alert->buttonForTesting(*yes)->bounds(), window.get());
        gfx::Rect cancelFrame = alert->buttonForTesting(*cancel)->convertRectToView(
            alert->buttonForTesting(*cancel)->bounds(), window.get());
        EXPECT_EQ(yesFrame.minY(), cancelFrame.minY());
        EXPECT_LT(cancelFrame.minX(), yesFrame.minX());
        // Exactly half of the alert's width, so the row loses nothing to margins or to a gap
        // between the buttons.
        EXPECT_EQ(yesFrame.width(), AlertController::kAlertWidth / 2);
    }

    // Return chooses the preferred action (or a lone one), Escape the cancel action (or a lone one); any other
    // key, a key with modifiers, or a key with no such action leaves the alert up.
    TEST_F(AlertControllerTest, ReturnAndEscapeChooseThePreferredAndTheCancelAction)
    {
        // Plain data from which each pass builds AlertActions of its own, so enabled states and
        // handlers do not carry over from one case to the next.
        struct ActionSpec {
            const char* title;
            AlertActionStyle style;
            bool preferred;
            bool enabled;
            // False for an action that only closes the alert.
            bool acts { true };
        };
        // Three outcomes are possible: a title in chosen means that handler ran and the alert
        // closed, closesQuietly means it closed with nothing recorded, and neither means the key
        // was ignored.
        struct Case {
            const char* name;
            AlertControllerStyle style;
            std::vector<ActionSpec> actions;
            // A bare Key converts to an event without modifiers; the row with control spells the
            // event out.
            KeyEvent key;
            // The action chosen, or empty when the alert stays up.
            std::string chosen;
            // Closed by an action that does nothing.
            bool closesQuietly { false };
        };
        using S = AlertActionStyle;
        const ActionSpec ok { "OK", S::Default, false, true };
        const ActionSpec cancel { "Cancel", S::Cancel, false, true };
        const ActionSpec openPreferred { "Open", S::Default, true, true };
        const ActionSpec remove { "Delete", S::Destructive, false, true };
        // A disabled preferred action is not replaced by another: with Open disabled, Return does
        // nothing and does not fall back to Cancel. Without a preferred action Return takes a lone
        // default one, as in { Delete, OK }, but has none to take in { Delete, Cancel }. In the
        // sheet row it chooses nothing although OK is the one default action; unlike the alerts
        // where a lone default wins, that row also has a cancel action.
        const Case cases[] = {
            { "lone action, Return", AlertControllerStyle::Alert, { ok }, Key::Return, "OK" },
            { "lone action, Escape", AlertControllerStyle::Alert, { ok }, Key::Escape, "OK" },
            { "lone action, another key", AlertControllerStyle::Alert, { ok }, Key::Tab, "" },
            { "lone action, control + Return", AlertControllerStyle::Alert, { ok },
                KeyEvent(Key::Return, { false, true, false }), "" },
            { "preferred, Return", AlertControllerStyle::Alert, { cancel, openPreferred }, Key::Return, "Open" },
            { "preferred, Escape", AlertControllerStyle::Alert, { cancel, openPreferred }, Key::Escape, "Cancel" },
            { "disabled preferred, Return", AlertControllerStyle::Alert,
                { cancel, { "Open", S::Default, true, false } }, Key::Return, "" },
            { "no preferred, Return chooses nothing", AlertControllerStyle::Alert, { remove, cancel }, Key::Return,
                "" },
            { "no preferred, Escape", AlertControllerStyle::Alert, { remove, cancel }, Key::Escape, "Cancel" },
            { "no cancel, Escape chooses nothing", AlertControllerStyle::Alert, { ok, remove }, Key::Escape, "" },
            { "sheet, Escape", AlertControllerStyle::ActionSheet, { remove, ok, cancel }, Key::Escape, "Cancel" },
            { "sheet, Return", AlertControllerStyle::ActionSheet, { remove, ok, cancel }, Key::Return, "" },
            { "no cancel, Return chooses the one default action", AlertControllerStyle::Alert, { remove, ok },
                Key::Return, "OK" },
            { "two default actions, Return chooses neither", AlertControllerStyle::Alert,
                { ok, { "Later", S::Default, false, true } }, Key::Return, "" },
            { "no cancel, Escape takes the action that only closes", AlertControllerStyle::Alert,
                { { "No thanks", S::Destructive, false, true, false }, ok }, Key::Escape, "", true },
            { "no cancel, Return still takes the default action", AlertControllerStyle::Alert,
                { { "No thanks", S::Destructive, false, true, false }, ok }, Key::Return, "OK" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = make("a");
            show(screen);
            std::vector<std::string> chosen;
            auto alert = AlertController::create("Title", "message", c.style);
            for (const auto& spec : c.actions) {
                // Stays empty for an action that only closes the alert, and that decides what
                // Escape does without a cancel action: it takes "No thanks" from { No thanks, OK
                // }, but nothing from { OK, Delete }, where both have handlers.
                AlertAction::Handler handler;
                if (spec.acts)
                    handler = [&chosen](AlertAction& action) { chosen.push_back(action.title()); };
                auto action = AlertAction::create(spec.title, spec.style, std::move(handler));
                action->setEnabled(spec.enabled);
                alert->addAction(action);
                if (spec.preferred)
                    alert->setPreferredAction(action);
            }
            screen->present(alert, true);
            finishAnimations();

            // The key must be reported as taken exactly when the alert closes. Tab on a lone OK
            // gives false here, so sendKeyEvent has to return false and the alert has to be
            // presented still.
            bool closes = !c.chosen.empty() || c.closesQuietly;
            EXPECT_EQ(window->sendKeyEvent(c.key), closes);
            finishAnimations();
            EXPECT_EQ(chosen, c.chosen.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.chosen });
            EXPECT_EQ(screen->presentedViewController(), closes ? nullptr : alert.get());
            // Takes down an alert that the key left up, before chosen, which its handlers refer
            // to, goes out of scope.
            screen->dismiss(false);
            finishAnimations();
        }
    }

    // A key answers only the alert that is showing, never one that waits, so three alerts need
    // three keys and their titles come out in the order they were presented.
    TEST_F(AlertControllerTest, EachKeyClosesTheFrontAlertOfAStack)
    {
        auto screen = make("a");
        show(screen);
        std::vector<std::string> chosen;
        for (const char* title : { "first", "second", "third" })
            screen->present(alertWith(title, chosen), true);
        finishAnimations();
        // Three presented and one showing leaves two waiting.
        EXPECT_EQ(window->pendingAlertCount(), 2u);

        // Each of these alerts has a lone default action, so Escape and Return both choose it.
        EXPECT_TRUE(window->sendKeyEvent(Key::Escape));
        // Sent before the closing animation has run. If this key were taken, a quick double press
        // could answer the next alert unseen.
        EXPECT_FALSE(window->sendKeyEvent(Key::Escape)) << "the alert on its way out takes no second key";
        finishAnimations();
        finishAnimations();
        EXPECT_EQ(chosen, (std::vector<std::string> { "first" }));
        EXPECT_EQ(window->pendingAlertCount(), 1u);

        EXPECT_TRUE(window->sendKeyEvent(Key::Return));
        finishAnimations();
        finishAnimations();
        EXPECT_TRUE(window->sendKeyEvent(Key::Return));
        // One round is enough this time, as no further alert is waiting to come in.
        finishAnimations();
        EXPECT_EQ(chosen, (std::vector<std::string> { "first", "second", "third" }));
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_FALSE(window->sendKeyEvent(Key::Return)) << "nothing left to answer";
    }

    // An alert over a screen whose field is being edited takes the keys and the typing; the field gets them
    // back once the alert is gone.
    TEST_F(AlertControllerTest, AFieldUnderAnAlertTakesNoKeys)
    {
        auto screen = make("a");
        show(screen);
        auto field = TextField::create({ 20, 100, 200, 30 });
        int fieldReturns = 0;
        // Counts the Returns the field itself acts on, so a key that slipped past the alert would
        // show up as 1.
        field->addAction([&](Control&) { ++fieldReturns; }, ControlEvent::EditingDidEndOnExit);
        screen->view().addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        std::vector<std::string> chosen;
        screen->present(alertWith("sorry", chosen), true);
        finishAnimations();

        // The alert has no field of its own, so the text is refused and does not fall through to
        // the field behind it.
        EXPECT_FALSE(window->sendText("x"));
        EXPECT_TRUE(window->sendKeyEvent(Key::Return));
        finishAnimations();
        EXPECT_EQ(chosen, (std::vector<std::string> { "sorry" }));
        EXPECT_EQ(fieldReturns, 0);
        EXPECT_EQ(field->text(), "");

        // Editing comes back without another becomeFirstResponder, and the next Return raises the
        // count from 0 to 1.
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_TRUE(window->sendText("y"));
        EXPECT_TRUE(window->sendKeyEvent(Key::Return));
        EXPECT_EQ(field->text(), "y");
        EXPECT_EQ(fieldReturns, 1);
    }

    // A text field whose Return nobody takes hands it to the screen's Return button; one with an action of
    // its own keeps it; Escape, which a field does not use, reaches the screen's Escape button.
    TEST_F(AlertControllerTest, ReturnInAFieldPressesTheScreensMainButtonUnlessTheFieldUsesIt)
    {
        // The passes differ only in whether the field has its own action for Return. Without one
        // the key goes on to Open; with one Open must stay unpressed.
        for (bool fieldActs : { false, true }) {
            SCOPED_TRACE(fieldActs ? "the field acts on Return" : "the field leaves Return");
            auto screen = make("dialog");
            show(screen);
            std::vector<std::string> pressed;
            auto field = TextField::create({ 20, 100, 200, 30 });
            if (fieldActs)
                field->addAction([&](Control&) { pressed.push_back("field"); }, ControlEvent::EditingDidEndOnExit);
            screen->view().addSubview(field);
            // An Escape button is its own part's, so that the hidden and the disabled one in front come first.
            auto addButton = [&](const char* title, Key key, bool enabled) {
                auto button = Button::create(ButtonType::System, { 0, 0, 100, 44 });
                button->setTitle(std::string(title));
                button->setEnabled(enabled);
                button->addAction(
                    [&pressed, title](Control&) { pressed.push_back(title); }, ControlEvent::TouchUpInside);
                // The parts share one frame and lie on top of each other, which does no harm
                // because the buttons are pressed by key and not by touch.
                auto part = View::create({ 20, 150, 100, 44 });
                part->addSubview(button);
                if (key == Key::Escape)
                    part->setEscapeButton(button);
                else
                    button->setKeyEquivalents({ key });
                screen->view().addSubview(part);
                return button;
            };
            addButton("Open", Key::Return, true);
            addButton("Cancel", Key::Escape, true);
            // Hidden and Disabled answer to Escape but cannot be pressed, so the search has to
            // pass over both and go on to Cancel.
            auto hidden = addButton("Hidden", Key::Escape, true);
            hidden->setHidden(true);
            addButton("Disabled", Key::Escape, false);
            ASSERT_TRUE(field->becomeFirstResponder());
            window->sendText("/tmp/a.png");

            EXPECT_TRUE(window->sendKeyEvent(Key::Return));
            EXPECT_TRUE(window->sendKeyEvent(Key::Escape));
            // Exactly two entries: a Return used by the field and by Open as well would make
            // three.
            EXPECT_EQ(pressed, (std::vector<std::string> { fieldActs ? "field" : "Open", "Cancel" }));
        }
    }

} // namespace
} // namespace ui::testing
