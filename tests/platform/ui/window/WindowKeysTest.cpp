// Keys the window takes for whatever shows: Escape closes what shows over a screen, Return takes a popup's only
// action, Tab moves between fields, and the field that had the keyboard has it again after an alert.
#include <gtest/gtest.h>
#include <string>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    using WindowKeysTest = ScreenTest;

    TEST_F(WindowKeysTest, EscapeClosesWhatShowsOverAScreenAndReturnTakesItsOnlyAction)
    {
        struct Case {
            const char* name;
            ModalPresentationStyle style;
            bool modal;
            // Buttons on the presented screen, none bound to a key.
            int buttons;
            Key key;
            bool closes;
            bool presses;
        };
        using M = ModalPresentationStyle;
        const Case cases[] = {
            { "a popup over the screen, Escape", M::OverFullScreen, false, 2, Key::Escape, true, false },
            { "a popup over the screen's context, Escape", M::OverCurrentContext, false, 2, Key::Escape, true, false },
            { "a sheet, Escape", M::Automatic, false, 2, Key::Escape, true, false },
            { "a form sheet, Escape", M::FormSheet, false, 2, Key::Escape, true, false },
            { "a popover, Escape", M::Popover, false, 2, Key::Escape, true, false },
            { "a whole screen stays on Escape", M::FullScreen, false, 2, Key::Escape, false, false },
            { "a popup that is modal stays on Escape", M::OverFullScreen, true, 2, Key::Escape, false, false },
            { "a popup's only button takes Return", M::OverFullScreen, false, 1, Key::Return, false, true },
            { "two buttons: Return takes neither", M::OverFullScreen, false, 2, Key::Return, false, false },
            { "a whole screen's only button is no answer", M::FullScreen, false, 1, Key::Return, false, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto root = make("root");
            show(root);
            auto popup = make("popup");
            popup->setModalPresentationStyle(c.style);
            popup->setModalInPresentation(c.modal);
            int presses = 0;
            for (int index = 0; index < c.buttons; ++index) {
                auto button = Button::create(ButtonType::System, { 20, 100 + 50.0 * index, 100, 44 });
                button->addAction([&](Control&) { ++presses; }, ControlEvent::TouchUpInside);
                popup->view().addSubview(button);
            }
            root->present(popup, true);
            finishAnimations();
            ASSERT_EQ(root->presentedViewController(), popup.get());

            EXPECT_EQ(window->sendKeyEvent(c.key), c.closes || c.presses);
            finishAnimations();
            EXPECT_EQ(root->presentedViewController(), c.closes ? nullptr : popup.get());
            EXPECT_EQ(presses, c.presses ? 1 : 0);
            root->dismiss(false);
            finishAnimations();
        }
    }

    // The screens beneath a popup keep their key-bound buttons to themselves, whatever the popup does with the key:
    // a Back bound to Escape or a Done bound to Return under it is never pressed while the popup shows, whether the
    // popup is over the first screen or over a screen that screen shows in turn.
    TEST_F(WindowKeysTest, KeysOverAPopupNeverPressAButtonOfTheScreensBeneath)
    {
        struct Case {
            const char* name;
            ModalPresentationStyle style;
            bool modal;
        };
        using M = ModalPresentationStyle;
        const Case cases[] = {
            { "a popup over the screen", M::OverFullScreen, false },
            { "a modal popup over the screen", M::OverFullScreen, true },
            { "a popup over the screen's context", M::OverCurrentContext, false },
            { "a modal popup over the screen's context", M::OverCurrentContext, true },
            { "a sheet", M::Automatic, false },
            { "a modal form sheet", M::FormSheet, true },
            { "a popover", M::Popover, false },
        };
        for (const auto& c : cases) {
            for (bool throughAScreen : { false, true }) {
                for (Key key : { Key::Escape, Key::Return }) {
                    SCOPED_TRACE(std::string(c.name) + (throughAScreen ? " over a screen the first shows" : "")
                        + (key == Key::Escape ? ", Escape" : ", Return"));
                    int pressesBeneath = 0;
                    auto bindKeys = [&](ViewController& screen) {
                        for (Key bound : { Key::Escape, Key::Return }) {
                            auto button = Button::create(
                                ButtonType::System, { 20, 100 + 50.0 * int(bound == Key::Return), 100, 44 });
                            if (bound == Key::Escape)
                                screen.setEscapeButton(button);
                            else
                                button->setKeyEquivalents({ bound });
                            button->addAction([&](Control&) { ++pressesBeneath; }, ControlEvent::TouchUpInside);
                            screen.view().addSubview(button);
                        }
                    };
                    auto root = make("root");
                    show(root);
                    bindKeys(*root);
                    // The screen the popup is shown over: the root, or a sheet the root shows.
                    Ref<ViewController> beneath = root;
                    if (throughAScreen) {
                        beneath = make("between");
                        bindKeys(*beneath);
                        root->present(beneath, true);
                        finishAnimations();
                        ASSERT_EQ(root->presentedViewController(), beneath.get());
                    }
                    auto popup = make("popup");
                    popup->setModalPresentationStyle(c.style);
                    popup->setModalInPresentation(c.modal);
                    // Two buttons of its own, neither bound to a key, so Return has no only action to take.
                    for (int index = 0; index < 2; ++index)
                        popup->view().addSubview(
                            Button::create(ButtonType::System, { 20, 300 + 50.0 * index, 100, 44 }));
                    beneath->present(popup, true);
                    finishAnimations();
                    ASSERT_EQ(beneath->presentedViewController(), popup.get());

                    window->sendKeyEvent(key);
                    finishAnimations();
                    EXPECT_EQ(pressesBeneath, 0);
                    root->dismiss(false);
                    finishAnimations();
                }
            }
        }
    }

    // A view over the screen that closes on Escape (a search being edited) comes before the screen's own rule,
    // and a button bound to Escape in front of it before both.
    TEST_F(WindowKeysTest, EscapeLeavesASearchBeforeClosingItsScreen)
    {
        class Delegate final : public SearchBarDelegate {
        public:
            void searchBarCancelButtonClicked(SearchBar& bar) override
            {
                ++cancels;
                bar.setShowsCancelButton(false);
                bar.resignFirstResponder();
            }
            int cancels { 0 };
        } delegate;
        auto root = make("root");
        show(root);
        auto sheet = make("sheet");
        auto bar = SearchBar::create({ 0, 0, 390, SearchBar::kHeight });
        bar->setDelegate(&delegate);
        sheet->view().addSubview(bar);
        root->present(sheet, true);
        finishAnimations();

        // Editing with the cancel button: Escape is the cancel button.
        ASSERT_TRUE(bar->becomeFirstResponder());
        bar->setShowsCancelButton(true);
        EXPECT_TRUE(window->sendKeyEvent(Key::Escape));
        EXPECT_EQ(delegate.cancels, 1);
        EXPECT_FALSE(bar->isEditing());
        EXPECT_EQ(root->presentedViewController(), sheet.get());

        // Editing without one: Escape ends the editing.
        ASSERT_TRUE(bar->becomeFirstResponder());
        EXPECT_TRUE(window->sendKeyEvent(Key::Escape));
        EXPECT_FALSE(bar->isEditing());
        EXPECT_EQ(root->presentedViewController(), sheet.get());

        // Nothing left to leave: the sheet goes.
        EXPECT_TRUE(window->sendKeyEvent(Key::Escape));
        finishAnimations();
        EXPECT_EQ(root->presentedViewController(), nullptr);
        bar->setDelegate(nullptr);
    }

    // Each screen and view says once what Escape does there, and the frontmost that shows says it: a panel screen
    // in front with a Cancel of its own takes it before the sheet's Back, a Cancel that is disabled or does not show
    // is passed by (the panel, a child, never closes the sheet itself), and a sheet with nothing named goes.
    TEST_F(WindowKeysTest, EscapeGoesToTheFrontmostPartThatNamesWhatItDoes)
    {
        struct Case {
            const char* name;
            bool panelShown;
            bool cancelEnabled;
            bool backShown;
            const char* pressed;
            bool closes;
        };
        const Case cases[] = {
            { "the panel's Cancel", true, true, true, "Cancel", false },
            { "a disabled Cancel is passed by", true, false, true, "Back", false },
            { "a hidden panel is passed by", false, true, true, "Back", false },
            { "nothing named shows: the sheet goes", true, false, false, "", true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto root = make("root");
            show(root);
            std::string pressed;
            auto named = [&](const char* title) {
                auto button = Button::create(ButtonType::System, { 20, 100, 100, 44 });
                button->addAction([&pressed, title](Control&) { pressed = title; }, ControlEvent::TouchUpInside);
                return button;
            };
            auto sheet = make("sheet");
            auto back = named("Back");
            back->setHidden(!c.backShown);
            sheet->view().addSubview(back);
            sheet->setEscapeButton(back);
            auto panel = make("panel");
            sheet->addChild(panel);
            sheet->view().addSubview(panel->viewRef());
            panel->didMoveToParent(sheet.get());
            panel->view().setHidden(!c.panelShown);
            auto cancel = named("Cancel");
            cancel->setEnabled(c.cancelEnabled);
            panel->view().addSubview(cancel);
            panel->setEscapeButton(cancel);
            root->present(sheet, true);
            finishAnimations();

            EXPECT_TRUE(window->sendKeyEvent(Key::Escape));
            finishAnimations();
            EXPECT_EQ(pressed, c.pressed);
            EXPECT_EQ(root->presentedViewController(), c.closes ? nullptr : sheet.get());
            root->dismiss(false);
            finishAnimations();
        }
    }

    TEST_F(WindowKeysTest, TabMovesBetweenTheFieldsOfTheScreenInReadingOrder)
    {
        auto root = make("dialog");
        show(root);
        // Width and height side by side, a note below them, and a hidden field that is skipped.
        auto width = TextField::create({ 20, 100, 100, 30 });
        auto height = TextField::create({ 150, 102, 100, 30 });
        auto note = TextField::create({ 20, 160, 230, 30 });
        auto hidden = TextField::create({ 20, 40, 100, 30 });
        hidden->setHidden(true);
        for (auto& field : { note, height, hidden, width })
            root->view().addSubview(field);
        ASSERT_TRUE(width->becomeFirstResponder());

        struct Step {
            KeyEvent key;
            TextField* expected;
        };
        const KeyModifiers shift { true, false, false };
        const Step steps[] = {
            { Key::Tab, height.get() },
            { Key::Tab, note.get() },
            { Key::Tab, width.get() },
            { KeyEvent(Key::Tab, shift), note.get() },
            { KeyEvent(Key::Tab, shift), height.get() },
        };
        window->sendText("800");
        for (const auto& step : steps) {
            EXPECT_TRUE(window->sendKeyEvent(step.key));
            EXPECT_TRUE(step.expected->isFirstResponder())
                << "step " << (&step - steps) << ": the keyboard is not in the expected field";
        }
        window->sendText("600");
        EXPECT_EQ(width->text(), "800");
        EXPECT_EQ(height->text(), "600");
        EXPECT_EQ(note->text(), "");
        height->resignFirstResponder();
    }

    // With no field being edited (the dialog's field gave up the keyboard), Tab enters the fields of the screen in
    // front: the first one, or the last on Shift+Tab; the screen under it keeps its field to itself.
    TEST_F(WindowKeysTest, TabWithNoFieldBeingEditedEntersTheFrontScreensFields)
    {
        struct Case {
            const char* name;
            KeyEvent key;
            bool dialogHasFields;
            // 0 the first field of the dialog, 1 its last; -1 none takes the keyboard.
            int expected;
        };
        const KeyModifiers shift { true, false, false };
        const Case cases[] = {
            { "Tab", Key::Tab, true, 0 },
            { "Shift+Tab", KeyEvent(Key::Tab, shift), true, 1 },
            { "a dialog without fields", Key::Tab, false, -1 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto root = make("root");
            show(root);
            auto underneath = TextField::create({ 20, 40, 100, 30 });
            root->view().addSubview(underneath);
            auto dialog = make("dialog");
            dialog->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
            std::vector<Ref<TextField>> fields;
            if (c.dialogHasFields) {
                fields = { TextField::create({ 20, 100, 100, 30 }), TextField::create({ 150, 100, 100, 30 }) };
                // Added last to first: the order is the reading order, not the views'.
                dialog->view().addSubview(fields[1]);
                dialog->view().addSubview(fields[0]);
            }
            root->present(dialog, true);
            finishAnimations();
            if (c.dialogHasFields)
                fields[0]->resignFirstResponder();
            ASSERT_EQ(window->activeTextInput(), nullptr);

            EXPECT_EQ(window->sendKeyEvent(c.key), c.expected >= 0);
            EXPECT_FALSE(underneath->isFirstResponder());
            if (c.expected >= 0) {
                EXPECT_TRUE(fields[size_t(c.expected)]->isFirstResponder());
                window->sendText("800");
                EXPECT_EQ(fields[size_t(c.expected)]->text(), "800");
                fields[size_t(c.expected)]->resignFirstResponder();
            }
            root->dismiss(false);
            finishAnimations();
        }
    }

    // A dialog or an alert has its first field in reading order take the keyboard as it shows, so a size can be
    // typed at once ("800", Tab, "600"), even while it fades in; a dialog that gives the keyboard to a field of its
    // own keeps that choice, and a screen that covers the whole window is no dialog.
    TEST_F(WindowKeysTest, ADialogsFirstFieldHasTheKeyboardAsItShows)
    {
        class OwnChoice final : public ViewController {
        public:
            Ref<TextField> chosen;
            void viewWillAppear(bool animated) override
            {
                ViewController::viewWillAppear(animated);
                if (chosen)
                    chosen->becomeFirstResponder();
            }
        };
        struct Case {
            const char* name;
            ModalPresentationStyle style;
            bool choosesItsSecondField;
            // 0 the first field in reading order, 1 the second; -1 none has the keyboard.
            int expected;
        };
        const Case cases[] = {
            { "over the whole window", ModalPresentationStyle::OverFullScreen, false, 0 },
            { "over the current context", ModalPresentationStyle::OverCurrentContext, false, 0 },
            { "giving the keyboard to a field itself", ModalPresentationStyle::OverFullScreen, true, 1 },
            { "a full screen", ModalPresentationStyle::FullScreen, false, -1 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto root = make("root");
            show(root);
            auto dialog = base::makeRef<OwnChoice>();
            dialog->setModalPresentationStyle(c.style);
            std::vector<Ref<TextField>> fields { TextField::create({ 20, 100, 100, 30 }),
                TextField::create({ 150, 100, 100, 30 }) };
            // Added last to first: the order is the reading order, not the views'.
            dialog->view().addSubview(fields[1]);
            dialog->view().addSubview(fields[0]);
            if (c.choosesItsSecondField)
                dialog->chosen = fields[1];
            root->present(dialog, true);
            window->sendText("800");
            for (size_t index = 0; index < fields.size(); ++index) {
                SCOPED_TRACE(index);
                EXPECT_EQ(fields[index]->isFirstResponder(), int(index) == c.expected);
            }
            if (c.expected == 0) {
                EXPECT_TRUE(window->sendKeyEvent(Key::Tab));
                window->sendText("600");
                EXPECT_EQ(fields[0]->text(), "800");
                EXPECT_EQ(fields[1]->text(), "600");
            }
            finishAnimations();
            for (auto& field : fields)
                field->resignFirstResponder();
            root->dismiss(false);
            finishAnimations();
        }
    }

    // Return in a field that gives up the keyboard and presses OK, which finds faults and says so: once the last
    // alert is gone the field has the keyboard again, for a fix.
    TEST_F(WindowKeysTest, TheFieldThatHadTheKeyboardHasItAgainAfterAnAlert)
    {
        class Resigning final : public TextFieldDelegate {
        public:
            bool textFieldShouldReturn(TextField& field) override
            {
                field.resignFirstResponder();
                return true;
            }
        } delegate;
        auto root = make("dialog");
        show(root);
        auto field = TextField::create({ 20, 100, 200, 30 });
        field->setDelegate(&delegate);
        root->view().addSubview(field);
        auto ok = Button::create(ButtonType::System, { 20, 150, 100, 44 });
        ok->setKeyEquivalents({ Key::Return });
        ok->addAction(
            [&](Control&) {
                // Two faults: the second alert waits for the first.
                for (const char* message : { "Too wide.", "Too tall." }) {
                    auto alert = AlertController::create(std::string("Sorry"), std::string(message));
                    alert->addAction(AlertAction::create("OK"));
                    root->present(alert, true);
                }
            },
            ControlEvent::TouchUpInside);
        root->view().addSubview(ok);
        ASSERT_TRUE(field->becomeFirstResponder());
        window->sendText("800600");

        EXPECT_TRUE(window->sendKeyEvent(Key::Return));
        finishAnimations();
        ASSERT_NE(root->presentedViewController(), nullptr) << "no alert";
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_TRUE(window->sendKeyEvent(Key::Return));
        finishAnimations();
        ASSERT_NE(root->presentedViewController(), nullptr) << "the second alert did not come";
        EXPECT_FALSE(field->isFirstResponder()) << "the field took the keyboard under an alert";
        EXPECT_TRUE(window->sendKeyEvent(Key::Return));
        finishAnimations();
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_TRUE(window->sendKeyEvent(Key::Backspace));
        EXPECT_EQ(field->text(), "80060");
        field->resignFirstResponder();
        field->setDelegate(nullptr);
    }

} // namespace
} // namespace ui::testing
