#include "text/LMEnterTextVC.h"

#include "platform/ui/controls/Button.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace {

struct Result {
    std::string text;
    std::string fontName;
    text::TextAlignment alignment;
    bool underline;
};

Ref<LMEnterTextVC> openScreen(std::optional<Result>& result, std::optional<text::Font> font = std::nullopt)
{
    LMEnterTextVC::registerScene();
    auto screen = LMPhotoEditBaseVC::instantiate<LMEnterTextVC>();
    screen->textFont = font;
    screen->onCompletion
        = [&result](const std::string& text, const std::string& name, text::TextAlignment alignment, bool underline) {
              result = Result { text, name, alignment, underline };
          };
    screen->loadViewIfNeeded();
    return screen;
}

TEST(LMEnterTextVCTest, OkReturnsTextFaceAlignmentAndUnderline)
{
    ui::testing::ManualMainLoop loop;
    std::optional<Result> result;
    auto screen = openScreen(result);
    EXPECT_EQ(screen->textView->font(), text::Font::named("Arial", 17));
    screen->textView->setText("Hello World");
    screen->onAlignment(text::TextAlignment::Justified);
    screen->onFontUnderline();
    screen->onOk();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "Hello World");
    EXPECT_EQ(result->fontName, text::Font::named("Arial", 17)->fontName());
    EXPECT_EQ(result->alignment, text::TextAlignment::Justified);
    EXPECT_TRUE(result->underline);

    std::optional<Result> cancelled;
    auto other = openScreen(cancelled);
    other->onFontBold();
    other->onCancel();
    EXPECT_FALSE(cancelled);
}

TEST(LMEnterTextVCTest, BoldAndItalicFollowTheFamilysFaces)
{
    ui::testing::ManualMainLoop loop;
    std::optional<Result> result;
    // The test family has regular, bold and italic faces but no bold italic.
    auto screen = openScreen(result, text::testing::testFont(75, "VantorTest-Bold"));
    EXPECT_TRUE(screen->mIsBold);
    EXPECT_EQ(screen->mCurrentFont->fontName(), "VantorTest-Bold");
    EXPECT_EQ(screen->mCurrentFont->pointSize(), 17);
    EXPECT_EQ(screen->btnFontItalic->alpha(), 0.5) << "no bold italic face: italic is off while bold is on";
    EXPECT_FALSE(screen->btnFontItalic->isEnabled());
    screen->onFontBold();
    EXPECT_EQ(screen->mCurrentFont->fontName(), "VantorTest-Regular");
    EXPECT_TRUE(screen->btnFontItalic->isEnabled());
    screen->onFontItalic();
    EXPECT_EQ(screen->mCurrentFont->fontName(), "VantorTest-Italic");
    EXPECT_FALSE(screen->btnFontBold->isEnabled());
    screen->onOk();
    EXPECT_EQ(result->fontName, "VantorTest-Italic");
}

TEST(LMEnterTextVCTest, CaseAndListButtons)
{
    ui::testing::ManualMainLoop loop;
    std::optional<Result> result;
    auto screen = openScreen(result);
    screen->textView->setText("Straße Mixed");
    screen->onLowerCase();
    EXPECT_EQ(screen->textView->text(), "Straße Mixed") << "not in capitals: nothing changes";
    screen->onUpperCase();
    EXPECT_EQ(screen->textView->text(), "STRASSE MIXED");
    EXPECT_EQ(screen->textView->traits().autocapitalization, ui::TextAutocapitalization::AllCharacters);
    screen->onLowerCase();
    EXPECT_EQ(screen->textView->text(), "strasse mixed");
    screen->onListNumber();
    screen->onListBullet();
    EXPECT_EQ(screen->mListingType, LMTextListingType::bullet);
    screen->onListBullet();
    EXPECT_EQ(screen->mListingType, LMTextListingType::none);
}

// The entry screen shown in a window, as the canvas presents it.
class LMEnterTextVCShownTest : public host::testing::HostTest {
protected:
    Ref<LMEnterTextVC> showScreen(const std::string& text)
    {
        LMEnterTextVC::registerScene();
        auto screen = LMPhotoEditBaseVC::instantiate<LMEnterTextVC>();
        if (!text.empty())
            screen->strOrgText = text;
        show(screen);
        return screen;
    }
};

TEST_F(LMEnterTextVCShownTest, ShortTextSitsInTheMiddleFromTheStartAndLongTextAtTheTop)
{
    struct Case {
        const char* name;
        std::string text;
        bool centred;
    };
    const Case cases[] = {
        { "empty", "", true },
        { "a word", "Hello", true },
        { "two lines", "Happy\nBirthday", true },
        { "taller than the view", std::string(40, 'x') + std::string(30, '\n'), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = showScreen(c.text);
        auto& view = *screen->textView;
        // Where the middle of the text shows, from the text view's top.
        auto textMiddle = [&view] { return view.contentSize().height / 2 - view.contentOffset().y; };
        if (c.centred) {
            EXPECT_NEAR(textMiddle(), view.bounds().height() / 2, 1e-6);
            host->type("!");
            EXPECT_NEAR(textMiddle(), view.bounds().height() / 2, 1e-6);
        } else {
            EXPECT_EQ(view.contentInset().top, 0);
            EXPECT_EQ(view.contentOffset().y, 0);
        }
        screen->onCancel();
        host->advance(0.5);
    }
}

TEST_F(LMEnterTextVCShownTest, EveryKeyIsShownAsItIsTyped)
{
    // The first letter, and a new line that moves the centred text up, are shown with the key that made them.
    auto screen = showScreen("");
    auto shownAsDrawn = [this] {
        return ui::testing::samePixels(*host->snapshot(),
            *ui::testing::plainRepaint(
                window->layer(), host->compositor().size(), host->compositor().scale(), m_loop.now()));
    };
    host->type("H");
    EXPECT_TRUE(shownAsDrawn()) << "the first letter";
    host->type("appy");
    host->key(ui::Key::Return);
    EXPECT_TRUE(shownAsDrawn()) << "a new line";
    host->type("B");
    EXPECT_TRUE(shownAsDrawn()) << "the first letter of the new line";
    EXPECT_EQ(screen->textView->text(), "Happy\nB");
}

} // namespace
