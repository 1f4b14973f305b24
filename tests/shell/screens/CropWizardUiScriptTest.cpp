// A photo added to a blank canvas through the image wizard's crop: the crop screen is reached from the start
// page, the picture turned a quarter and straightened on the dial, and the cropped picture lands on the canvas;
// through the photo chooser, the chooser goes away with the crop screen.
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "platform/gfx/Image.h"
#include "platform/photos/PhotoPicker.h"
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
    ASSERT_TRUE(image && image->image());
    // The quarter turn made the landscape photo portrait; straightening zoomed in, so less than all of it.
    EXPECT_LT(image->image()->size().width, image->image()->size().height);
    EXPECT_LT(image->image()->size().height, 400);
}

INSTANTIATE_TEST_SUITE_P(Phone, CropWizardUiScriptTest, ::testing::Values("iphone"));

using CropThroughTheChooserUiScriptTest = shell_ui_script_test::ChooserAppUiScriptTest;

// The road a person takes from the editor: Images, the chooser's Photos, a pick, Crop, a turn, Done. The person is
// back on the canvas with the cropped picture, not left on the chooser.
TEST_P(CropThroughTheChooserUiScriptTest, CroppedPhotoLandsOnTheCanvasAndTheChooserGoes)
{
    auto photo = addPhoto("landscape.png", 400, 200);
    run(testing_support::roads::blankCanvasImagesTool() + "expect #viewPhotos\ntap #viewPhotos\nwait 1.0\n", "chooser");
    ASSERT_TRUE(shownScreen<LMPhotoPickerVC>());
    auto canvas = canvasAfter(testing_support::roads::addPicked(pickerCell(photo)) + R"(
expect #wizardImage
tap #wizardCrop
tap #wizardNext
wait 1.0
expect #cropDone
tap #cropRotateRight
wait 1.0
tap #cropDone
wait 1.0
expect #toolPickerView
expect-not #viewPhotos
screenshot 66-chooser-cropped-on-canvas
)",
        "crop");
    EXPECT_FALSE(shownScreen<LMPhotoPickerVC>()) << "the chooser is still presented";
    EXPECT_FALSE(shownScreen<photos::PhotoPicker>());
    ASSERT_TRUE(canvas);
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u) << "the cropped picture is on the canvas once";
    auto image = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    ASSERT_TRUE(image && image->image());
    EXPECT_LT(image->image()->size().width, image->image()->size().height) << "the quarter turn is kept";
}

INSTANTIATE_TEST_SUITE_P(Phone, CropThroughTheChooserUiScriptTest, ::testing::Values("iphone"));

} // namespace
