// The meme road over every screen the app registers, offline: the Meme tool's home, its meme row, the style
// chooser, the meme editor with its captions, the meme tools panel and a meme sticker, shared and saved as
// PNG; and the short text menu of a collage canvas. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "catalogues/screens/LMMemeStyleListVC.h"
#include "catalogues/screens/LMTemplateCategoryCell.h"
#include "controls/UIViewExtensions.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/collage/LMCollageListBaseVC.h"
#include "editor/hotspot/LMHotspotView.h"
#include "editor/screens/LMEditMainVC.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Pasteboard.h"
#include "projects/store/LMProjectManager.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/shell/screens/MemeUiScriptTestBase.h"
#include "text/LMTextObjectView.h"

namespace {

class MemeUiScriptTest : public shell_ui_script_test::MemeUiScriptTestBase {
protected:
    // From the meme tool's first picture to the top-bottom style's editor.
    static constexpr const char* kTopBottomStyle = R"(
tap #memeCell0
wait 1.0
settle
expect #styleCell3
tap #styleCell3
wait 1.5
)";
    // The captions a new meme canvas asks for at once, typed and applied.
    static constexpr const char* kCaptions = R"(expect #topTextView
tap #topTextView
type "when the build"
tap #bottomTextView
type "passes"
tap #btnOk
wait 0.6
tap #btnApply
wait 0.5
)";

    // The newest project opened again from the home's Projects tab (the home must be showing).
    Ref<LMEditorView> reopenNewestProject(const std::string& screenshot)
    {
        run("tap #viewTabProjects\nwait 0.8\nexpect #projectsCollectionView", "projects");
        auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
        auto* cell = grid ? grid->cellForItem({ 0, 0 }) : nullptr;
        if (!cell) {
            ADD_FAILURE() << "no project in the Projects tab";
            return nullptr;
        }
        return canvasAfter(
            "tap " + at(host->centerOf(*cell)) + "\nwait 1.0\nexpect #btnShare\nscreenshot " + screenshot, "reopen");
    }

    // One way text enters a design, walked from the home: a paste past what a text holds is refused in the text
    // entry's words, so is OK with such a text, a short text is then taken, and the project, left for the home,
    // opens again with it.
    struct TextEntryRoad {
        const char* name;
        // From the home to the entry, its field shown.
        std::function<void()> open;
        const char* field;
        // After the entry's OK, back to the home.
        std::string leave;
    };
    void walkTextEntryRoads(const std::vector<TextEntryRoad>& roads)
    {
        const std::string past(11050, 'W');
        const std::string words
            = "This text has 11,050 characters, more than the 10,000 a text can hold. Shorten it to add it.";
        for (const auto& road : roads) {
            SCOPED_TRACE(road.name);
            road.open();
            ASSERT_TRUE(editor()) << "the road reached no editing screen";
            ui::Pasteboard::general().setString(past);
            run("expect #" + std::string(road.field) + "\ntap #" + road.field + "\nkey ctrl+a\nkey ctrl+v\nexpect \""
                    + words + "\"\nwait 0.5"
                    + testing_support::roads::inBothAppearances(std::string(road.name) + "-paste-refused")
                    + "tap \"OK\"\nwait 0.5\n",
                "paste");
            auto* field = dynamic_cast<ui::TextView*>(host->findView("#" + std::string(road.field)));
            ASSERT_TRUE(field);
            EXPECT_LT(field->text().size(), past.size()) << "the paste is not in the field";
            // A text past the bound that came some other way is refused at OK, and the entry stays.
            field->setText(past);
            run("tap #btnOk\nwait 0.5\nexpect \"" + words + "\"\ntap \"OK\"\nwait 0.5\nexpect #" + road.field
                    + "\nkey ctrl+a\ntype \"WITHIN\"\ntap #btnOk\nwait 0.6\nexpect-not #" + road.field + "\n"
                    + road.leave,
                "ok");
            if (host->findView("Got it"))
                run("tap \"Got it\"\nwait 0.5", "notice");
            ASSERT_FALSE(editor()) << "the road left the editing screen";
            auto reopened = reopenNewestProject(std::string(road.name) + "-reopened");
            ASSERT_TRUE(reopened) << "the project opens again";
            EXPECT_NE(wordsOn(*reopened).find("WITHIN"), std::string::npos) << wordsOn(*reopened);
            run("tap #btnBack\nwait 1.0\n", "home");
            if (host->findView("Got it"))
                run("tap \"Got it\"\nwait 0.5", "notice");
            run("tap #viewTabHome\nwait 0.8\n", "home-tab");
        }
    }
    // Every text a canvas shows, its captions among them.
    static std::string wordsOn(LMEditorView& canvas)
    {
        std::string words
            = canvas.meme().topMemeText() + "|" + canvas.meme().bottomMemeText() + "|" + canvas.meme().keepCalmText();
        for (const auto& view : canvas.objects().arrayObjects()) {
            if (auto* text = dynamic_cast<LMTextObjectView*>(view.get()))
                words += "|" + text->text();
        }
        return words;
    }

    // The home's first meme template opened from its Memes row (scrolled up to it): the canvas, or a failure.
    Ref<LMEditorView> openFirstMemeTemplate()
    {
        run("wait 1.5", "home");
        LMTemplateCategoryCell* row = nullptr;
        for (int scroll = 0; scroll < 10; ++scroll) {
            row = templateRow("Memes");
            if (row && host->isVisible(*row->itemCollectionView) && row->itemCollectionView->cellForItem({ 0, 0 })
                && host->centerOf(*row->itemCollectionView).y < window->bounds().height() - 150)
                break;
            row = nullptr;
            run("drag 200 700 by 0 -300 0.5\nwait 0.5", "scroll");
        }
        EXPECT_TRUE(row) << "the home's Memes row";
        if (!row)
            return nullptr;
        return canvasAfter(
            "tap " + at(itemCentre(*row->itemCollectionView, 0)) + "\nwait 2.0\nsettle\nwait 1.0\nexpect #btnShare\n",
            "template");
    }
    // The canvas's text lines, top first.
    static std::vector<LMTextObjectView*> textLines(LMEditorView& canvas)
    {
        std::vector<LMTextObjectView*> lines;
        for (const auto& view : canvas.objects().arrayObjects()) {
            if (auto* line = dynamic_cast<LMTextObjectView*>(view.get()))
                lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end(), [](auto* a, auto* b) { return a->center().y < b->center().y; });
        return lines;
    }
    // "MEME Text" of the text menu with those two lines written.
    static std::string memeTextWritten(const std::string& top, const std::string& bottom)
    {
        return "tap #tool_Text\nwait 1.0\ntap #templateCell0\nwait 1.0\nexpect #topTextView\ntap #btnClearTop\ntap "
               "#topTextView\ntype \""
            + top + "\"\ntap #btnClearBottom\ntap #bottomTextView\ntype \"" + bottom + "\"\ntap #btnOk\nwait 0.6\n";
    }
};

