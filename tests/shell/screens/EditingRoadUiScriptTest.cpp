// The editing road as a person walks it from the start page, driven by UI scripts: an image object dragged,
// undone and redone from the header; a saved project opened again from the projects tab by its thumbnail and
// by its sheet's "Open".
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/store/LMProjectManager.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

class EditingRoadUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // A blank canvas from the start page with one image object from the library, selected as it comes.
    Ref<LMImageObjectView> blankCanvasWithImage()
    {
        auto photo = addPhoto("sticker.png", 300, 200);
        run("wait 1.5\nexpect \"Create\"" + testing_support::roads::openBlankSquareCanvas()
                + "expect #tool_Images\ntap #tool_Images\nwait 1.0",
            "blank-canvas");
        // The picked photo passes the image wizard, keeping the original.
        auto canvas = canvasAfter(
            testing_support::roads::addedThroughTheWizard(pickerCell(photo)) + "screenshot 51-image-added",
            "add-image");
        if (!canvas || canvas->objects().arrayObjects().empty())
            return nullptr;
        return std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    }

    // The first project of the projects tab's grid.
    LMProjectCell* firstProjectCell() const
    {
        auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
        return grid ? dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, 0 })) : nullptr;
    }
};

TEST_P(EditingRoadUiScriptTest, ImageDraggedThenUndoneAndRedoneFromTheHeader)
{
    auto image = blankCanvasWithImage();
    ASSERT_TRUE(image);
    auto* screen = editor();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
    auto placed = image->center();
    run("drag " + at(host->centerOf(*image)) + " by 60 40\nwait 0.5\nscreenshot 52-dragged", "drag");
    auto dragged = image->center();
    ASSERT_NE(dragged, placed);
    EXPECT_TRUE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());

    run("tap #btnUndo\nwait 0.5\nscreenshot 53-undone", "undo");
    EXPECT_EQ(image->center(), placed);
    EXPECT_TRUE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
    run("tap #btnRedo\nwait 0.5\nscreenshot 54-redone", "redo");
    EXPECT_EQ(image->center(), dragged);
    EXPECT_FALSE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
}

TEST_P(EditingRoadUiScriptTest, SavedProjectOpenedByItsThumbnailAndItsSheet)
{
    ASSERT_TRUE(blankCanvasWithImage());
    // Back from an edited canvas saves it and goes to the start (the image's photo panel is closed first).
    run(R"(
tap #btnApply
wait 0.3
tap #btnBack
settle
wait 1.0
expect "Auto-saved"
tap "Got it"
wait 0.5
tap #viewTabProjects
wait 0.8
screenshot 55-projects
)",
        "save");
    ASSERT_FALSE(editor());
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed && listed->size() == 1u);
    auto projectId = listed->front();

    auto* cell = firstProjectCell();
    ASSERT_TRUE(cell);
    run("tap " + at(host->centerOf(*cell)) + "\nwait 1.0\nexpect #btnShare\nscreenshot 56-opened-by-thumbnail",
        "thumbnail");
    ASSERT_TRUE(editor());
    EXPECT_EQ(LMEditorView::current()->inputs().localProjectId, std::optional<std::string>(projectId));
    EXPECT_EQ(LMEditorView::current()->objects().arrayObjects().size(), 1u) << "the image came back";

    run("tap #btnBack\nsettle\nwait 1.0\nexpect #projectsCollectionView", "back");
    ASSERT_FALSE(editor());
    cell = firstProjectCell();
    ASSERT_TRUE(cell && cell->btnMore.lock());
    run("tap " + at(host->centerOf(*cell->btnMore.lock())) + "\nwait 0.5\nscreenshot 57-sheet\ntap \"Open\"\n"
            + "wait 1.0\nexpect #btnShare\nscreenshot 58-opened-from-sheet",
        "sheet");
    ASSERT_TRUE(editor());
    EXPECT_EQ(LMEditorView::current()->inputs().localProjectId, std::optional<std::string>(projectId));
}

INSTANTIATE_TEST_SUITE_P(Phone, EditingRoadUiScriptTest, ::testing::Values("iphone"));

} // namespace
