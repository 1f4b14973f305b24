// Edit Photo on a wide photo, then Crop & Straighten of the design's background to Square: the design takes
// the square's shape, and the saved PNG shows the whole crop instead of cutting it again to the photo's shape.
#include <gtest/gtest.h>

#include "editor/LMEditorView.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

using CropBackgroundUiScriptTest = shell_ui_script_test::ChooserAppUiScriptTest;

TEST_P(CropBackgroundUiScriptTest, SquareCropOfAWidePhotoIsSavedSquare)
{
    auto photo = addPhoto("wide.png", 800, 500);
    run(R"(
wait 0.8
tap #homeTool.home_tool_edit_photo
wait 0.6
tap #viewPhotos
wait 0.6
)",
        "chooser");
    auto canvas = canvasAfter("tap " + pickerCell(photo) + R"(
tap "Add"
wait 0.6
settle
wait 0.6
tap #wizardNext
wait 0.8
expect #toolPickerView
drag #toolPickerView by -260 0 0.5
wait 0.6
tap "CROP"
wait 0.5
tap "Crop & Straighten"
wait 0.8
tap #cropAspectRatio
wait 0.6
tap "Square"
wait 0.8
drag #straightenDial by -40 0
wait 0.8
screenshot 91-square-crop
tap #cropDone
wait 0.8
screenshot 92-square-canvas
)",
        "crop");
    ASSERT_TRUE(canvas);
    auto size = canvas->inputs().canvasSize;
    EXPECT_NEAR(size.width / size.height, 1.0, 0.01) << "the design takes the crop's shape";

    run(R"(
tap #btnApply
wait 0.3
tap #btnShare
settle
wait 0.6
expect #btnSaveImage
tap #btnSaveImage
settle
wait 0.5
)",
        "share");
    waitForSaved(1);
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->pixelWidth(), saved->pixelHeight(), 1) << saved->pixelWidth() << "x" << saved->pixelHeight();
}

INSTANTIATE_TEST_SUITE_P(Phone, CropBackgroundUiScriptTest, ::testing::Values("iphone"));

} // namespace