// Offline with no web service configured, the meme home's rows and the style chooser come from the content
// service inside the app: no request fails and no offline alert shows.
TEST_P(MemeUiScriptTest, MemeRowToStyleChooserToTheCaptionedEditor)
{
    auto canvas = canvasAfter(testing_support::roads::memeTool() + R"(
expect-not "Oops you appear to be offline, this feature requires an internet connection"
expect "Meme images"
screenshot 01-meme-home
tap #memeCell0
wait 1.0
settle
expect-not "Oops you appear to be offline, this feature requires an internet connection"
expect #styleCell7
screenshot 02-meme-styles
tap #styleCell3
wait 1.5
)" + std::string(kCaptions)
            + "screenshot 03-meme-editor\n",
        "meme-road");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->meme().memeStyle(), shell::MEME_STYLE::_TOP_BOTTOM) << "the chosen layout";
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_MEME);
    EXPECT_EQ(canvas->meme().topMemeText(), "WHEN THE BUILD");
}

// "MEME Text" of the meme tools makes a top-bottom meme standard: the bars and the top-bottom captions give way to
// one standard caption each, on the canvas and in the saved picture, as a standard meme from the start has them.
TEST_P(MemeUiScriptTest, MemeTextMakesATopBottomMemeStandardWithOneCaptionEach)
{
    auto canvas = canvasAfter(testing_support::roads::memeTool() + kTopBottomStyle + std::string(kCaptions) + R"(
tap #tool_Meme
wait 0.5
tap #memeMenu.sub_meme_text
wait 0.6
expect #topTextView
tap #btnOk
wait 0.6
tap #btnApply
wait 0.5
screenshot 08-meme-text-standard
)",
        "meme-text");
    ASSERT_TRUE(canvas);
    auto& captions = canvas->meme();
    EXPECT_EQ(captions.memeStyle(), shell::MEME_STYLE::_STANDARD);
    ASSERT_TRUE(captions.lblTopMeme());
    EXPECT_EQ(captions.lblTopMeme()->text(), "WHEN THE BUILD");
    EXPECT_TRUE(captions.lblMemeTBModeTop()->isHidden());
    EXPECT_TRUE(captions.lblMemeTBModeBottom()->isHidden());
    EXPECT_EQ(canvas->imgView()->frame(), canvas->viewMainImageContainer()->bounds()) << "no bars around the photo";
    auto saved = shareAndSavePicture("meme-text-share");
    ASSERT_TRUE(saved);
}

