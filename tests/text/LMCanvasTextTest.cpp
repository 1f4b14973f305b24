/*
 * Drives the canvas text features end to end: adding plain, fixed and bubble texts, contrast on
 * bare design canvases, templates, layer commands and meme captions. Tests get a ready editor view
 * from the fixture's canvas(), act on it through LMCanvasText or the view itself, then read back
 * the object list, the layers of imgView and the document's edited flag. Device kind, current meme
 * style and current canvas are shared state, so tests set them before the step that reads them.
 * Work that the main loop defers is run by advancing the loop by hand.
 */
#include "text/LMCanvasText.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"

#include <cmath>
#include <gtest/gtest.h>

#include "editor/LMDesignBackground.h"
#include "editor/LMEditorHost.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"
#include "text/LMEditTextVC.h"
#include "text/LMEnterMemeTextVC.h"
#include "text/LMMemeTextPresenters.h"
#include "text/LMTextObjectView.h"

namespace {

using testing_support::viewById;

// Gives each test its own home, project store and hand-driven main loop. The canvas depends on
// this shared setup, so tests build views through canvas() and not directly.
class LMCanvasTextTest : public ::testing::Test, protected testing_support::ManualMainLoop {
protected:
    // By the time this body runs the members are initialised: the temporary home exists before the
    // store is installed, and m_phone has already saved the old flag. The flag is then set to
    // phone, which the expected font sizes rely on unless a test changes it.
    LMCanvasTextTest()
        : ManualMainLoop(100)
    {
        m_projectStore = testing_support::installProjectsInTestGroup();
        registerTextDocumentKind();
        shell::AppData::shared().iphoneFlag = true;
    }
    // Puts the device flag back for later tests, even if a test changed it halfway.
    ~LMCanvasTextTest() override
    {
        shell::AppData::shared().iphoneFlag = m_phone;
        // Lets pending work run while the project store is still installed; the store is dropped
        // after it.
        loop.advance(1);
        m_projectStore.reset();
    }

    // Builds an editor view of the given size inside a new window and sets it up. With photo true
    // the inputs carry a blank image of the same size; with false they carry none, which gives the
    // bare canvas the contrast tests need. Each call replaces m_window, so the fixture holds the
    // window of the latest canvas alone and callers keep the returned view themselves.
    Ref<LMEditorView> canvas(shell::LM_MODE mode, gfx::Size size = { 300, 400 }, bool photo = true)
    {
        m_window = ui::Window::create();
        auto made = LMEditorView::loadFromNib({ 0, 0, size.width, size.height });
        m_window->addSubview(made);
        // A copy: changes take effect once it is handed back with setInputs(), which has to happen
        // before setupEditor() builds the canvas from it.
        auto inputs = made->inputs();
        inputs.maxEditorSize = size;
        inputs.mEditMode = mode;
        inputs.canvasSize = size;
        if (photo) {
            auto bitmap = gfx::BitmapContext::create(size, 1);
            inputs.image = bitmap.value()->makeImage();
        }
        made->setInputs(inputs);
        made->setupEditor();
        return made;
    }

    // Declared before the store and the window, so it is destroyed after both.
    testing_support::TempHome m_home;
    base::SharedInstance<LMProjectManager>::Registration m_projectStore;
    Ref<ui::Window> m_window;
    // Read during member initialisation, before the constructor body overwrites the flag.
    bool m_phone { shell::AppData::shared().iphoneFlag };
};

// Style passes from one plain text to the next through lastAddedTextObject(). The size does not:
// 35 for a plain text and 50 for a heading on a phone.
TEST_F(LMCanvasTextTest, PlainTextTakesTheStyleOfTheLastPlainTextButKeepsItsSize)
{
    auto board = canvas(shell::LM_MODE::_PHOTO);
    auto first
        = LMCanvasText::addText(*board, "first", "Arial", text::TextAlignment::Left, false, LM_BUBBLE_TYPE::none);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->font()->pointSize(), 35);
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(board->document().hasEdits());
    // These changes are made on the object itself after it was added, so the next text must read
    // the live object and not the values it was created with.
    first->setFillColor(gfx::Color { 1, 0, 0, 1 });
    first->setOutlineWidth(4);
    first->setShadowDistance(3);
    first->setUnderlineEnabled(true);
    first->setFontName("Arial-BoldMT");

