// The cut-out screens driven by UI scripts: from the start page's Background Eraser through the intro, a
// library photo and the image wizard's shape tile (or its cut-out tile and the method chooser's custom
// method) to a cut-out that opens as a design, shared to a PNG; and the painted cut-out with brush, eraser
// and undo from the storyboard's tool scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "cutout/LMCutoutManager.h"
#include "editor/LMEditorView.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class CutoutEditorUiScriptTest : public shell_ui_script_test::ChooserAppUiScriptTest {
protected:
    static std::vector<std::string> cutouts()
    {
        return LMCutoutManager::shared().sortedCutoutFileNames().value_or(std::vector<std::string> {});
    }
    // The one cut-out stored, loaded; a failure and null when there is not exactly one.
    static Ref<gfx::Image> onlyCutout()
    {
        auto stored = cutouts();
        EXPECT_EQ(stored.size(), 1u);
        return stored.size() == 1 ? LMCutoutManager::shared().loadCutoutImage(stored.front()) : nullptr;
    }

    // From the start page's Background Eraser through its intro (what a script does there first) to the
    // library picker.
    static std::string throughTheEraserIntro(const std::string& onTheIntro = {})
    {
        return "\nwait 1.5\ntap #homeTool.home_tool_background_eraser\nwait 1.0\n" + onTheIntro
            + "tap #cutoutIntroSelectPhoto\nwait 1.0\ntap #viewPhotos\nwait 1.0\n";
    }

    // The lines after a cut-out is confirmed: the design it opens in, with a screenshot, shared and saved as a
    // PNG.
    static std::string designSharedAndSaved(const std::string& screenshot)
    {
        return "wait 1.5\nexpect #btnShare\nscreenshot " + screenshot + "\n" + testing_support::roads::shareThenSave();
    }

    base::SharedInstance<LMCutoutManager>::Registration cutoutStore = LMCutoutManager::installFreshForTesting();
};

TEST_P(CutoutEditorUiScriptTest, BackgroundEraserCutsAPhotoToAShapeThatOpensAsADesign)
{
    auto photo = addPhoto("photo.png", 600, 400);
    run(throughTheEraserIntro("expect \"Background Eraser\"\nscreenshot 71-cutout-intro\n"), "intro");
    run(testing_support::roads::addPicked(pickerCell(photo)) + R"(
tap #wizardShape
tap #wizardNext
wait 1.0
expect #shapeList
tap #shape_1
wait 1.0
screenshot 72-shape-chosen
drag #shapeFrame by 30 20
wait 0.5
screenshot 73-shape-moved
tap #shapeOK
)" + designSharedAndSaved("74-cutout-design"),
        "shape");
    auto cutout = onlyCutout();
    ASSERT_TRUE(cutout);
    // A circle of two thirds of the shown photo's height: round, and smaller than the photo.
    EXPECT_NEAR(cutout->size().width, cutout->size().height, 3);
    EXPECT_LT(cutout->size().height, 400);
    EXPECT_EQ(cutout->pixelAt(0, 0).a, 0) << "outside the circle";
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1800, 1800 }));
    waitForSaved(1);
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), saved->pixelHeight());
}

TEST_P(CutoutEditorUiScriptTest, PaintingWithBrushEraserAndUndoKeepsWhatWasPainted)
{
    auto photo = addPhoto("photo.png", 600, 400);
    run(R"(
wait 1.5
open Cutout LMCutoutToolVC
wait 1.0
screenshot 75-cutout-tool
tap #cutoutToolSelectPhoto
wait 1.0
tap #viewPhotos
wait 1.0
)",
        "tool");
    run(testing_support::roads::addPicked(pickerCell(photo)) + R"(
expect #cutoutDrawingBoard
drag #cutoutDrawingBoard by 120 0
wait 0.3
tap #cutoutEraser
drag #cutoutDrawingBoard by 0 60
wait 0.3
screenshot 76-painted-and-erased
tap #cutoutUndo
wait 0.3
screenshot 77-erasing-undone
tap #cutoutOK
wait 1.0
)",
        "paint");
    auto cutout = onlyCutout();
    ASSERT_TRUE(cutout);
    // One brush stroke of 120 points across the middle of a photo shown 390 points wide: a band, whole
    // again once the eraser's stroke was undone.
    double scale = 600.0 / 390;
    EXPECT_NEAR(cutout->size().width, (120 + 20) * scale, 6);
    EXPECT_NEAR(cutout->size().height, 20 * scale, 6);
    EXPECT_EQ(cutout->pixelAt(int(cutout->pixelWidth() / 2), int(cutout->pixelHeight() / 2)).a, 255);
}

TEST_P(CutoutEditorUiScriptTest, BackgroundEraserPaintedThroughTheMethodChooserOpensAsADesign)
{
    auto photo = addPhoto("photo.png", 600, 400);
    run(throughTheEraserIntro(), "intro");
    run(testing_support::roads::addPicked(pickerCell(photo)) + R"(
tap #wizardCutout
tap #wizardNext
wait 1.0
tap #cutoutCustom
tap #cutoutNext
wait 1.0
expect #cutoutDrawingBoard
drag #cutoutDrawingBoard by 100 0
wait 0.3
screenshot 78-painted-from-home
tap #cutoutOK
)" + designSharedAndSaved("79-painted-design"),
        "painted");
    auto cutout = onlyCutout();
    ASSERT_TRUE(cutout);
    // The whole drag painted, deep in the flow's navigation: only a swipe from its left edge goes back.
    EXPECT_NEAR(cutout->size().width, (100 + 20) * 600.0 / 390, 6);
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1800, 1800 }));
    waitForSaved(1);
    EXPECT_EQ(savedFiles({ ".png" }).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Phone, CutoutEditorUiScriptTest, ::testing::Values("iphone"));

} // namespace