// The meme's panels stand in for the editor's header, whose Back answers Escape: there Escape leaves the panel in
// front as its own Back or Cancel does, and the editor stays.
TEST_P(MemeUiScriptTest, EscapeLeavesTheMemePanelsAsTheirBackAndCancelDo)
{
    auto canvas = canvasAfter(testing_support::roads::memeTool() + kTopBottomStyle + R"(
expect #topTextView
tap #topTextView
type "when the build"
tap #btnOk
wait 0.6
)",
        "meme");
    ASSERT_TRUE(canvas);
    struct Case {
        const char* name;
        const char* open;
        const char* shown;
    };
    const Case cases[] = {
        { "the caption panel", "", "#btnApply" },
        { "the meme menu", "tap #tool_Meme\nwait 0.5\n", "#memeMenu.sub_meme_text" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string(c.open) + "expect " + c.shown + "\nkey escape\nwait 0.6\nexpect-not " + c.shown
                + "\nexpect #tool_Meme\nexpect #btnShare\n",
            "escape");
    }
    EXPECT_EQ(canvas->meme().topMemeText(), "WHEN THE BUILD") << "the caption stays";
}

// A flip of the meme's photo, made in its photo panel, is stored by Back and shows in the project opened again.
// Before, the photo turned on the canvas and in the thumbnail, but the document kept it unflipped.
TEST_P(MemeUiScriptTest, AFlippedMemePhotoIsStoredAndReopenedFlipped)
{
    auto canvas = canvasAfter(testing_support::roads::memeTool() + kTopBottomStyle + std::string(kCaptions), "meme");
    ASSERT_TRUE(canvas && canvas->photoImageView());
    run("tap " + at(host->centerOf(*canvas->photoImageView())) + R"(
wait 0.6
tap "FLIP"
wait 0.4
tap #btnFlipHorizontal
wait 0.4
screenshot 09-meme-photo-flipped
tap "Done"
wait 0.5
tap #btnBack
settle
wait 1.0
)",
        "flip");
    if (host->findView("Got it"))
        run("tap \"Got it\"\nwait 0.5", "notice");
    ASSERT_FALSE(editor()) << "Back left the editing screen";
    auto projects = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(projects && projects->size() == 1u);
    auto bytes
        = base::readFile(*LMProjectManager::shared().baseURL() / projects->front() / LMProjectManager::kProjectFile);
    ASSERT_TRUE(bytes.hasValue());
    auto document = base::Json::parse(bytes.value(), nullptr, false);
    const base::Json* photo = nullptr;
    for (const auto& child : document["stage"]["children"]) {
        if (child.value("type", "") == "Sprite")
            photo = &child;
    }
    ASSERT_TRUE(photo) << "the meme's photo record";
    EXPECT_EQ(photo->value("flipHorizontal", false), true);
    EXPECT_EQ(photo->value("flipVertical", true), false);

    auto reopened = reopenNewestProject("10-meme-reopened-flipped");
    ASSERT_TRUE(reopened && reopened->photoImageView());
    EXPECT_TRUE(reopened->document().isFlipHorizontalPhoto());
    EXPECT_EQ(reopened->photoImageView()->transform().a, -1) << "the photo shows mirrored again";
    EXPECT_EQ(reopened->photoImageView()->transform().d, 1);
}