    // A bubble keeps the default style and does not seed the next text.
    auto bubble = LMCanvasText::addText(
        *board, "bubble", std::nullopt, text::TextAlignment::Center, false, LM_BUBBLE_TYPE::comic);
    EXPECT_NE(bubble->fillColor(), first->fillColor());
    EXPECT_EQ(board->objects().lastAddedTextObject(), first);

    // Asks for right alignment and no underline, yet gets left alignment and an underline: the
    // earlier text's style wins over the arguments. The heading's size of 50 is its own.
    auto heading = LMCanvasText::addFixedText(
        *board, LMCanvasText::FixedKind::Heading, "heading", text::TextAlignment::Right, false);
    EXPECT_EQ(heading->fillColor(), first->fillColor());
    EXPECT_EQ(heading->outlineWidth(), 4);
    EXPECT_EQ(heading->shadowDistance(), 3);
    EXPECT_TRUE(heading->underlineEnabled());
    EXPECT_EQ(heading->textAlignment(), text::TextAlignment::Left);
    EXPECT_EQ(heading->font()->fontName(), first->font()->fontName());
    EXPECT_EQ(heading->font()->pointSize(), 50);
    EXPECT_EQ(board->objects().lastAddedTextObject(), heading);
    EXPECT_EQ(board->objects().arrayObjects().size(), 3u);
}

// A text is refused on a canvas already at the most objects a design may hold, and leaves nothing behind.
TEST_F(LMCanvasTextTest, TextIsRefusedOnAFullCanvas)
{
    auto board = canvas(shell::LM_MODE::_PHOTO);
    {
        // The scope closes before the first text is added, so the held changes end there and the
        // texts below go through the usual path.
        LMCanvasObjects::HeldListChanges together(board->objects());
        // Stops one short of the limit, so that "last" takes the final place and the next text is
        // the first one refused.
        while (board->objects().arrayObjects().size() < LMCanvasDocument::kMaxCanvasObjects - 1)
            board->objects().addToArrayObjects(ui::View::create({ 0, 0, 1, 1 }));
    }
    ASSERT_TRUE(LMCanvasText::addText(*board, "last", "Arial", text::TextAlignment::Left, false, LM_BUBBLE_TYPE::none));
    // Counted after the last accepted text. A refused text must leave this number unchanged, since
    // a view left in imgView would be drawn without being in the object list.
    auto layers = board->imgView()->subviews().size();
    EXPECT_FALSE(
        LMCanvasText::addText(*board, "one more", "Arial", text::TextAlignment::Left, false, LM_BUBBLE_TYPE::none));
    EXPECT_FALSE(LMCanvasText::addFixedText(
        *board, LMCanvasText::FixedKind::Heading, "heading", text::TextAlignment::Left, false));
    EXPECT_EQ(board->objects().arrayObjects().size(), LMCanvasDocument::kMaxCanvasObjects);
    EXPECT_EQ(board->imgView()->subviews().size(), layers);
}

