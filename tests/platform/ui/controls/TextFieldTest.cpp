/*
 * Drives a text field through window touches, typed text and key events, then checks its text, its
 * selection and what its delegate was asked and told. The fixture puts the field in a window in
 * the test face and attaches a recording delegate whose flags can turn requests down. Nearly all
 * input needs the field to be first responder, so tests tap it or call becomeFirstResponder before
 * typing. Text set from code takes another path and reports nothing. Times come from the manual
 * loop, which decides when two taps count as one double tap.
 */
#include "platform/ui/controls/TextField.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/window/Pasteboard.h"
#include "tests/platform/ui/controls/ControlTestSupport.h"

namespace ui::testing {
namespace {

    // Answers the field's questions from flags a test can switch midway, and logs each question
    // before answering, so refused requests show up in the events too.
    class RecordingFieldDelegate : public TextFieldDelegate {
    public:
        std::vector<std::string> events;
        bool allowBegin { true };
        bool allowEnd { true };
        // Refuses changes that would put a digit in.
        bool refuseDigits { false };

        bool textFieldShouldBeginEditing(TextField&) override
        {
            events.push_back("shouldBegin");
            return allowBegin;
        }
        void textFieldDidBeginEditing(TextField&) override { events.push_back("didBegin"); }
        bool textFieldShouldEndEditing(TextField&) override
        {
            events.push_back("shouldEnd");
            return allowEnd;
        }
        void textFieldDidEndEditing(TextField&) override { events.push_back("didEnd"); }
        // Logs location+length and the replacement: "change 1+1 \"\"" is the removal of one
        // character at 1. A single digit anywhere in the replacement refuses all of it.
        bool textFieldShouldChangeCharacters(TextField&, text::TextRange range, std::string_view replacement) override
        {
            events.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " \""
                + std::string(replacement) + "\"");
            return !(refuseDigits && replacement.find_first_of("0123456789") != std::string_view::npos);
        }
        bool textFieldShouldReturn(TextField&) override
        {
            events.push_back("shouldReturn");
            return true;
        }
    };

    class TextFieldTest : public TextControlTest<TextField, RecordingFieldDelegate> {
    protected:
        TextFieldTest()
            : TextControlTest(TextField::create({ 20, 100, 300, 34 }))
        {
        }

        // Another name for the base class's control, not a second reference count.
        Ref<TextField>& field { control };
    };

    // A refused tap logs only "shouldBegin" and leaves the field without focus, so the window
    // finds no taker for the typed "x". The agreed one adds "didBegin".
    TEST_F(TextFieldTest, TapBeginsEditingWhenTheDelegateAgrees)
    {
        delegate.allowBegin = false;
        tap(*field);
        EXPECT_FALSE(field->isEditing());
        EXPECT_FALSE(window->sendText("x"));
        delegate.allowBegin = true;
        tap(*field);
        EXPECT_TRUE(field->isEditing());
        EXPECT_EQ(delegate.events, (std::vector<std::string> { "shouldBegin", "shouldBegin", "didBegin" }));
    }

    TEST_F(TextFieldTest, EveryUserChangeIsAskedForAndReported)
    {
        int changed = 0;
        int posted = 0;
        field->addAction([&](Control&) { ++changed; }, ControlEvent::EditingChanged);
        auto observer = base::NotificationCenter::defaultCenter().addObserver(
            TextField::kTextDidChangeNotification, [&](const base::Notification&) { ++posted; });
        field->becomeFirstResponder();
        // Drops the events from beginning to edit, leaving only those of the changes.
        delegate.events.clear();
        delegate.refuseDigits = true;
        window->sendText("ab");
        window->sendText("7");
        window->sendKeyEvent({ Key::Backspace });
        EXPECT_EQ(field->text(), "a");
        // The "7" is asked about but refused, so it counts neither as a change nor as a
        // notification: three questions, two changes. Backspace then removes the "b" at 1.
        EXPECT_EQ(
            delegate.events, (std::vector<std::string> { "change 0+0 \"ab\"", "change 2+0 \"7\"", "change 1+1 \"\"" }));
        EXPECT_EQ(changed, 2);
        EXPECT_EQ(posted, 2);
        field->setText("code");
        EXPECT_EQ(changed, 2) << "text set from code sends nothing";
        // The observer writes to a local variable and the centre is shared, so it must not outlive
        // the test.
        base::NotificationCenter::defaultCenter().removeObserver(observer);
    }

