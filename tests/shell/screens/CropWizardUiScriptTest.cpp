// A photo added to a blank canvas through the image wizard's crop: the crop screen is reached from the start
// page, the picture turned a quarter and straightened on the dial, and the cropped picture lands on the canvas.
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

using CropWizardUiScriptTest = shell_ui_script_test::AppUiScriptTest;

TEST_P(CropWizardUiScriptTest, PhotoCroppedTurnedAndStraightenedOnItsWayToTheCanvas)
{
    auto photo = addPhoto("landscape.png", 400, 200);
    run(testing_support::roads::blankCanvasImagesTool(), "blank-canvas");
    auto canvas = canvasAfter(testing_support::roads::addPicked(pickerCell(photo)) + R"(
expect #wizardImage
tap #wizardCrop
screenshot 61-wizard-crop
tap #wizardNext
wait 1.0
expect #cropDone
screenshot 62-crop-screen
tap #cropRotateRight
wait 1.5
screenshot 63-turned
drag #straightenDial by -40 0
wait 1.5
screenshot 64-straightened
tap #cropDone
wait 1.5
screenshot 65-cropped-on-canvas
)",
        "crop");
    ASSERT_TRUE(canvas);
    ASSERT_FALSE(canvas->objects().arrayObjects().empty());
    auto image = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    ASSERT_TRUE(image && image->image);
    // The quarter turn made the landscape photo portrait; straightening zoomed in, so less than all of it.
    EXPECT_LT(image->image->size().width, image->image->size().height);
    EXPECT_LT(image->image->size().height, 400);
}

INSTANTIATE_TEST_SUITE_P(Phone, CropWizardUiScriptTest, ::testing::Values("iphone"));

} // namespace
