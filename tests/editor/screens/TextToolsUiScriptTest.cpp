#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "platform/base/Bundle.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "text/LMEditBubbleTextVC.h"
#include "text/LMEditMemeTextVC.h"
#include "text/LMEditTextVC.h"
#include "text/LMFontPickerVC.h"
#include "text/LMNewAddTextVC.h"
#include "text/LMTextObjectView.h"
#include "text/TextModule.h"

// The text tools on the editing screen driven by UI scripts, as a person would: the add-text menu and its
// flows, the text and bubble panels, undo and redo, meme captions and the keep-calm block, then the project
// saved and opened again. Screenshots go to $VANTOR_EDITOR_SCREENSHOTS/<device> when set (to look at them),
// else into the test home.

namespace editor_screens_test {
namespace {

    class TextToolsUiScriptTest : public EditScreenScriptTest,
                                  protected WithTextModule,
                                  public ::testing::WithParamInterface<const char*> {
    protected:
        TextToolsUiScriptTest()
        {
            // No catalogue request: the menu shows its styles only.
            shell::AppData::shared().setTextTemplateList(shell::LMTemplateList {});
            bool pad = std::string(GetParam()) == "ipad";
            useScreen(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
            shell::AppData::shared().iphoneFlag = !pad;
            startScripts(GetParam());
        }
        ~TextToolsUiScriptTest() override
        {
            runner = nullptr;
            shell::AppData::shared().setTextTemplateList(std::nullopt);
            shell::AppData::shared().iphoneFlag = m_phone;
            shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_NONE;
        }

        // A drag along the named slider to a fraction of its width, from another fraction or, without one, from
        // the thumb at its minimum (the thumb is as wide as the slider is high).
        std::string slide(const std::string& identifier, std::optional<double> from, double to)
        {
            auto* slider = host->findView("#" + identifier);
            EXPECT_TRUE(slider) << identifier << " is not on screen";
            if (!slider)
                return "expect #" + identifier;
            auto box = slider->convertRectToView(slider->bounds(), nullptr);
            double y = box.center().y;
            double start = from ? box.minX() + box.width() * *from : box.minX() + box.height() / 2;
            return "drag " + at({ start, y }) + " to " + at({ box.minX() + box.width() * to, y }) + " 0.3";
        }
        std::string slideFromStart(const std::string& identifier, double to)
        {
            return slide(identifier, std::nullopt, to);
        }

        // The canvas's saved project opened on a new editing screen, with a screenshot once it shows; a failure
        // and null when the canvas saved no project.
        Ref<LMEditMainVC> reopen(LMEditorView& canvas, const std::string& screenshot, const char* name)
        {
            EXPECT_TRUE(canvas.inputs().localProjectId);
            if (!canvas.inputs().localProjectId)
                return nullptr;
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            screen->canvasInputs.localProjectId = canvas.inputs().localProjectId;
            push(screen);
            run("wait 0.4\nscreenshot " + screenshot + "\n", name);
            return screen;
        }

        std::vector<Ref<LMTextObjectView>> texts(LMEditorView& canvas)
        {
            std::vector<Ref<LMTextObjectView>> found;
            for (auto& view : canvas.objects().arrayObjects()) {
                if (auto text = std::dynamic_pointer_cast<LMTextObjectView>(view))
                    found.push_back(text);
            }
            return found;
        }

        // The script lines that open the add-text menu and take one of its items.
        static std::string fromTheTextMenu(const std::string& item)
        {
            return "tap #tool_Text\nwait 0.4\ntap #" + item + "\nwait 0.4\n";
        }

        bool isPad() const { return std::string(GetParam()) == "ipad"; }

        // A heading added from the menu, selected with its panel, given the looks its panel gives (driven
        // through the panel in HeadingFromTheMenuStyledInItsPanelAndUndone; set here to see them come back).
        Ref<LMTextObjectView> addHeading(LMEditorView& canvas)
        {
            run(fromTheTextMenu("btnAddHeading") + R"(
type "Big news"
tap #btnOk
wait 0.4
expect #toolPickerView
)",
                "heading");
            auto added = texts(canvas);
            EXPECT_EQ(added.size(), 1u);
            if (added.size() != 1)
                return nullptr;
            auto heading = added[0];
            heading->setOutlineColor(gfx::Color(0.9, 0.1, 0.1));
            heading->setOutlineWidth(4);
            heading->updateOutline();
            heading->setEnableBackground(true);
            heading->setTextBackgroundColor(gfx::Color(0.3, 0.8, 1));
            heading->setLetterSpacing(3);
            heading->updateText(true);
            heading->setCurveAngle(60);
            heading->setTextAnimation(LM_Text_EFFECT_Type::_drop, 1);
            return heading;
        }

        bool m_phone { shell::AppData::shared().iphoneFlag };
    };