    // From the caret at 4, Left goes to 3 and Left with the first modifier stretches the selection
    // over the "o" at 2. The second modifier turns letters into commands: x cuts, v pastes at the
    // caret, a selects the whole text.
    TEST_F(TextFieldTest, EditingKeysMoveTheCaretAndWorkOnTheSelection)
    {
        field->becomeFirstResponder();
        window->sendText("HIox");
        window->sendKeyEvent({ Key::Left });
        window->sendKeyEvent({ Key::Left, { true, false, false } });
        EXPECT_EQ(field->selectedRange(), text::TextRange(2, 1));
        window->sendKeyEvent({ Key::Character, { false, true, false }, U'x' });
        EXPECT_EQ(field->text(), "HIx");
        EXPECT_EQ(Pasteboard::general().string(), "o");
        window->sendKeyEvent({ Key::Home });
        window->sendKeyEvent({ Key::Character, { false, true, false }, U'v' });
        EXPECT_EQ(field->text(), "oHIx");
        window->sendKeyEvent({ Key::Character, { false, true, false }, U'a' });
        window->sendKeyEvent({ Key::Delete });
        EXPECT_EQ(field->text(), "");
    }

    // The emoji is four bytes in UTF-8 but two units in UTF-16, and ranges count the latter: 1 + 2
    // = 3. Left and Backspace must step over both units, as stopping between them would split the
    // character.
    TEST_F(TextFieldTest, SurrogatePairsAreOneCharacter)
    {
        field->becomeFirstResponder();
        window->sendText("a\xF0\x9F\x98\x80");
        EXPECT_EQ(field->selectedRange(), text::TextRange(3, 0));
        window->sendKeyEvent({ Key::Left });
        EXPECT_EQ(field->selectedRange(), text::TextRange(1, 0));
        window->sendKeyEvent({ Key::End });
        window->sendKeyEvent({ Key::Backspace });
        EXPECT_EQ(field->text(), "a");
    }

    TEST_F(TextFieldTest, ReturnAsksTheDelegateAndEndsOnExit)
    {
        int exits = 0;
        field->addAction([&](Control&) { ++exits; }, ControlEvent::EditingDidEndOnExit);
        field->becomeFirstResponder();
        window->sendKeyEvent({ Key::Return });
        EXPECT_EQ(exits, 1);
        // With "shouldReturn" as the last event, the Return key brought no "shouldEnd" or "didEnd"
        // to the delegate.
        EXPECT_EQ(delegate.events.back(), "shouldReturn");
    }

