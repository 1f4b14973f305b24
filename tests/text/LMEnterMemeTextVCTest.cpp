/*
 * Tests the dialog for entering meme texts, from the look of its fields to what it hands its
 * delegate. The style and the starting texts are plain members that must be set before the view
 * loads, since the titles, placeholders and capitals follow from them. OK passes both texts on and
 * Cancel passes none. The last test shows the dialog in a host, where key presses and alerts work,
 * and checks that a text over the limit is refused both when pasted and at OK.
 */
#include "text/LMEnterMemeTextVC.h"

#include "platform/kit/PlaceholderTextView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Pasteboard.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

TEST(LMEnterMemeTextVCTest, FieldsFollowTheMemeStyle)
{
    ui::testing::ManualMainLoop loop;
    using shell::MEME_STYLE;
    // One style and the fields it should show. The bottom placeholder is checked even where the
    // bottom field is hidden, so _KEEP_CALM and _FREE still list "Bottom text".
    struct Case {
        MEME_STYLE style;
        bool titleShown;
        const char* top;
        bool bottomShown;
        const char* bottom;
        bool capitals;
    };
    const Case cases[] = {
        { MEME_STYLE::_STANDARD, false, "Top text", true, "Bottom text", true },
        { MEME_STYLE::_TOP_BOTTOM, false, "Top text", true, "Bottom text", true },
        { MEME_STYLE::_KEEP_CALM, true, "Your text", false, "Bottom text", true },
        { MEME_STYLE::_BLACK_BORDER, false, "Top text", true, "Bottom text", false },
        { MEME_STYLE::_QUOTE, false, "Quote", true, "Author", false },
        { MEME_STYLE::_FREE, false, "Top text", false, "Bottom text", false },
    };
    // Registered before the first instantiate, which builds the dialog from its scene.
    LMEnterMemeTextVC::registerScene();
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.style)));
        auto dialog = LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>();
        dialog->memeStyle = c.style;
        dialog->strTop = "top";
        dialog->loadViewIfNeeded();
        EXPECT_EQ(!viewById<ui::Label>(*dialog, "lblTitle").isHidden(), c.titleShown);
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*dialog, "topTextView").placeholder(), c.top);
        EXPECT_EQ(!viewById<ui::View>(*dialog, "viewBottom").isHidden(), c.bottomShown);
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*dialog, "bottomTextView").placeholder(), c.bottom);
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*dialog, "topTextView").traits().autocapitalization
                == ui::TextAutocapitalization::AllCharacters,
            c.capitals);
        EXPECT_EQ(viewById<kit::PlaceholderTextView>(*dialog, "topTextView").text(), "top");
    }
}

// What a meme text dialog handed over.
struct SubmittedTexts final : LMEnterMemeTextVCDelegate {
    void onSubmit(
        LMEnterMemeTextVC&, const std::optional<std::string>& top, const std::optional<std::string>& bottom) override
    {
        // A missing text is stored as an empty one, so the tests can compare plain strings.
        submitted = std::pair(top.value_or(""), bottom.value_or(""));
    }
    // Stays empty until the delegate is called, which tells "never submitted" from "submitted with
    // empty texts".
    std::optional<std::pair<std::string, std::string>> submitted;
};

TEST(LMEnterMemeTextVCTest, OkHandsBothTextsCancelNone)
{
    ui::testing::ManualMainLoop loop;
    LMEnterMemeTextVC::registerScene();
    auto dialog = LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>();
    dialog->memeStyle = shell::MEME_STYLE::_KEEP_CALM;
    dialog->strBottom = "hidden";
    auto texts = base::makeRef<SubmittedTexts>();
    auto& submitted = texts->submitted;
    dialog->setDelegate(texts);
    dialog->loadViewIfNeeded();
    viewById<kit::PlaceholderTextView>(*dialog, "topTextView").setText("CARRY ON");
    // Clearing between the two texts checks that the field can be filled again and that nothing of
    // "CARRY ON" reaches the result.
    dialog->onClearTopText();
    viewById<kit::PlaceholderTextView>(*dialog, "topTextView").setText("SMILE");
    dialog->onOk();
    // Stops the test before the pair is read, as it exists only after a submit.
    ASSERT_TRUE(submitted);
    EXPECT_EQ(submitted->first, "SMILE");
    EXPECT_EQ(submitted->second, "hidden") << "the hidden bottom field is passed as well";

    auto other = LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>();
    auto none = base::makeRef<SubmittedTexts>();
    other->setDelegate(none);
    other->loadViewIfNeeded();
    // The dialog has a delegate here too, so an empty result means Cancel did not call it.
    other->onCancel();
    EXPECT_FALSE(none->submitted);
}