    TEST_P(TextToolsUiScriptTest, HeadingFromTheMenuStyledInItsPanelAndUndone)
    {
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        run(R"(
tap #tool_Text
wait 0.4
expect #btnAddHeading
expect #templateCell2
screenshot 31-add-text-menu
tap #btnAddHeading
wait 0.4
expect #textView
type "Big news"
screenshot 32-entry
tap #btnOk
wait 0.4
expect #toolPickerView
expect #btnEditDelete
screenshot 33-heading-selected
)",
            "heading");
        auto added = texts(*canvas);
        ASSERT_EQ(added.size(), 1u);
        auto heading = added[0];
        EXPECT_EQ(heading->text(), "Big news");
        ASSERT_TRUE(heading->font());
        EXPECT_EQ(heading->font()->pointSize(), isPad() ? 80 : 50);
        EXPECT_EQ(heading->font()->fontName(), text::Font::named("Arial-BoldMT", 10)->fontName());
        EXPECT_TRUE(heading->isSelected());
        EXPECT_EQ(screen->activeEditObject(), heading);
        EXPECT_EQ(screen->activeBackupManager(), heading->backupManager());
        auto* panel = dynamic_cast<LMEditTextVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->textObj(), heading);
        EXPECT_NEAR(
            viewById(*screen, "viewToolsContainer").bounds().height(), controls::LMToolBaseVC::kPanelHeight, 1e-6);
        EXPECT_NEAR(screen->navBottomTool()->view().bounds().height(), controls::LMToolBaseVC::kPanelHeight, 1e-6);
        EXPECT_NEAR(panel->view().bounds().height(), controls::LMToolBaseVC::kPanelHeight, 1e-6);

