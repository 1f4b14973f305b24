// Every popup, sheet, menu and search the app shows answers the keyboard as on a desktop: Escape closes it (or
// leaves the search), Return takes its one offer where it has one. Driven by UI scripts over the whole app.
#include <functional>
#include <gtest/gtest.h>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "platform/kit/SidePanelController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextView.h"
#include "shell/AppData.h"
#include "shell/screens/SavePopups.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"
#include "text/LMTextObjectView.h"

namespace {

using shell_ui_script_test::AppUiScriptTest;
using shell_ui_script_test::ChooserAppUiScriptTest;
using testing_support::viewById;

class PopupKeysUiScriptTest : public AppUiScriptTest {
protected:
    // The screens presented over the root, front last.
    size_t presentedCount() const
    {
        size_t count = 0;
        for (auto* shown = window->rootViewController()->presentedViewController(); shown;
             shown = shown->presentedViewController())
            ++count;
        return count;
    }
    kit::SidePanelController* sidePanel() const
    {
        return dynamic_cast<kit::SidePanelController*>(window->rootViewController());
    }
};

TEST_P(PopupKeysUiScriptTest, TheSideMenuAndTheSearchOfTheStartPageLeaveOnEscape)
{
    run("wait 1.5\ntap #btnMenu\nwait 0.6\n", "menu");
    auto* panel = sidePanel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->state(), kit::SidePanelController::State::LeftVisible);
    run("key escape\nwait 0.6\n", "menu-escape");
    EXPECT_EQ(panel->state(), kit::SidePanelController::State::CenterVisible);

    run("tap #mSearchBar\nwait 0.3\ntype \"cat\"\n", "search");
    auto& bar = viewById<ui::SearchBar>(window->rootViewController()->view(), "mSearchBar");
    ASSERT_TRUE(bar.isEditing());
    run("key escape\nwait 0.5\n", "search-escape");
    EXPECT_FALSE(bar.isEditing());
    EXPECT_FALSE(bar.showsCancelButton());
    // What was typed is taken back, not left waiting in the field.
    EXPECT_EQ(bar.text(), "");
    // Words the bar held before the editing began stay.
    bar.setText("dog");
    run("tap #mSearchBar\nwait 0.3\ntype \"s\"\nkey escape\nwait 0.5\n", "search-again-escape");
    EXPECT_FALSE(bar.isEditing());
    EXPECT_EQ(bar.text(), "dog");
}

TEST_P(PopupKeysUiScriptTest, TheEditorsSettingsAndThePopupsAfterASaveCloseOnEscape)
{
    run(blankSquareCanvas() + R"(
tap #btnSettings
wait 0.3
expect #viewDropDownMenu
key escape
wait 0.3
expect-not #viewDropDownMenu
)",
        "settings");

    // The first save brings "Help us improve this app", the second the one that asks to share the app. Each
    // offers a form or a share besides its close button: Return takes neither, Escape closes.
    const std::pair<const char*, std::function<bool()>> popups[] = {
        { "feedback", [&] { return shownScreen<shell::screens::LMFeedbackVC>() != nullptr; } },
        { "share the app", [&] { return shownScreen<shell::screens::LMShareAppPopupVC>() != nullptr; } },
    };
    for (size_t index = 0; index < std::size(popups); ++index) {
        const auto& [name, shows] = popups[index];
        SCOPED_TRACE(name);
        run(index == 0 ? testing_support::roads::shareThenSave() : "\ntap #btnSaveImage\n", "save");
        waitForSaved(index + 1);
        run("wait 3\n", "saved");
        ASSERT_TRUE(shows());
        size_t shown = presentedCount();
        run("key return\nwait 0.5\n", "return");
        EXPECT_TRUE(shows()) << "Return took an offer";
        run("key escape\nwait 1\n", "escape");
        EXPECT_FALSE(shows());
        EXPECT_EQ(presentedCount(), shown - 1) << "Escape closed more than the popup";
    }
}

