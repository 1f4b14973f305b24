#include "text/LMEnterMemeTextVC.h"

#include "platform/kit/PlaceholderTextView.h"
#include "platform/ui/controls/Label.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

TEST(LMEnterMemeTextVCTest, FieldsFollowTheMemeStyle)
{
    ui::testing::ManualMainLoop loop;
    using shell::MEME_STYLE;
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
        submitted = std::pair(top.value_or(""), bottom.value_or(""));
    }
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
    dialog->onClearTopText();
    viewById<kit::PlaceholderTextView>(*dialog, "topTextView").setText("SMILE");
    dialog->onOk();
    ASSERT_TRUE(submitted);
    EXPECT_EQ(submitted->first, "SMILE");
    EXPECT_EQ(submitted->second, "hidden") << "the hidden bottom field is passed as well";

    auto other = LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>();
    auto none = base::makeRef<SubmittedTexts>();
    other->setDelegate(none);
    other->loadViewIfNeeded();
    other->onCancel();
    EXPECT_FALSE(none->submitted);
}

} // namespace