        // A face from the font picker, then the style tools.
        auto face = heading->font()->fontName();
        run(R"(
tap #btnFont
wait 0.5
expect #fontsCollectionView
tap #fontCell3
wait 0.2
tap #btnDone
wait 0.5
tap "STYLE"
wait 0.4
expect #outlineSlider
)",
            "font");
        EXPECT_NE(heading->font()->fontName(), face);
        run(slideFromStart("outlineSlider", 0.15) + "\nwait 0.2\n" + slideFromStart("shadowSlider", 0.3)
                + "\nwait 0.2\nscreenshot 34-style\ntap \"BACKGROUND\"\nwait 0.4\ntap #bgColorSwitch\nwait 0.2\n"
                  "screenshot 35-background\ntap \"CURVE\"\nwait 0.4\ntap \"ANIMATE\"\nwait 0.4\ntap \"LAYER\"\n"
                  "wait 0.4\ntap \"SPACING\"\nwait 0.4\n",
            "style");
        EXPECT_GT(heading->outlineWidth(), 0);
        EXPECT_TRUE(heading->enableShadow());
        EXPECT_TRUE(heading->enableBackground());
        double outline = heading->outlineWidth();
        run(slideFromStart("spacingSlider", 0.3) + "\nwait 0.2\nscreenshot 36-spacing\n", "spacing");
        EXPECT_GT(heading->letterSpacing(), 0);
        double spacing = heading->letterSpacing();

        // Undo from the header takes the spacing back, redo brings it again.
        size_t records = heading->backupManager()->pathArray.size();
        run("tap #btnUndo\nwait 0.2\nscreenshot 37-undone\n", "undo");
        EXPECT_EQ(heading->backupManager()->pathArray.size(), records - 1);
        EXPECT_EQ(heading->letterSpacing(), 0);
        run("tap #btnRedo\nwait 0.2\nscreenshot 38-redone\n", "redo");
        EXPECT_EQ(heading->letterSpacing(), spacing);
        EXPECT_EQ(heading->outlineWidth(), outline);

        run("tap \"LAYER\"\nwait 0.4\ntap \"ANIMATE\"\nwait 0.4\ntap \"CURVE\"\nwait 0.4\n", "curve-tool");
        run(slide("curveSlider", 0.5, 0.65)
                + "\nwait 0.2\nscreenshot 39-curve\ntap \"ANIMATE\"\nwait 0.4\ntap #effect4\nwait 0.8\nscreenshot "
                  "40-animate\n",
            "curve-animate");
        EXPECT_NE(heading->curveAngle(), 0);
        EXPECT_TRUE(heading->textAnimation());
        EXPECT_TRUE(canvas->document().hasEdits());
    }

    TEST_P(TextToolsUiScriptTest, TextEditedAgainAndASecondTextTakesItsFace)
    {
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        auto heading = addHeading(*canvas);
        ASSERT_TRUE(heading);

        // A tap on the selected text edits it again in the entry screen, prefilled with the text.
        run("tap " + at(host->centerOf(*heading)) + R"(
wait 0.4
expect #textView
type "!"
tap #btnOk
wait 0.4
screenshot 41-edited
tap #btnEditBack
wait 0.4
expect #tool_Text
)",
            "edit");
        EXPECT_EQ(heading->text(), "Big news!");

        // A second plain text takes the first one's face at its own size; it is selected with its own panel.
        run(fromTheTextMenu("btnAddSmallText") + R"(
type "small print"
tap #btnFontUnderline
wait 0.2
screenshot 42-entry-underlined
tap #btnOk
wait 0.4
screenshot 43-small-text
)",
            "small");
        auto added = texts(*canvas);
        ASSERT_EQ(added.size(), 2u);
        auto small = added[1];
        EXPECT_EQ(small->font()->fontName(), heading->font()->fontName());
        EXPECT_EQ(small->font()->pointSize(), isPad() ? 32 : 17);
        EXPECT_FALSE(small->underlineEnabled()) << "the last text's underline replaces the entered one";
        auto* panel = dynamic_cast<LMEditTextVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->textObj(), small);
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 2u) << "the heading's panel was closed";
    }

    TEST_P(TextToolsUiScriptTest, TextsSavedByBackAndReopened)
    {
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        auto heading = addHeading(*canvas);
        ASSERT_TRUE(heading);
        run("tap #btnEditBack\nwait 0.4\n" + fromTheTextMenu("btnAddSmallText")
                + "type \"small print\"\ntap #btnOk\nwait 0.4\n",
            "small");
        ASSERT_EQ(texts(*canvas).size(), 2u);
        double outline = heading->outlineWidth();
        double spacing = heading->letterSpacing();

        // Saved by back, then opened again: both texts as they were.
        auto headingFrame = heading->frame();
        auto headingText = heading->text();
        double curve = heading->curveAngle();
        run("tap #btnEditBack\nwait 0.4\ntap #btnBack\nwait 0.6\n", "back");
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        auto reopened = reopen(*canvas, "44-reopened", "reopened");
        ASSERT_TRUE(reopened);
        auto board = reopened->editorView();
        ASSERT_TRUE(board);
        auto back = texts(*board);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0]->text(), headingText);
        EXPECT_EQ(back[0]->font()->fontName(), heading->font()->fontName());
        EXPECT_NEAR(back[0]->font()->pointSize(), heading->font()->pointSize(), 1e-3);
        EXPECT_NEAR(back[0]->frame().center().x, headingFrame.center().x, 0.5);
        EXPECT_NEAR(back[0]->frame().center().y, headingFrame.center().y, 0.5);
        EXPECT_NEAR(back[0]->letterSpacing(), spacing, 1e-6);
        EXPECT_NEAR(back[0]->curveAngle(), curve, 1e-4);
        EXPECT_TRUE(back[0]->textAnimation());
        EXPECT_TRUE(back[0]->enableBackground());
        EXPECT_NEAR(back[0]->outlineWidth(), outline, 1e-6);
        EXPECT_EQ(back[1]->text(), "small print");
        // The first canvas showed the play button once its heading was animated; the reopened one has the
        // animated text too, which the play button plays.
        EXPECT_FALSE(viewById<ui::Button>(*screen->viewTopBar(), "btnPlayAnimation").isHidden());
        ASSERT_FALSE(viewById<ui::Button>(*reopened->viewTopBar(), "btnPlayAnimation").isHidden());
        std::function<bool(const ui::Layer&)> animating = [&](const ui::Layer& layer) {
            if (layer.hasAnimations())
                return true;
            for (auto& sublayer : layer.sublayers()) {
                if (animating(*sublayer))
                    return true;
            }
            return false;
        };
        run("tap #btnPlayAnimation\nwait 0.05\n", "play");
        EXPECT_TRUE(animating(back[0]->layer()));
        // A reopened text still opens its panel and its entry screen.
        run("tap " + at(host->centerOf(*back[1]))
                + "\nwait 0.4\nexpect #toolPickerView\nscreenshot 45-reopened-selected\n",
            "reopened-select");
        EXPECT_TRUE(back[1]->isSelected());
        EXPECT_TRUE(back[1]->textDelegate().lock());
    }

    TEST_P(TextToolsUiScriptTest, BubbleFromTheMenuDuplicatedUndoneAndDeleted)
    {
        auto screen = openPhoto(makeImage(1200, 900, { 0.3, 0.55, 0.8, 1 }));
        auto canvas = screen->editorView();
        run(fromTheTextMenu("templateCell1") + R"(
expect #btnBubbleThought
screenshot 51-bubble-chooser
tap #btnBubbleThought
wait 0.4
type "Think big"
tap #btnOk
wait 0.4
expect #btnBubbleColor
screenshot 52-bubble-added
)",
            "bubble");
        auto added = texts(*canvas);
        ASSERT_EQ(added.size(), 1u);
        auto bubble = added[0];
        EXPECT_EQ(bubble->bubbleType(), LM_BUBBLE_TYPE::thought);
        EXPECT_EQ(bubble->text(), "Think big");
        EXPECT_TRUE(bubble->isSelected());
        EXPECT_FALSE(canvas->objects().lastAddedTextObject()) << "a bubble seeds no later text";
        auto* panel = dynamic_cast<LMEditBubbleTextVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->textObj(), bubble);

        double before = bubble->outlineWidth();
        run(slideFromStart("outlineSlider", 0.8)
                + "\nwait 0.2\ntap #btnFlipHorizontal\nwait 0.2\nscreenshot 53-bubble-styled\n",
            "bubble-style");
        EXPECT_GT(bubble->outlineWidth(), before);
        EXPECT_TRUE(bubble->isFlipHorizontal());
        run("tap #btnUndo\nwait 0.2\ntap #btnUndo\nwait 0.2\nscreenshot 54-bubble-undone\n", "bubble-undo");
        EXPECT_FALSE(bubble->isFlipHorizontal());
        EXPECT_EQ(bubble->outlineWidth(), before);
        run("tap #btnRedo\nwait 0.2\n", "bubble-redo");
        EXPECT_GT(bubble->outlineWidth(), before);

        // The object menu's duplicate: a second thought bubble of the same size, selected with its own panel.
        run("longpress " + at(host->centerOf(*bubble))
                + "\nwait 0.4\nexpect #btnObjectDuplicate\ntap #btnObjectDuplicate\n"
                + "wait 0.4\nscreenshot 55-bubble-duplicated\n",
            "duplicate");
        added = texts(*canvas);
        ASSERT_EQ(added.size(), 2u);
        auto copy = added[1];
        EXPECT_EQ(copy->bubbleType(), LM_BUBBLE_TYPE::thought);
        EXPECT_EQ(copy->text(), "Think big");
        EXPECT_NEAR(copy->bounds().width(), bubble->bounds().width(), 1e-6);
        EXPECT_TRUE(copy->isSelected());
        panel = dynamic_cast<LMEditBubbleTextVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->textObj(), copy);

        // Delete from the header: the copy goes, its panel closes, the canvas's undo brings it back.
        run("tap #btnEditDelete\nwait 0.4\nexpect-not #btnBubbleColor\nscreenshot 56-copy-deleted\n", "delete");
        EXPECT_EQ(copy->superview(), nullptr);
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);
        run("tap #btnUndo\nwait 0.4\nscreenshot 57-copy-back\n", "delete-undo");
        EXPECT_EQ(copy->superview(), canvas->imgView().get());
    }

    TEST_P(TextToolsUiScriptTest, MemeCaptionsFromTheDialogAndSettingsPanelThenReopened)
    {
        shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_STANDARD;
        auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        screen->canvasInputs.mEditMode = shell::LM_MODE::_MEME;
        screen->canvasInputs.image = makeImage(900, 900, { 0.85, 0.5, 0.3, 1 });
        push(screen);
        auto canvas = screen->editorView();
        // A meme canvas asks for its captions at once.
        run(R"(
expect #topTextView
type "when the build"
tap #bottomTextView
type "passes"
screenshot 61-meme-dialog
tap #btnOk
wait 0.4
expect #topSizeSlider
screenshot 62-meme-panel
)",
            "meme");
        // Standard captions are typed in capitals.
        EXPECT_EQ(canvas->meme().topMemeText(), "WHEN THE BUILD");
        EXPECT_EQ(canvas->meme().bottomMemeText(), "PASSES");
        auto* panel = dynamic_cast<LMEditMemeTextVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        // The panel shows the standard style's rows, its top slider at the canvas's size.
        EXPECT_EQ(viewById<ui::Label>(*panel, "lblTopSize").text(), "Top Text Size");
        double top = canvas->meme().currentMemeTextSizes().first;
        // The slider moves in whole points, so it shows the size to the nearest one.
        EXPECT_NEAR(viewById<kit::RangeSlider>(*panel, "topSizeSlider").selectedMaximum(), top, 0.5);
        run(slide("topSizeSlider", 0.5, 0.3) + "\nwait 0.2\nscreenshot 63-meme-smaller\ntap #btnApply\nwait 0.4\n",
            "size");
        EXPECT_LT(canvas->meme().currentMemeTextSizes().first, top);
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);
        EXPECT_TRUE(canvas->document().hasEdits());

        // The add-text menu on a meme canvas offers the speech bubble only; meme text reopens the dialog.
        run(R"(
tap #tool_Text
wait 0.4
expect #templateCell0
expect-not #templateCell1
screenshot 64-meme-add-text-menu
tap #btnBack
wait 0.4
tap #lblTopMeme
wait 0.4
expect #topTextView
tap #btnOk
wait 0.4
tap #btnApply
wait 0.4
)",
            "meme-menu");

        auto sizes = canvas->meme().currentMemeTextSizes();
        run("tap #btnBack\nwait 0.6\n", "meme-back");
        auto reopened = reopen(*canvas, "65-meme-reopened", "meme-reopened");
        ASSERT_TRUE(reopened);
        auto board = reopened->editorView();
        ASSERT_TRUE(board);
        EXPECT_EQ(board->meme().memeStyle(), shell::MEME_STYLE::_STANDARD);
        EXPECT_EQ(board->meme().topMemeText(), "WHEN THE BUILD");
        EXPECT_EQ(board->meme().bottomMemeText(), "PASSES");
        EXPECT_NEAR(board->meme().currentMemeTextSizes().first, sizes.first, 1e-6);
    }

    TEST_P(TextToolsUiScriptTest, KeepCalmBlockFromTheMenuEditedAndReopened)
    {
        auto screen = openPhoto(makeImage(1000, 1000, { 0.2, 0.6, 0.4, 1 }));
        auto canvas = screen->editorView();
        run(fromTheTextMenu("templateCell2") + R"(
expect #topTextView
type "carry on"
screenshot 71-keep-calm-dialog
tap #btnOk
wait 0.4
screenshot 72-keep-calm-block
)",
            "keep-calm");
        ASSERT_TRUE(canvas->meme().keepCalmView() && canvas->meme().lblKeepCalm());
        EXPECT_FALSE(canvas->meme().keepCalmView()->isHidden());
        EXPECT_EQ(canvas->meme().lblKeepCalm()->text(), "CARRY ON");
        EXPECT_TRUE(canvas->document().hasEdits());

        // A tap on the block asks for its text again.
        run("tap #lblKeepCalm\nwait 0.4\nexpect #topTextView\ntap #btnClearTop\ntype \"write tests\"\ntap #btnOk\nwait "
            "0.4\n"
            "screenshot 73-keep-calm-edited\n",
            "keep-calm-edit");
        EXPECT_EQ(canvas->meme().lblKeepCalm()->text(), "WRITE TESTS");

        run("tap #btnBack\nwait 0.6\n", "keep-calm-back");
        auto reopened = reopen(*canvas, "74-keep-calm-reopened", "keep-calm-reopened");
        ASSERT_TRUE(reopened);
        auto board = reopened->editorView();
        ASSERT_TRUE(board && board->meme().keepCalmView() && board->meme().lblKeepCalm());
        EXPECT_FALSE(board->meme().keepCalmView()->isHidden());
        EXPECT_EQ(board->meme().lblKeepCalm()->text(), "WRITE TESTS");
    }

    // Without favourites the picker opens on the first catalogue group, with the favourites group still in sight
    // at the start of the strip.
    TEST_P(TextToolsUiScriptTest, FontPickerShowsTheFavouritesGroupAtItsStart)
    {
        openToolGrid(1080, 1080);
        run(fromTheTextMenu("btnAddSmallText") + R"(
type "fonts"
tap #btnOk
wait 0.4
tap #btnFont
wait 0.5
expect #categoryCollectionView
screenshot 67-font-picker-without-favourites
)",
            "picker");
        auto picker = LMFontPickerVC::shared();
        ASSERT_TRUE(picker);
        auto& strip = viewById<ui::CollectionView>(*picker, "categoryCollectionView");
        EXPECT_TRUE(viewById<ui::Label>(viewById(strip, "categoryCell1"), "lblTitle").isHighlighted());
        auto* favourites = strip.cellForItem({ 0, 0 });
        ASSERT_TRUE(favourites);
        EXPECT_GE(favourites->frame().minX(), strip.bounds().minX()) << "the favourites group is scrolled away";
        run("tap #btnDone\nwait 0.5\n", "done");
    }

    TEST_P(TextToolsUiScriptTest, FontPickerGoesWithItsEditingScreen)
    {
        // A font chosen on one canvas is a favourite; the next canvas's picker is a new one that opens on the
        // favourites, not the first screen's picker kept with its last category.
        WeakRef<LMFontPickerVC> first;
        {
            auto screen = openToolGrid(1080, 1080);
            run(fromTheTextMenu("btnAddSmallText") + R"(
type "first"
tap #btnOk
wait 0.4
tap #btnFont
wait 0.5
tap #fontCell3
wait 0.2
tap #btnDone
wait 0.5
)",
                "first-font");
            first = LMFontPickerVC::shared();
            navigation->popToRootViewController(false);
            settle();
        }
        EXPECT_TRUE(first.expired()) << "the picker went with its editing screen";

        openToolGrid(1080, 1080);
        run(fromTheTextMenu("btnAddSmallText") + R"(
type "second"
tap #btnOk
wait 0.4
tap #btnFont
wait 0.5
screenshot 66-font-picker-favourites
)",
            "second-font");
        auto picker = LMFontPickerVC::shared();
        EXPECT_TRUE(viewById<ui::Label>(viewById(*picker, "categoryCell0"), "lblTitle").isHighlighted())
            << "opens on the favourites";
        run("tap #btnDone\nwait 0.5\n", "second-done");
    }

    // Font tapped again just after the picker's Done, while the picker still slides away: the picker comes back.
    TEST_P(TextToolsUiScriptTest, FontTappedAsThePickerLeavesOpensItAgain)
    {
        openToolGrid(1080, 1080);
        run(fromTheTextMenu("btnAddSmallText") + R"(
type "again"
tap #btnOk
wait 0.4
tap #btnFont
wait 0.5
expect #fontsCollectionView
tap #btnDone
wait 0.1
tap #btnFont
wait 0.8
expect #fontsCollectionView
screenshot 68-font-picker-again
)",
            "again");
        auto picker = LMFontPickerVC::shared();
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->presentingViewController()) << "the second tap on Font was lost";
        EXPECT_FALSE(picker->isBeingDismissed());
        run("tap #btnDone\nwait 0.5\nexpect-not #fontsCollectionView\n", "done");
    }

    INSTANTIATE_TEST_SUITE_P(Devices, TextToolsUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
} // namespace editor_screens_test