// With no earlier text to copy from, the kind decides face and size, and the alignment and
// underline arguments apply.
TEST_F(LMCanvasTextTest, FixedKindsUseTheirFaceAndSizeWithoutAnEarlierText)
{
    struct Case {
        LMCanvasText::FixedKind kind;
        const char* face;
        double phone, pad;
    } cases[] = {
        { LMCanvasText::FixedKind::Heading, "Arial-BoldMT", 50, 80 },
        { LMCanvasText::FixedKind::Subheading, "Arial-BoldMT", 30, 50 },
        { LMCanvasText::FixedKind::SmallText, "Arial", 17, 32 },
    };
    for (const auto& c : cases) {
        // The flag is set before the canvas is made. A new canvas for each pairing keeps the
        // previous row's text from passing on its style.
        for (bool phone : { true, false }) {
            shell::AppData::shared().iphoneFlag = phone;
            auto board = canvas(shell::LM_MODE::_PHOTO);
            auto object = LMCanvasText::addFixedText(*board, c.kind, "words", text::TextAlignment::Center, true);
            EXPECT_EQ(object->font()->pointSize(), phone ? c.phone : c.pad);
            // Compares with the name the registry gives for the face, so the check also holds
            // where a request for Arial resolves to a font of another name. The size 10 plays no
            // part.
            EXPECT_EQ(object->font()->fontName(), text::Font::named(c.face, 10)->fontName());
            EXPECT_TRUE(object->underlineEnabled());
        }
    }
}

// On a design canvas without a photo, a text in the canvas colour turns black or white.
TEST_F(LMCanvasTextTest, TextKeepsAContrastWithABareDesignCanvas)
{
    // A fill equal to the background is replaced: white on white becomes black, red on red becomes
    // white. Blue on white already differs and is kept.
    struct Case {
        gfx::Color background;
        gfx::Color fill;
        gfx::Color expected;
    } cases[] = {
        { gfx::Color::white(), gfx::Color::white(), gfx::Color::black() },
        { { 1, 0, 0, 1 }, { 1, 0, 0, 1 }, gfx::Color::white() },
        { gfx::Color::white(), { 0, 0, 1, 1 }, { 0, 0, 1, 1 } },
    };
    for (const auto& c : cases) {
        auto board = canvas(shell::LM_MODE::_DESIGN, { 300, 400 }, false);
        board->imgView()->setBackgroundColor(c.background);
        // The object is not added to the canvas, so the colour change can come from the direct
        // call below and not from the adding path.
        auto object = LMTextObjectView::create({ 0, 0, 100, 100 });
        object->setFillColor(c.fill);
        LMCanvasText::ensureTextContrast(*board, *object);
        EXPECT_EQ(object->fillColor(), c.expected);
    }
    // With a photo nothing changes.
    auto photo = canvas(shell::LM_MODE::_DESIGN, { 300, 400 }, true);
    // The picture is installed as the design background here, besides being in the inputs. The
    // canvas colour behind it is still white, so the same white text that turned black above must
    // now stay white.
    photo->designBackground().setDesignBackgroundImage(photo->inputs().image, false);
    photo->imgView()->setBackgroundColor(gfx::Color::white());
    auto object = LMTextObjectView::create({ 0, 0, 100, 100 });
    object->setFillColor(gfx::Color::white());
    LMCanvasText::ensureTextContrast(*photo, *object);
    EXPECT_EQ(object->fillColor(), gfx::Color::white());
}