// Each line of a meme becomes a text of the design: past what one holds it is refused, as it is pasted and at OK,
// in the text entry's words, and the dialog stays with its texts. Before, OK took any length and the design
// could not be opened again.
class LMEnterMemeTextVCShownTest : public host::testing::HostTest {
protected:
    ui::AlertController* shownAlert(LMEnterMemeTextVC& dialog)
    {
        // Null when nothing is presented and also when something other than an alert is, so one
        // check covers both.
        return dynamic_cast<ui::AlertController*>(dialog.presentedViewController());
    }
};

TEST_F(LMEnterMemeTextVCShownTest, ALinePastWhatATextHoldsIsRefusedWithTheEntrysWords)
{
    using shell::MEME_STYLE;
    // Fifty characters over the limit of 10,000; the message must give this exact count, with its
    // thousands separator.
    const std::string past(10050, 'A');
    const std::string words
        = "This text has 10,050 characters, more than the 10,000 a text can hold. Shorten it to add it.";
    // The styles are paired with a field they show, so both the top and the bottom field are
    // tried.
    struct Case {
        MEME_STYLE style;
        const char* field;
    };
    const Case cases[] = {
        { MEME_STYLE::_TOP_BOTTOM, "topTextView" },
        { MEME_STYLE::_KEEP_CALM, "topTextView" },
        { MEME_STYLE::_QUOTE, "bottomTextView" },
    };
    LMEnterMemeTextVC::registerScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.style)) + " " + c.field);
        auto dialog = LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>();
        dialog->memeStyle = c.style;
        dialog->strTop = "TOP";
        auto texts = base::makeRef<SubmittedTexts>();
        dialog->setDelegate(texts);
        // The dialog has to be on screen, because the keys below go through the host to the field
        // that has the focus.
        show(dialog);
        auto& field = viewById<kit::PlaceholderTextView>(*dialog, c.field);
        std::string before = field.text();

        field.becomeFirstResponder();
        ui::Pasteboard::general().setString(past);
        // The first shortcut selects the whole text and the second pastes over it. The result
        // would be 10,050 characters, not 10,053 with "TOP" kept, which is the number in the
        // message.
        host->key(ui::Key::Character, { false, true, false }, U'a');
        host->key(ui::Key::Character, { false, true, false }, U'v');
        EXPECT_EQ(field.text(), before) << "the paste is refused";
        ASSERT_TRUE(shownAlert(*dialog));
        EXPECT_EQ(shownAlert(*dialog)->message(), words);
        // The first alert is closed and the host's time moved on, so the next check cannot find
        // this one still showing.
        shownAlert(*dialog)->dismiss(false);
        host->advance(0.5);

        // A text set past the bound some other way is refused at OK.
        field.setText(past);
        dialog->onOk();
        host->advance(0.5);
        EXPECT_FALSE(texts->submitted);
        ASSERT_TRUE(shownAlert(*dialog));
        EXPECT_EQ(shownAlert(*dialog)->message(), words);
        shownAlert(*dialog)->dismiss(false);
        host->advance(0.5);
        EXPECT_EQ(field.text(), past) << "the dialog stays with the text";

        // The same dialog must accept a shorter text after two refusals. Nothing was submitted
        // before, so the result can only come from this OK.
        field.setText("SHORT");
        dialog->onOk();
        EXPECT_TRUE(texts->submitted);
    }
}

} // namespace