// The chooser offers the bundle's meme templates after its styles; one of them opens with the picked meme picture
// in its photo slot, which the template's own picture, arriving later, does not take back.
TEST_P(MemeUiScriptTest, MemeTemplateOpensWithThePickedPictureInItsSlot)
{
    run(testing_support::roads::memeTool() + "tap #memeCell0\nwait 1.0\nsettle\nexpect #styleCell7", "styles");
    auto* cell = host->findView("#styleCell7");
    auto* chooser
        = cell ? dynamic_cast<LMMemeStyleListVC*>(controls::UIViewExtensions::parentViewController(*cell)) : nullptr;
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(loop.runUntil([&] { return host->findView("#styleCell8"); }, 60)) << "a meme template follows";
    auto picked = chooser->image;
    ASSERT_TRUE(picked);
    run("tap #styleCell8\nwait 1.5\nsettle\nwait 1.0\nscreenshot 07-meme-template", "template");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    LMHotspotView* slot = nullptr;
    for (const auto& view : canvas->objects().arrayObjects()) {
        if (auto* found = dynamic_cast<LMHotspotView*>(view.get()); found && !slot)
            slot = found;
    }
    ASSERT_TRUE(slot) << "the template's photo slot";
    ASSERT_TRUE(slot->image());
    EXPECT_EQ(slot->image()->pixelSize(), picked->pixelSize());
    EXPECT_EQ(slot->imageWebUrl(), chooser->imageUrl.value_or(""));
}

// "MEME Text" of the text menu on the home's first meme template writes the template's own two lines: no
// captions are laid over them, a tap on a line selects it, and Undo brings the old lines back. Before, the
// captions were drawn over the lines ("WHTOPHLINELD"), took every tap on them and could not be undone.
TEST_P(MemeUiScriptTest, MemeTextOnATemplateRewritesItsOwnLinesUndoably)
{
    auto canvas = openFirstMemeTemplate();
    ASSERT_TRUE(canvas);
    auto lines = textLines(*canvas);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0]->text(), "WHEN THE WEEKEND");
    ASSERT_EQ(lines[1]->text(), "FINALLY ARRIVES");

    run(memeTextWritten("TOP LINE", "BOTTOM LINE") + "expect-not #btnApply\nscreenshot 14-template-lines-written\n",
        "meme-text");
    EXPECT_EQ(lines[0]->text(), "TOP LINE");
    EXPECT_EQ(lines[1]->text(), "BOTTOM LINE");
    for (const auto& caption : { canvas->meme().lblTopMeme(), canvas->meme().lblBottomMeme() })
        EXPECT_TRUE(!caption || caption->isHidden()) << "no caption over the template's lines";

    run("tap #btnUndo\nwait 0.5\nscreenshot 15-lines-undone", "undo");
    EXPECT_EQ(lines[0]->text(), "WHEN THE WEEKEND");
    EXPECT_EQ(lines[1]->text(), "FINALLY ARRIVES");
    run("tap #btnRedo\nwait 0.5", "redo");
    EXPECT_EQ(lines[0]->text(), "TOP LINE");
    EXPECT_EQ(lines[1]->text(), "BOTTOM LINE");

    run("tap " + at(host->centerOf(*lines[0])) + "\nwait 0.6\nexpect-not #topTextView\nscreenshot 16-line-selected",
        "select");
    EXPECT_EQ(canvas->objects().activeObjectView().get(), lines[0]) << "a tap on a line selects it";
}