// The start page's custom canvas size takes a size typed at once: its Width field has the keyboard as the dialog
// shows, Tab goes on to Height and Return confirms.
TEST_P(PopupKeysUiScriptTest, TheCustomSizeDialogTakesASizeTypedAtOnce)
{
    auto canvas = canvasAfter(R"(
wait 1.5
tap #homeTool.home_tool_blank_canvas
wait 1.0
drag #designCollectionView by 0 -500 0.6
wait 1.0
drag #designCollectionView by 0 -500 0.6
wait 1.0
tap #designCell_Custom
type "800"
key tab
type "600"
wait 0.4
screenshot custom-size-typed
key return
wait 1.5
expect #transparentSwitch
tap #btnOK
wait 0.5
)",
        "custom-size");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 800, 600 }));
}

// The canvas panel's size list goes through a preview of the new size, which takes it on Return as on its Done: a
// size typed in the list's Custom cell and two Returns give the open canvas that size.
TEST_P(PopupKeysUiScriptTest, TheCanvasSizePreviewIsDoneOnReturn)
{
    run(blankSquareCanvas() + R"(
tap #tool_Background
wait 1.0
tap #btnChangeSize
wait 1.0
drag #designCollectionView by 0 -500 0.6
wait 1.0
drag #designCollectionView by 0 -500 0.6
wait 1.0
tap #designCell_Custom
type "800"
key tab
type "600"
key return
wait 1.5
expect "Preview"
screenshot size-preview
key return
wait 1.0
expect-not "Preview"
expect #btnChangeSize
)",
        "preview");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 800, 600 }));
    EXPECT_TRUE(canvas->document().hasEdits()) << "the new size is kept when the canvas closes";
}

// The screens a tool of the editor opens over it with a Back of their own (the text menu; the background eraser's
// introduction, first time round) go back on Escape as on their Back, to the editing screen.
TEST_P(PopupKeysUiScriptTest, TheEditorsToolScreensWithABackGoBackOnEscape)
{
    shell::AppData::shared().setDisplayedCutoutIntro(false);
    run(blankSquareCanvas(), "canvas");
    struct Case {
        const char* name;
        const char* scroll;
        const char* tool;
        const char* shown;
    };
    const Case cases[] = {
        { "the text menu", "", "#tool_Text", "#btnAddHeading" },
        { "the background eraser's introduction", "", "#tool_Cutouts", "#cutoutIntroBack" },
        // A panel with its own back chevron in place of the editor's header.
        { "the borders", "drag #toolCollectionView by -300 0\nwait 0.5\n", "#tool_Borders", "\"Classic\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string(c.scroll) + "tap " + c.tool + "\nwait 1\nexpect " + c.shown + "\n", "open");
        run(std::string("key escape\nwait 1\nexpect-not ") + c.shown + "\nexpect " + c.tool + "\n", "escape");
    }
}

// The screens the home opens with a Back button of their own (the canvas sizes, the search's results, the AI image
// maker) go back to the home on Escape, and so does a tool's own home (the meme tool's) with its cross; a search being
// edited there is left first.
TEST_P(PopupKeysUiScriptTest, TheHomesScreensWithABackGoBackOnEscape)
{
    struct Case {
        const char* name;
        std::string open;
        const char* shown;
        bool searchEdited;
    };
    const Case cases[] = {
        { "the canvas sizes", "tap #homeTool.home_tool_blank_canvas\n", "#btnBack", false },
        { "the search's results", "tap #mSearchBar\nwait 0.3\ntype \"birthday\"\nkey return\n", "#btnBack", false },
        { "the search's results, searching again", "tap #mSearchBar\nwait 0.3\ntype \"cat\"\nkey return\n", "#btnBack",
            true },
        { "the AI image maker", "tap #homeTool.home_tool_magic_ai\n", "#btnBack", false },
        // Last: the tool strip is left scrolled.
        { "the meme tool's home", testing_support::roads::memeTool(), "#homeSourceView", false },
    };
    run("wait 1.5\n", "home");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.open + "wait 1\nexpect " + c.shown + "\n", "open");
        if (c.searchEdited) {
            run("tap #mSearchBar\nwait 0.3\nkey escape\nwait 0.5\nexpect #btnBack\n", "leave the search");
            auto& bar = viewById<ui::SearchBar>(window->rootViewController()->view(), "mSearchBar");
            EXPECT_FALSE(bar.isEditing());
        }
        run(std::string("key escape\nwait 1\nexpect-not ") + c.shown + "\nexpect #viewTabProjects\n", "escape");
    }
}

