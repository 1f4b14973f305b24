#include "text/LMEnterTextVC.h"

#include "editor/LMCanvasDocument.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/Pasteboard.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/ViewById.h"
#include "tests/text/TextTestSupport.h"

namespace {

using testing_support::viewById;

LMCustomTextView& textViewOf(LMEnterTextVC& screen)
{
    return viewById<LMCustomTextView>(screen, "textView");
}

ui::Button& button(LMEnterTextVC& screen, std::string_view identifier)
{
    return viewById<ui::Button>(screen, identifier);
}

// The background of a tool button that is on.
std::optional<gfx::Color> highlighted()
{
    auto color = ui::ColorCatalog::shared().color("edit_text_tool_highlight");
    EXPECT_TRUE(color) << "the colour of a button that is on is missing";
    return color ? std::optional<gfx::Color>(color->resolved()) : std::nullopt;
}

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
    screen->setInputs({ .textFont = font });
    screen->setOnCompletion(
        [&result](const std::string& text, const std::string& name, text::TextAlignment alignment, bool underline) {
            result = Result { text, name, alignment, underline };
        });
    screen->loadViewIfNeeded();
    return screen;
}

TEST(LMEnterTextVCTest, OkReturnsTextFaceAlignmentAndUnderline)
{
    ui::testing::ManualMainLoop loop;
    std::optional<Result> result;
    auto screen = openScreen(result);
    EXPECT_EQ(textViewOf(*screen).font(), text::Font::named("Arial", 17));
    textViewOf(*screen).setText("Hello World");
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
    auto shownFont = [&] { return textViewOf(*screen).font(); };
    auto& bold = button(*screen, "btnFontBold");
    auto& italic = button(*screen, "btnFontItalic");
    EXPECT_EQ(shownFont().fontName(), "VantorTest-Bold");
    EXPECT_EQ(shownFont().pointSize(), 17);
    EXPECT_EQ(bold.backgroundColor(), highlighted()) << "the bold face starts with bold on";
    EXPECT_EQ(italic.alpha(), 0.5) << "no bold italic face: italic is off while bold is on";
    EXPECT_FALSE(italic.isEnabled());
    screen->onFontBold();
    EXPECT_EQ(shownFont().fontName(), "VantorTest-Regular");
    EXPECT_TRUE(italic.isEnabled());
    screen->onFontItalic();
    EXPECT_EQ(shownFont().fontName(), "VantorTest-Italic");
    EXPECT_FALSE(bold.isEnabled());
    screen->onOk();
    EXPECT_EQ(result->fontName, "VantorTest-Italic");
}

TEST(LMEnterTextVCTest, CaseAndListButtons)
{
    ui::testing::ManualMainLoop loop;
    std::optional<Result> result;
    auto screen = openScreen(result);
    auto& view = textViewOf(*screen);
    view.setText("Straße Mixed");
    screen->onLowerCase();
    EXPECT_EQ(view.text(), "Straße Mixed") << "not in capitals: nothing changes";
    screen->onUpperCase();
    EXPECT_EQ(view.text(), "STRASSE MIXED");
    EXPECT_EQ(view.traits().autocapitalization, ui::TextAutocapitalization::AllCharacters);
    screen->onLowerCase();
    EXPECT_EQ(view.text(), "strasse mixed");
    // One list kind at most: the one turned on last is highlighted, and turning it on again turns it off.
    auto& number = button(*screen, "btnListNumber");
    auto& bullet = button(*screen, "btnListBullet");
    screen->onListNumber();
    screen->onListBullet();
    EXPECT_EQ(bullet.backgroundColor(), highlighted());
    EXPECT_NE(number.backgroundColor(), highlighted());
    screen->onListBullet();
    EXPECT_NE(bullet.backgroundColor(), highlighted());
    EXPECT_NE(number.backgroundColor(), highlighted());
}

// The entry screen shown in a window, as the canvas presents it.
class LMEnterTextVCShownTest : public host::testing::HostTest {
protected:
    Ref<LMEnterTextVC> showScreen(const std::string& text)
    {
        LMEnterTextVC::registerScene();
        auto screen = LMPhotoEditBaseVC::instantiate<LMEnterTextVC>();
        if (!text.empty())
            screen->setInputs({ .strOrgText = text });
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
        auto& view = textViewOf(*screen);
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

// A text longer than a text object holds would be saved into a design that is refused when opened: OK tells why and
// the entry stays with the text; at the bound, counted in characters, it is taken.
TEST_F(LMEnterTextVCShownTest, OkRefusesATextPastWhatATextHoldsAndSaysWhy)
{
    std::string atBound;
    for (std::size_t i = 0; i < LMCanvasDocument::kMaxObjectTextCharacters; ++i)
        atBound += "\xC3\xA9";
    std::optional<Result> result;
    auto screen = showScreen(atBound + "!");
    screen->setOnCompletion(
        [&result](const std::string& text, const std::string& name, text::TextAlignment alignment, bool underline) {
            result = Result { text, name, alignment, underline };
        });
    screen->onOk();
    host->advance(0.5);
    EXPECT_FALSE(result);
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
        "This text has 10,001 characters, more than the 10,000 a text can hold. Shorten it to add it.");
    alert->dismiss(false);
    host->advance(0.5);

    textViewOf(*screen).setText(atBound);
    screen->onOk();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, atBound);
}

// A paste past what a text holds is refused as it is made, in the words OK would say, before any of it is laid out:
// a million characters held the entry for seconds before OK refused them. The text stays as it was.
TEST_F(LMEnterTextVCShownTest, APastePastWhatATextHoldsIsRefusedAsItIsMade)
{
    auto screen = showScreen("Hello");
    auto& view = textViewOf(*screen);
    double shownHeight = view.contentSize().height;
    ui::Pasteboard::general().setString(std::string(1000000, 'a'));
    host->key(ui::Key::Character, { false, true, false }, U'v');
    EXPECT_EQ(view.text(), "Hello");
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
        "This text has 1,000,005 characters, more than the 10,000 a text can hold. Shorten it to add it.");
    host->advance(0.5);
    EXPECT_EQ(view.contentSize().height, shownHeight) << "nothing of the paste was laid out";
    // A key held at the bound while the message shows gives no second one over it.
    host->key(ui::Key::Character, { false, true, false }, U'v');
    EXPECT_EQ(screen->presentedViewController(), alert);
    alert->dismiss(false);
    host->advance(0.5);

    // Within the bound the paste is taken.
    ui::Pasteboard::general().setString(" world");
    host->key(ui::Key::Character, { false, true, false }, U'v');
    EXPECT_EQ(view.text(), "Hello world");
    EXPECT_EQ(screen->presentedViewController(), nullptr);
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
    EXPECT_EQ(textViewOf(*screen).text(), "Happy\nB");
}

} // namespace