// A template of the style chooser, with its two lines rewritten through the text menu's meme text in captions long
// enough to wrap: the top line grows down from its top edge and the bottom line up from its bottom edge, so both
// stay whole on the canvas, in the saved picture and in the project opened again. Before, a line grew about its
// centre and its first (or last) line ran off the canvas's edge.
TEST_P(MemeUiScriptTest, LongCaptionsOnAChooserTemplateStayWholeSavedAndReopened)
{
    run(testing_support::roads::memeTool() + "tap #memeCell0\nwait 1.0\nsettle\nexpect #styleCell7", "styles");
    ASSERT_TRUE(loop.runUntil([&] { return host->findView("#styleCell8"); }, 60)) << "a meme template follows";
    auto canvas = canvasAfter("tap #styleCell8\nwait 1.5\nsettle\nwait 1.0\nexpect #btnShare\n", "template");
    ASSERT_TRUE(canvas);
    auto lines = [](LMEditorView& canvas) {
        std::vector<LMTextObjectView*> found;
        for (const auto& view : canvas.objects().arrayObjects()) {
            if (auto* line = dynamic_cast<LMTextObjectView*>(view.get()))
                found.push_back(line);
        }
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->center().y < b->center().y; });
        return found;
    };
    auto written = lines(*canvas);
    ASSERT_EQ(written.size(), 2u);
    auto topLine = written[0]->frame();
    auto bottomLine = written[1]->frame();

    const std::string top = "WHEN YOU FINALLY FIX THE BUG AFTER THREE LONG DAYS";
    const std::string bottom = "AND IT WAS A MISSING SEMICOLON ALL ALONG";
    run("tap #tool_Text\nwait 1.0\ntap #templateCell0\nwait 1.0\nexpect #topTextView\ntap #btnClearTop\ntap "
        "#topTextView\ntype \""
            + top + "\"\ntap #btnClearBottom\ntap #bottomTextView\ntype \"" + bottom
            + "\"\ntap #btnOk\nwait 0.6\nexpect-not #btnApply\nscreenshot 17-long-captions",
        "meme-text");
    // Written as the dialog upper-cases them.
    EXPECT_EQ(written[0]->text(), top);
    EXPECT_EQ(written[1]->text(), bottom);
    ASSERT_GT(written[0]->frame().height(), topLine.height() * 1.5) << "the caption wraps";
    ASSERT_GT(written[1]->frame().height(), bottomLine.height() * 1.5) << "the caption wraps";
    EXPECT_NEAR(written[0]->frame().minY(), topLine.minY(), 0.5) << "the top line keeps its top edge";
    EXPECT_NEAR(written[1]->frame().maxY(), bottomLine.maxY(), 0.5) << "the bottom line keeps its bottom edge";
    for (const auto& caption : { canvas->meme().lblTopMeme(), canvas->meme().lblBottomMeme() })
        EXPECT_TRUE(!caption || caption->isHidden()) << "no caption over the template's lines";

    // The captions' white letters with their black outline stay off the picture's edge rows, where the meme
    // picture behind them shows only its light background.
    auto saved = shareAndSavePicture("long-captions-share");
    ASSERT_TRUE(saved);
    auto size = saved->pixelSize();
    auto captionPixelsInRows = [&](int from, int to) {
        int count = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < size.width; x += 2) {
                auto pixel = saved->pixelAt(x, y);
                bool white = pixel.r >= 250 && pixel.g >= 250 && pixel.b >= 250;
                bool black = pixel.r <= 10 && pixel.g <= 10 && pixel.b <= 10;
                count += white || black;
            }
        }
        return count;
    };
    int edge = size.height / 100;
    EXPECT_EQ(captionPixelsInRows(0, edge), 0) << "the top caption runs off the picture's top";
    EXPECT_EQ(captionPixelsInRows(size.height - edge, size.height), 0) << "the bottom caption runs off its bottom";

    run("tap #btnBack\nwait 1.0\ntap #btnBack\nsettle\nwait 1.0\n", "back");
    ASSERT_FALSE(editor()) << "Back left the editing screen";
    // The chooser's Back, then the meme home's close in its top left corner.
    run("tap #btnBack\nwait 1.0\ntap 40 24\nwait 1.0\n", "home");
    if (host->findView("Got it"))
        run("tap \"Got it\"\nwait 0.5", "notice");
    auto reopened = reopenNewestProject("18-long-captions-reopened");
    ASSERT_TRUE(reopened);
    auto again = lines(*reopened);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->text(), top);
    EXPECT_EQ(again[1]->text(), bottom);
    EXPECT_NEAR(again[0]->frame().minY(), topLine.minY(), 0.5);
    EXPECT_NEAR(again[1]->frame().maxY(), bottomLine.maxY(), 0.5);
}