    // A refusal keeps the field editing and makes endEditing return false. The delegate agrees
    // again before the second call, after which "didEnd" must come once and last.
    TEST_F(TextFieldTest, ResigningAsksShouldEndAndThenTellsDidEnd)
    {
        field->becomeFirstResponder();
        delegate.events.clear();
        delegate.allowEnd = false;
        EXPECT_FALSE(window->endEditing(false));
        EXPECT_TRUE(field->isEditing());
        delegate.allowEnd = true;
        EXPECT_TRUE(window->endEditing(true));
        EXPECT_FALSE(field->isEditing());
        EXPECT_EQ(delegate.events.front(), "shouldEnd");
        EXPECT_EQ(delegate.events.back(), "didEnd");
        EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "didEnd"), 1);
    }

    TEST_F(TextFieldTest, AllCharactersCapitalisationUppercasesTypedText)
    {
        field->traits().autocapitalization = TextAutocapitalization::AllCharacters;
        field->becomeFirstResponder();
        // Typed as "straße", whose ß has no single capital here and becomes SS, so the text grows
        // by a letter. The literal is split because a hex escape would otherwise swallow the "e"
        // after it.
        window->sendText("stra\xC3\x9F"
                         "e");
        EXPECT_EQ(field->text(), "STRASSE");
    }

    // Only the display is masked; text() still gives the real string. Without a border the text
    // area is the whole 300 by 34, less the 30 points of a left view that is showing. The field is
    // not being edited, so WhileEditing hides that view and gives the room back.
    TEST_F(TextFieldTest, SecureEntryHidesTheTextAndLeftViewNarrowsIt)
    {
        field->setSecureTextEntry(true);
        field->setText("secret");
        EXPECT_EQ(field->text(), "secret");
        auto left = View::create({ 0, 0, 30, 20 });
        field->setLeftView(left);
        field->setLeftViewMode(TextFieldViewMode::Always);
        field->setBorderStyle(TextBorderStyle::None);
        field->layoutIfNeeded();
        EXPECT_EQ(field->textRect(), gfx::Rect(30, 0, 270, 34));
        EXPECT_FALSE(left->isHidden());
        field->setLeftViewMode(TextFieldViewMode::WhileEditing);
        field->layoutIfNeeded();
        EXPECT_TRUE(left->isHidden());
        EXPECT_EQ(field->textRect(), gfx::Rect(0, 0, 300, 34));
    }

    TEST_F(TextFieldTest, TapPlacesTheCaretUnderTheFinger)
    {
        field->setText("HIox");
        tap(*field);
        // The first tap, at the centre, begins editing. This one follows quickly but 142.5 points
        // away, so it places the caret instead of selecting a word.
        tap(*field, { 7.5, 17 });
        EXPECT_EQ(field->selectedRange(), text::TextRange(1, 0)) << "between H (0..7) and I (7..10)";
    }

    // The word is chosen by the character under the finger, not by the nearest caret position. At
    // 0.6 across the space at 10 the nearest caret is 11, the start of "world", yet only the space
    // is selected.
    TEST_F(TextFieldTest, DoubleTapSelectsTheWordUnderTheFinger)
    {
        struct Case {
            const char* name;
            // The character tapped, and how far across it.
            size_t character;
            double across;
            text::TextRange selected;
        };
        const Case cases[] = {
            { "a letter", 1, 0.25, { 0, 5 } },
            { "the last half of a word's last letter", 4, 0.9, { 0, 5 } },
            { "punctuation, alone", 5, 0.6, { 5, 1 } },
            { "a space between words", 10, 0.6, { 10, 1 } },
            { "the last word", 13, 0.25, { 11, 5 } },
            { "past the text's end", 15, 3, { 11, 5 } },
        };
        field->setText("Hello, big world");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Where the character lies, from the caret before and after it.
            field->setSelectedRange({ c.character, 0 });
            double from = field->caretRect().minX();
            field->setSelectedRange({ c.character + 1, 0 });
            double to = field->caretRect().minX();
            // Measuring between two caret positions avoids relying on glyph widths. A value of
            // across above 1 lands beyond the character: 3 on the last letter is two of its widths
            // past the end.
            gfx::Point point { from + (to - from) * c.across, field->bounds().height() / 2 };
            tap(*field, point);
            tap(*field, point);
            EXPECT_EQ(field->selectedRange(), c.selected);
            // Far from the last one, a tap is a single tap again and places the caret.
            loop.advance(1);
            tap(*field, point);
            EXPECT_EQ(field->selectedRange().length, 0u);
            // Keeps the next case's first tap from pairing with the one just made.
            loop.advance(1);
        }
    }

    TEST_F(TextFieldTest, EditsAreHeldToTheOwnersBound)
    {
        // The recording delegate agrees to everything by default, so any refusal comes from the
        // bound.
        expectEditsHeldToABound(*window, *field);
    }

} // namespace
} // namespace ui::testing