// The bubble gets an outline of 2 where its white body would vanish into the canvas. On red it
// stands out by itself, and over a photo the canvas colour does not count even when it is white.
TEST_F(LMCanvasTextTest, BubbleKeepsAnOutlineOnABareDesignCanvasOfItsColour)
{
    // A white bubble without an outline on a white canvas would show its text and nothing of the bubble.
    struct Case {
        const char* name;
        gfx::Color background;
        bool photo;
        double outline;
    } cases[] = {
        { "white canvas", gfx::Color::white(), false, 2 },
        { "red canvas", { 1, 0, 0, 1 }, false, 0 },
        { "photo", gfx::Color::white(), true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = canvas(shell::LM_MODE::_DESIGN, { 300, 400 }, c.photo);
        if (c.photo)
            board->designBackground().setDesignBackgroundImage(board->inputs().image, false);
        board->imgView()->setBackgroundColor(c.background);
        auto bubble = LMCanvasText::addText(
            *board, "Hi", std::nullopt, text::TextAlignment::Center, false, LM_BUBBLE_TYPE::talk);
        ASSERT_TRUE(bubble);
        EXPECT_EQ(bubble->outlineWidth(), c.outline);
        // Black holds in all three rows, also where the width is 0 and no outline shows.
        EXPECT_EQ(bubble->outlineColor(), gfx::Color::black());
    }
}

// A template is scaled to fit the canvas and centred, with its own renderer size as the reference.
// A size that cannot be used for scaling is refused before anything changes.
TEST_F(LMCanvasTextTest, TemplatesAreFittedAndBadSizesRefused)
{
    // One text record; x and y are in template units and, as the numbers below show, give the
    // centre of the text, not its corner.
    auto record = [](double x, double y) {
        return base::Json { { "type", "Text" }, { "id", "T1" }, { "text", "Template" }, { "x", x }, { "y", y },
            { "width", 200 }, { "height", 80 }, { "fontFamily", "Arial" }, { "fontSize", 40 } };
    };
    // Takes the sizes as Json values, not numbers, so that rows can pass strings where a number
    // belongs.
    auto document = [&](base::Json width, base::Json height, base::Json ratio) {
        return base::Json { { "id", "template" },
            { "renderer", { { "width", width }, { "height", height }, { "devicePixelRatio", ratio } } },
            { "stage",
                { { "children",
                    { { { "type", "Container" }, { "knownObject", "StickerContainer" },
                        { "children", { record(500, 250) } } } } } } } };
    };
    auto board = canvas(shell::LM_MODE::_PHOTO, { 300, 400 });
    auto container = board->viewMainImageContainer()->bounds().size;
    // The positions below are worked out from this size, so the test stops here if the container
    // differs.
    ASSERT_EQ(container, (gfx::Size { 300, 400 }));
    // The device pixel ratio of 0 does not make the template fail: fitting uses width and height,
    // min(300 / 1000, 400 / 500) = 0.3.
    ASSERT_TRUE(board->addTextTemplate(document(1000, 500, 0)));
    ASSERT_EQ(board->objects().arrayObjects().size(), 1u);
    // Scaled by 0.3, 125 points down.
    EXPECT_NEAR(board->objects().arrayObjects()[0]->center().x, 150, 1e-3);
    // The scaled template is 500 * 0.3 = 150 high, which leaves 400 - 150 = 250, half of it above.
    // The text lands at 250 * 0.3 + 125 = 200, and across at 500 * 0.3 = 150.
    EXPECT_NEAR(board->objects().arrayObjects()[0]->center().y, 200, 1e-3);
    EXPECT_TRUE(board->document().hasEdits());

    // Each row spoils one dimension and keeps the other usable, so the refusal can be put down to
    // that one value.
    struct Bad {
        const char* name;
        base::Json width;
        base::Json height;
    } bad[] = {
        { "zero width", 0, 500 },
        { "negative height", 1000, -500 },
        { "not finite", "inf", 500 },
        { "not a number", "wide", 500 },
    };
    for (const auto& c : bad) {
        // A new canvas for each row, because the edited flag and the object list must start clean
        // for the checks to mean anything.
        auto fresh = canvas(shell::LM_MODE::_PHOTO, { 300, 400 });
        EXPECT_FALSE(fresh->addTextTemplate(document(c.width, c.height, 1))) << c.name;
        EXPECT_TRUE(fresh->objects().arrayObjects().empty()) << c.name;
        EXPECT_FALSE(fresh->document().hasEdits()) << c.name;
    }
    // A template without its sticker container adds nothing but marks the canvas edited.
    auto bare = canvas(shell::LM_MODE::_PHOTO, { 300, 400 });
    // The size is valid but there is no stage at all. The call counts as a success, unlike a bad
    // size, and sets the edited flag though no object is added.
    EXPECT_TRUE(bare->addTextTemplate(base::Json { { "renderer", { { "width", 10 }, { "height", 10 } } } }));
    EXPECT_TRUE(bare->document().hasEdits());
}

// A template whose text is past what a design's text holds would make a design that cannot be opened again: it is
// refused whole, before any of it is added; at the bound it is taken.
TEST_F(LMCanvasTextTest, ATemplateWithATextPastWhatATextHoldsIsRefusedWhole)
{
    // The long text follows a short valid one. If records were checked one at a time while being
    // added, "Short" would already be on the canvas when the second is refused.
    auto document = [](std::size_t characters) {
        auto record = [](std::string text) {
            return base::Json { { "type", "Text" }, { "text", std::move(text) }, { "x", 100 }, { "y", 100 },
                { "width", 200 }, { "height", 80 }, { "fontFamily", "Arial" }, { "fontSize", 40 } };
        };
        return base::Json { { "renderer", { { "width", 300 }, { "height", 400 } } },
            { "stage",
                { { "children",
                    { { { "type", "Container" }, { "knownObject", "StickerContainer" },
                        { "children", { record("Short"), record(std::string(characters, 'x')) } } } } } } } };
    };
    auto past = canvas(shell::LM_MODE::_PHOTO);
    EXPECT_FALSE(past->addTextTemplate(document(LMCanvasDocument::kMaxObjectTextCharacters + 1)));
    EXPECT_TRUE(past->objects().arrayObjects().empty());
    EXPECT_FALSE(past->document().hasEdits());

    // Exactly the maximum is allowed, so both records arrive.
    auto at = canvas(shell::LM_MODE::_PHOTO);
    EXPECT_TRUE(at->addTextTemplate(document(LMCanvasDocument::kMaxObjectTextCharacters)));
    EXPECT_EQ(at->objects().arrayObjects().size(), 2u);
}

// The text panel's layer commands move the canvas's active object among the object views of imgView; other
// layers stay where they are.
TEST_F(LMCanvasTextTest, LayerCommandsMoveTheActiveObject)
{
    using Command = void (LMEditTextCanvasActions::*)();
    // The expected lists run from back to front, as subviews are ordered: moving text 0 of { 0, 1,
    // 2 } to the front gives { 1, 2, 0 }, while one step forward gives { 1, 0, 2 }. A move past
    // either end leaves the order as it was.
    struct Case {
        const char* name;
        Command command;
        int active;
        std::vector<int> expected;
    } cases[] = {
        { "to front", &LMEditTextCanvasActions::bringToFront, 0, { 1, 2, 0 } },
        { "front stays", &LMEditTextCanvasActions::bringToFront, 2, { 0, 1, 2 } },
        { "forward one", &LMEditTextCanvasActions::bringForward, 0, { 1, 0, 2 } },
        { "forward at the top", &LMEditTextCanvasActions::bringForward, 2, { 0, 1, 2 } },
        { "to back", &LMEditTextCanvasActions::sendToBack, 2, { 2, 0, 1 } },
        { "backward one", &LMEditTextCanvasActions::sendBackward, 2, { 0, 2, 1 } },
        { "backward at the bottom", &LMEditTextCanvasActions::sendBackward, 0, { 0, 1, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = canvas(shell::LM_MODE::_PHOTO);
        // The panel's commands take no canvas argument and act on the installed current one. The
        // returned value is kept in a variable so that the canvas stays current until the end of
        // the row.
        auto current = LMEditorView::installCurrent(board);
        std::vector<Ref<LMTextObjectView>> made;
        for (int i = 0; i < 3; ++i)
            made.push_back(LMCanvasText::addText(
                *board, std::to_string(i), "Arial", text::TextAlignment::Center, false, LM_BUBBLE_TYPE::none));
        // Selecting a text brings it to the front; the commands start from the adding order.
        board->objects().setActiveObjectView(made[c.active]);
        auto actions = LMCanvasText::textPanelCanvasActions();
        ((*actions).*c.command)();
        // Collects the indices of the three texts in layer order and skips any other subview, so
        // further layers of imgView cannot upset the comparison.
        std::vector<int> order;
        for (auto& view : board->imgView()->subviews()) {
            for (int i = 0; i < 3; ++i) {
                if (view == made[i])
                    order.push_back(i);
            }
        }
        EXPECT_EQ(order, c.expected);
    }
    // Duplicate: a copy of the active text, centred and selected.
    auto board = canvas(shell::LM_MODE::_PHOTO);
    auto current = LMEditorView::installCurrent(board);
    auto text
        = LMCanvasText::addText(*board, "copy me", "Arial", text::TextAlignment::Center, false, LM_BUBBLE_TYPE::none);
    LMCanvasText::textPanelCanvasActions()->duplicateActiveObject();
    ASSERT_EQ(board->objects().arrayObjects().size(), 2u);
    // New objects go to the end of the list, so index 1 is the copy and index 0 the source text.
    auto copy = std::dynamic_pointer_cast<LMTextObjectView>(board->objects().arrayObjects()[1]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), "copy me");
    EXPECT_EQ(board->objects().activeObjectView(), copy);
    // Ends the current canvas while board itself lives on, so the unchanged count of 2 below shows
    // that the commands no longer reach it.
    current.reset();
    // Without a current canvas the commands do nothing.
    LMCanvasText::textPanelCanvasActions()->bringToFront();
    LMCanvasText::textPanelCanvasActions()->duplicateActiveObject();
    EXPECT_EQ(board->objects().arrayObjects().size(), 2u);
}

// Meme text from the add-text menu: a canvas without captions gets the standard ones, then the dialog opens;
// a canvas with a style keeps it.
TEST_F(LMCanvasTextTest, MemeTextGivesAStyleLessCanvasTheStandardCaptions)
{
    // Both _FREE and _NONE count as having no captions and turn into _STANDARD, in meme and in
    // photo mode. _KEEP_CALM and _QUOTE already have text of their own and stay.
    struct Case {
        shell::LM_MODE mode;
        shell::MEME_STYLE style;
        shell::MEME_STYLE expected;
    } cases[] = {
        { shell::LM_MODE::_MEME, shell::MEME_STYLE::_FREE, shell::MEME_STYLE::_STANDARD },
        { shell::LM_MODE::_PHOTO, shell::MEME_STYLE::_NONE, shell::MEME_STYLE::_STANDARD },
        { shell::LM_MODE::_MEME, shell::MEME_STYLE::_KEEP_CALM, shell::MEME_STYLE::_KEEP_CALM },
        { shell::LM_MODE::_MEME, shell::MEME_STYLE::_QUOTE, shell::MEME_STYLE::_QUOTE },
    };
    struct Host final : LMEditorHost { };
    auto host = std::make_shared<Host>();
    int dialogs = 0;
    // Replaces the dialog with a counter, so the test sees that it was asked for without showing
    // one. The variable keeps the presenter installed across all rows.
    auto dialogPresenter = LMMemeCaptions::memeTextDialogPresenter().install([&](LMEditorView&) { ++dialogs; });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.style)));
        // Set while the canvas is being built and put back to _NONE right after, so the shared
        // value does not carry over into later canvases.
        shell::AppData::shared().tempMemeStyle = c.style;
        auto board = canvas(c.mode);
        shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_NONE;
        board->meme().setMemeStyle(c.style);
        auto inputs = board->inputs();
        inputs.mEditMainVC = host;
        board->setInputs(inputs);
        // Cleared after the setup, so the count of 1 covers startMemeText() alone.
        dialogs = 0;
        LMCanvasText::startMemeText(nullptr, *board);
        EXPECT_EQ(board->meme().memeStyle(), c.expected);
        EXPECT_EQ(dialogs, 1);
        // The standard style needs both caption labels to exist by the time the call returns. The
        // other styles are not checked for them.
        if (c.expected == shell::MEME_STYLE::_STANDARD) {
            EXPECT_TRUE(board->meme().lblTopMeme() && board->meme().lblBottomMeme());
        }
    }
}

} // namespace