// The meme editor opened from the start page as the style chooser opens it (the road to it is the test above).
TEST_P(MemeUiScriptTest, MemeStickerFromTheMemeMenuSavedAsPng)
{
    ASSERT_TRUE(openTopBottomMemeOnAPlainPhoto());
    auto canvas = canvasAfter("wait 1.5\n" + std::string(kCaptions) + R"(
tap #tool_Meme
wait 0.5
expect "KEEP CALM"
screenshot 04-meme-menu
tap #memeMenu.sub_memes
wait 0.5
expect #memeSticker1
screenshot 05-meme-stickers
tap #memeSticker1
wait 0.6
screenshot 06-sticker-added
)",
        "meme-sticker");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_MEME);
    EXPECT_EQ(canvas->meme().topMemeText(), "WHEN THE BUILD");
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u) << "the meme sticker";
    EXPECT_TRUE(canvas->document().hasEdits());
    run(R"(
tap "Done"
wait 0.5
expect #memeSticker2
tap #btnOK
wait 0.5
)" + testing_support::roads::shareThenSave(),
        "share");
    EXPECT_EQ(editor()->navBottomTool()->viewControllers().size(), 1u) << "OK ends at the tool grid";
    waitForSaved(1);
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    EXPECT_GT(saved->pixelSize().width, 100);
}

TEST_P(MemeUiScriptTest, CollageTextToolOpensTheShortTextMenu)
{
    run("wait 1.5", "home");
    auto* navigation = homeNavigation();
    ASSERT_TRUE(navigation);
    const auto& assets = shell::AppData::shared().assetsJsonObj().value_or(base::Json::object());
    const auto* collages = base::member(assets, "Collages");
    ASSERT_TRUE(collages && collages->contains("items"));
    auto list = base::makeRef<LMCollageListBaseVC>();
    list->collageBaseURL = LMCollageListBaseVC::catalogueBaseURLForTesting(assets, "Collages");
    navigation->pushViewController(list, false);
    host->advance(0.5);
    list->openCollage(2, &collages->at("items").at(0));
    ASSERT_TRUE(loop.runUntil([&] { return editor() != nullptr; }, 60));
    host->advance(1.0);
    // Whatever panel a collage opens with, the tools are under it.
    editor()->popBottomToolsToRoot();
    auto canvas = canvasAfter(R"(
wait 0.5
tap #tool_Text
wait 0.5
expect #btnAddMemeText
screenshot 11-collage-text-menu
tap #btnAddMemeText
wait 0.6
expect #topTextView
tap #topTextView
type "two photos"
tap #btnOk
wait 0.6
screenshot 12-collage-meme-text
)",
        "collage-text");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_COLLAGE);
    EXPECT_EQ(canvas->meme().topMemeText(), "TWO PHOTOS");
}

// The meme texts: of a meme template's own lines, a top-bottom meme, a black line and a quote. Before, a paste of
// any length was taken, and a template's line past what a text holds made a design that never opened again.
TEST_P(MemeUiScriptTest, EveryMemeTextEntryRefusesATextPastWhatATextHolds)
{
    auto styleRoad = [this](const char* cell) {
        return [this, cell] {
            run(testing_support::roads::memeTool() + "tap #memeCell0\nwait 1.0\nsettle\nexpect #" + cell + "\ntap #"
                    + cell + "\nwait 1.5\n",
                "style");
        };
    };
    // The caption panel's Apply, then the editor's Back, which leads to the home.
    const std::string fromAStyle = "tap #btnApply\nwait 0.5\ntap #btnBack\nsettle\nwait 1.0\n";
    walkTextEntryRoads({
        { "template-lines",
            [this] {
                ASSERT_TRUE(openFirstMemeTemplate());
                run("tap #tool_Text\nwait 1.0\ntap #templateCell0\nwait 1.0\n", "meme-text");
            },
            "topTextView", "tap #btnBack\nsettle\nwait 1.0\n" },
        { "top-bottom", styleRoad("styleCell3"), "topTextView", fromAStyle },
        { "black-line", styleRoad("styleCell6"), "topTextView", fromAStyle },
        { "quote", styleRoad("styleCell7"), "bottomTextView", fromAStyle },
    });
}