// Escape leaves the projects tab's selection as its Cancel does; before, it was passed by.
TEST_P(PopupKeysUiScriptTest, EscapeLeavesTheProjectsSelection)
{
    run(R"(
wait 1.5
tap #viewTabProjects
wait 0.8
tap #btnProjectsSelect
wait 0.5
expect #btnProjectsCancel
key escape
wait 0.5
expect-not #btnProjectsCancel
expect #btnProjectsSelect
)",
        "select");
}

// Escape while the prompt of an AI maker is typed ends the typing and keeps the words; only the next Escape goes back.
TEST_P(PopupKeysUiScriptTest, EscapeLeavesTheAIPromptBeforeItGoesBack)
{
    struct Case {
        const char* name;
        const char* open;
    };
    const Case cases[] = {
        { "the AI image maker", "tap #homeTool.home_tool_magic_ai\n" },
        { "the AI sticker maker", "open MagicAI LMAICreateStickerVC\n" },
    };
    run("wait 1.5\n", "home");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string(c.open) + "wait 1\ntap #txtPrompt\nwait 0.3\ntype \"a cat on the moon\"\n", "type");
        auto* screen = window->rootViewController();
        ASSERT_TRUE(screen);
        // Held, so a screen that went back at once leaves a failure rather than a dangling view.
        auto prompt = std::static_pointer_cast<ui::TextView>(
            viewById<ui::TextView>(screen->view(), "txtPrompt").shared_from_this());
        ASSERT_TRUE(prompt->isFirstResponder());

        run("key escape\nwait 1\nexpect #btnBack\nexpect #txtPrompt\n", "leave the prompt");
        EXPECT_FALSE(prompt->isFirstResponder());
        EXPECT_EQ(prompt->text(), "a cat on the moon");

        run("key escape\nwait 1\nexpect-not #txtPrompt\nexpect #homeTool.home_tool_blank_canvas\n", "go back");
    }
}

// Escape on a colour panel is its Cancel: the colour tried goes back and the panel under it stays. Before, Escape
// passed the panel by and closed the object's panel, keeping the colour only Apply keeps.
TEST_P(PopupKeysUiScriptTest, EscapeOnAColourPanelTakesTheColourTriedBack)
{
    struct Case {
        const char* name;
        const char* open;
        const char* button;
        std::function<std::optional<gfx::Color>()> colour;
    };
    auto canvas = [] { return LMEditorView::current(); };
    auto text = [&]() -> LMTextObjectView* {
        auto shown = canvas();
        if (!shown || shown->objects().arrayObjects().empty())
            return nullptr;
        return dynamic_cast<LMTextObjectView*>(shown->objects().arrayObjects().back().get());
    };
    const Case cases[] = {
        { "the canvas background", "", "#btnBgColor",
            [&] {
                auto shown = canvas();
                return shown ? shown->imgView()->backgroundColor() : std::nullopt;
            } },
        { "a text's fill",
            "tap #btnOK\nwait 0.5\ntap #tool_Text\nwait 0.4\ntap #btnAddHeading\nwait 0.4\ntype "
            "\"Hue\"\ntap #btnOk\nwait 0.5\n",
            "#btnTextColor",
            [&] {
                auto* shown = text();
                return shown ? shown->fillColor() : std::nullopt;
            } },
    };
    // The blank canvas opens with its own panel, where the background colour is.
    run("wait 1.5\ntap #homeTool.home_tool_blank_canvas\nwait 1.0\ntap #designCell_Square\nwait 1.0\n", "canvas");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            run(std::string(c.open) + "tap " + c.button + "\nwait 0.5\nexpect #colorsCollectionView\n", "open"));
        auto before = c.colour();
        run("tap " + colourSwatch() + "\nwait 0.4\n", "try");
        ASSERT_NE(c.colour(), before) << "the colour tried shows at once";
        run(std::string("key escape\nwait 0.5\nexpect-not #colorsCollectionView\nexpect ") + c.button + "\n", "escape");
        EXPECT_EQ(c.colour(), before);
    }
}