namespace {

// A tap on a caption asks for the style's texts; a tap on the keep-calm block for the block's text. The
// answers reach the canvas.
TEST_F(LMCanvasTextTest, MemeDialogsAskForTheTextsAndHandThemToTheCanvas)
{
    struct Host final : LMEditorHost { };
    auto host = std::make_shared<Host>();
    auto screen = base::makeRef<ui::ViewController>();
    // The style has to be in place before canvas() runs and is reset after it, as in the test
    // above.
    shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_BLACK_BORDER;
    auto board = canvas(shell::LM_MODE::_MEME);
    shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_NONE;
    auto inputs = board->inputs();
    inputs.mEditMainVC = host;
    board->setInputs(inputs);
    // The presenters show their dialogs from this screen, so it is put into the visible window
    // before a dialog is asked for.
    m_window->setRootViewController(screen);
    m_window->makeKeyAndVisible();
    auto presenters = installMemeTextPresenters(screen);
    // A known text on the canvas, to prove further down that the dialog opens with what the
    // caption already says.
    board->meme().setTopMemeTextForTesting("before");

    board->meme().memeTextClicked();
    // The dialog is looked up after the loop has moved on, giving the presentation its turn to
    // run.
    loop.advance(1);
    auto* dialog = dynamic_cast<LMEnterMemeTextVC*>(screen->presentedViewController());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->memeStyle, shell::MEME_STYLE::_BLACK_BORDER);
    EXPECT_EQ(dialog->strTop, "before");
    // Typed into the view itself, so onOk() has to read the field and not the strTop value the
    // dialog was opened with.
    viewById<kit::PlaceholderTextView>(*dialog, "topTextView").setText("New top");
    dialog->onOk();
    EXPECT_EQ(board->meme().topMemeText(), "New top");
    // The bottom field was left alone and stays empty; the top answer must not spill into it.
    EXPECT_EQ(board->meme().bottomMemeText(), "");
    EXPECT_EQ(board->meme().lblMemeBlackModeTop()->text(), "New top");
    // The first dialog has to be gone before the second is asked for, otherwise
    // presentedViewController() could still return the old one. The dialog pointer is not used
    // after this.
    screen->dismiss(false);
    loop.advance(1);

