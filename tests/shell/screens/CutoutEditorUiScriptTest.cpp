// The cut-out screens driven by UI scripts: from the start page's Background Eraser through the intro, a
// library photo and the image wizard's shape tile (or its cut-out tile and the method chooser's custom
// method) to a cut-out that opens as a design, shared to a PNG; and the painted cut-out with brush, eraser
// and undo from the storyboard's tool scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "cutout/LMCutoutManager.h"
#include "editor/LMEditorView.h"
#include "media/screens/MediaScreens.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class CutoutEditorUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    CutoutEditorUiScriptTest() { registerMediaScreens(); }

    static std::vector<std::string> cutouts()
    {
        return LMCutoutManager::shared().sortedCutoutFileNames().value_or(std::vector<std::string> {});
    }

    base::SharedInstance<LMCutoutManager>::Registration cutoutStore = LMCutoutManager::installFresh();
};

TEST_P(CutoutEditorUiScriptTest, BackgroundEraserCutsAPhotoToAShapeThatOpensAsADesign)
{
    auto photo = addPhoto("photo.png", 600, 400);
    run(R"(
wait 1.5
tap #homeTool.home_tool_background_eraser
wait 1.0
expect "Background Eraser"
screenshot 71-cutout-intro
tap #cutoutIntroSelectPhoto
wait 1.0
tap #viewPhotos
wait 1.0
)",
        "intro");
    run("tap " + pickerCell(photo) + R"(
tap "Add"
wait 1.0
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
wait 1.5
expect #btnShare
screenshot 74-cutout-design
tap #btnShare
wait 2
tap #btnSaveImage
)",
        "shape");
    ASSERT_EQ(cutouts().size(), 1u);
    auto cutout = LMCutoutManager::shared().loadCutoutImage(cutouts().front());
    ASSERT_TRUE(cutout);
    // A circle of two thirds of the shown photo's height: round, and smaller than the photo.
    EXPECT_NEAR(cutout->size().width, cutout->size().height, 3);
    EXPECT_LT(cutout->size().height, 400);
    EXPECT_EQ(cutout->pixelAt(0, 0).a, 0) << "outside the circle";
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1800, 1800 }));
    waitForSaved(1);
    auto files = savedFiles({ ".png" });
    ASSERT_EQ(files.size(), 1u);
    auto saved = gfx::decodeImageFile(files[0]);
    ASSERT_TRUE(saved.hasValue());
    EXPECT_EQ(saved.value()->pixelWidth(), saved.value()->pixelHeight());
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
    run("tap " + pickerCell(photo) + R"(
tap "Add"
wait 1.0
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
    ASSERT_EQ(cutouts().size(), 1u);
    auto cutout = LMCutoutManager::shared().loadCutoutImage(cutouts().front());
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
    run(R"(
wait 1.5
tap #homeTool.home_tool_background_eraser
wait 1.0
tap #cutoutIntroSelectPhoto
wait 1.0
tap #viewPhotos
wait 1.0
)",
        "intro");
    run("tap " + pickerCell(photo) + R"(
tap "Add"
wait 1.0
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
wait 1.5
expect #btnShare
screenshot 79-painted-design
tap #btnShare
wait 2
tap #btnSaveImage
)",
        "painted");
    ASSERT_EQ(cutouts().size(), 1u);
    auto cutout = LMCutoutManager::shared().loadCutoutImage(cutouts().front());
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