// The texts of a design: a heading, a speech bubble, the keep-calm block and meme text on the canvas.
TEST_P(MemeUiScriptTest, EveryDesignTextEntryRefusesATextPastWhatATextHolds)
{
    auto menuRoad = [this](std::string item) {
        return [this, item] {
            run(blankSquareCanvas() + "tap #tool_Text\nwait 1.0\n" + item + "wait 1.0\n", "text-menu");
        };
    };
    const std::string leave = "tap #btnBack\nsettle\nwait 1.0\n";
    walkTextEntryRoads({
        { "heading", menuRoad("tap #btnAddHeading\n"), "textView", "tap #btnEditBack\nwait 0.4\n" + leave },
        { "bubble", menuRoad("tap #templateCell1\nwait 0.6\ntap #btnBubbleThought\n"), "textView",
            "tap #btnDone\nwait 0.4\n" + leave },
        { "keep-calm", menuRoad("tap #templateCell2\n"), "topTextView", leave },
        { "meme-text", menuRoad("tap #templateCell0\n"), "topTextView", "tap #btnApply\nwait 0.5\n" + leave },
    });
}

INSTANTIATE_TEST_SUITE_P(Phone, MemeUiScriptTest, ::testing::Values("iphone"));

using MemeTemplateHintUiScriptTest = MemeUiScriptTest;

// The one-time hint about a meme template's photo slot covers none of the template's lines: as the template opens,
// after "MEME Text" rewrote them (a top line long enough to wrap grows down over where the hint stood) and after
// Undo. Before, the hint was placed once and stayed over the grown top line.
TEST_P(MemeTemplateHintUiScriptTest, HintAboutThePhotoCoversNoLine)
{
    struct Road {
        const char* name;
        std::function<Ref<LMEditorView>()> open;
    };
    const Road roads[] = {
        { "chooser",
            [this] {
                run(testing_support::roads::memeTool() + "tap #memeCell0\nwait 1.0\nsettle\nexpect #styleCell7",
                    "styles");
                // The templates follow the styles, below a pad's first screen.
                run("drag #styleCell7 by 0 -500 0.5\nwait 0.5", "scroll");
                EXPECT_TRUE(loop.runUntil([&] { return host->findView("#styleCell8"); }, 60))
                    << "a meme template follows";
                return canvasAfter("tap #styleCell8\nwait 1.5\nsettle\nwait 1.0\n", "template");
            } },
        // The home scrolled down to its Memes row: after the chooser's road, which starts from the home's top.
        { "home", [this] { return openFirstMemeTemplate(); } },
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // The hint shows once per home.
        shell::AppData::shared().userDefaults->set("Instruction_Show_Hotspot", false);
        auto canvas = road.open();
        ASSERT_TRUE(canvas);
        auto linesUnderTheHint = [&] {
            auto* hint = host->findView("#viewInstructionPopup");
            EXPECT_TRUE(hint && host->isVisible(*hint)) << "the hint shows";
            std::vector<std::string> covered;
            if (!hint)
                return covered;
            auto place = hint->convertRectToView(hint->bounds(), nullptr);
            for (auto* line : textLines(*canvas)) {
                if (!place.intersection(line->convertRectToView(line->bounds(), nullptr)).isEmpty())
                    covered.push_back(line->text());
            }
            return covered;
        };
        const std::string shot = "hint-" + std::string(road.name) + "-";
        run(testing_support::roads::inBothAppearances(shot + "open"), "hint");
        EXPECT_EQ(linesUnderTheHint(), std::vector<std::string> {});

        ASSERT_EQ(textLines(*canvas).size(), 2u);
        auto* topLine = textLines(*canvas).front();
        double shortHeight = topLine->frame().height();
        run(memeTextWritten("WHEN YOU FINALLY FIX THE BUG AFTER THREE LONG DAYS", "BOTTOM LINE")
                + testing_support::roads::inBothAppearances(shot + "long-top-line"),
            "meme-text");
        ASSERT_GT(topLine->frame().height(), shortHeight * 1.5) << "the top line wraps";
        EXPECT_EQ(linesUnderTheHint(), std::vector<std::string> {});

        run("tap #btnUndo\nwait 0.5\nscreenshot " + shot + "undone", "undo");
        EXPECT_LT(topLine->frame().height(), shortHeight * 1.5) << "the top line is one line again";
        EXPECT_EQ(linesUnderTheHint(), std::vector<std::string> {});
        run("tap #btnRedo\nwait 0.5", "redo");
        EXPECT_EQ(linesUnderTheHint(), std::vector<std::string> {});

        backToStartPage();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MemeTemplateHintUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