    auto photo = canvas(shell::LM_MODE::_PHOTO);
    auto photoInputs = photo->inputs();
    photoInputs.mEditMainVC = host;
    photo->setInputs(photoInputs);
    // canvas() made a new window, so the screen that presents the dialogs has to be moved into it.
    m_window->setRootViewController(screen);
    // Choosing keep-calm on a photo canvas opens the same dialog class with the _KEEP_CALM style,
    // even though the canvas is not in meme mode.
    photo->meme().selectKeepCalm();
    loop.advance(1);
    auto* keepCalm = dynamic_cast<LMEnterMemeTextVC*>(screen->presentedViewController());
    ASSERT_TRUE(keepCalm);
    EXPECT_EQ(keepCalm->memeStyle, shell::MEME_STYLE::_KEEP_CALM);
    // The block's text goes through the top field, the same one the caption used, and ends in
    // lblKeepCalm() instead.
    viewById<kit::PlaceholderTextView>(*keepCalm, "topTextView").setText("Carry on");
    keepCalm->onOk();
    // After the answer the block must be showing, hold the text and count as an edit of the
    // design.
    EXPECT_FALSE(photo->meme().keepCalmView()->isHidden());
    EXPECT_EQ(photo->meme().lblKeepCalm()->text(), "Carry on");
    EXPECT_TRUE(photo->document().hasEdits());
}

} // namespace