// Free drawing hides the editor's header and its Back: Escape leaves the drawing as its Cancel does, strokes and all.
TEST_P(PopupKeysUiScriptTest, EscapeLeavesFreeDrawingAsItsCancelDoes)
{
    run(blankSquareCanvas() + R"(
drag #toolCollectionView by -600 0
wait 0.5
tap #tool_Draw
wait 0.5
drag #pkCanvasView by 120 60
wait 0.3
expect #btnDrawCancel
)",
        "draw");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas && canvas->pkCanvasView());
    run("key escape\nwait 0.5\nexpect-not #btnDrawCancel\nexpect #btnShare\n", "escape");
    EXPECT_FALSE(canvas->pkCanvasView());
    EXPECT_TRUE(canvas->objects().arrayObjects().empty()) << "the strokes go as Cancel drops them";
}

INSTANTIATE_TEST_SUITE_P(Phone, PopupKeysUiScriptTest, ::testing::Values("iphone"));

class ChooserKeysUiScriptTest : public ChooserAppUiScriptTest {
protected:
    void checkWizardScreenKeys(const char* choose, const char* done, const std::string& ready);
};

TEST_P(ChooserKeysUiScriptTest, TheImageChooserSheetClosesOnEscape)
{
    run(testing_support::roads::editPhotoTool() + "expect #viewPhotos\n", "chooser");
    ASSERT_NE(window->rootViewController()->presentedViewController(), nullptr);
    run("key escape\nwait 1\nexpect-not #viewPhotos\n", "escape");
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

// The photo wizard a picked picture opens in goes back on Escape as on its Back, to the chooser.
TEST_P(ChooserKeysUiScriptTest, ThePhotoWizardGoesBackOnEscape)
{
    auto photo = addPhoto("wizard.png", 400, 200);
    run(testing_support::roads::blankCanvasImagesTool() + "expect #viewPhotos\ntap #viewPhotos\nwait 1.0\n", "chooser");
    run(testing_support::roads::addPicked(pickerCell(photo)) + "expect #wizardNext\n", "wizard");
    run("key escape\nwait 1.0\nexpect-not #wizardNext\n", "escape");
    EXPECT_TRUE(shownScreen<LMPhotoPickerVC>());
}

// A screen the wizard opens answers the keys as its bar does: Escape gives it up, as Cancel does, back to the
// wizard; Return takes it, as Done or OK does, onto the canvas. `choose` picks the wizard's road to the screen,
// `done` names its taking button and `ready` is what the screen needs before it takes a picture.
void ChooserKeysUiScriptTest::checkWizardScreenKeys(const char* choose, const char* done, const std::string& ready)
{
    auto photo = addPhoto("keys.png", 400, 200);
    run(testing_support::roads::blankCanvasImagesTool() + "expect #viewPhotos\ntap #viewPhotos\nwait 1.0\n", "chooser");
    std::string open = std::string("tap #wizardNext\nwait 1.0\nexpect #") + done + "\n" + ready;
    run(testing_support::roads::addPicked(pickerCell(photo)) + "tap #" + choose + "\n" + open, "screen");
    run(std::string("key escape\nwait 1.5\nexpect-not #") + done + "\nexpect #wizardNext\n", "escape");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->objects().arrayObjects().empty());

    run(open + "key return\nwait 1.5\nexpect-not #" + done
            + "\nexpect-not #wizardNext\nexpect-not #viewPhotos\nexpect #toolPickerView\n",
        "return");
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u) << "the taken picture is on the canvas";
}

TEST_P(ChooserKeysUiScriptTest, TheCropScreenCancelsOnEscapeAndCropsOnReturn)
{
    checkWizardScreenKeys("wizardCrop", "cropDone", "");
}

TEST_P(ChooserKeysUiScriptTest, TheShapeScreenCancelsOnEscapeAndCutsOnReturn)
{
    checkWizardScreenKeys("wizardShape", "shapeOK", "tap #shape_1\nwait 0.5\n");
}

INSTANTIATE_TEST_SUITE_P(Phone, ChooserKeysUiScriptTest, ::testing::Values("iphone"));

} // namespace
