// A photo added to a blank canvas through the image wizard's crop: the crop screen is reached from the start
// page, the picture turned a quarter and straightened on the dial, and the cropped picture lands on the canvas;
// through the photo chooser, the chooser goes away with the crop screen.
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "photoedit/crop/LMCropViewController.h"
#include "platform/gfx/Image.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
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

// The crop screen fades in over the wizard and out again, over its own 0.45 s rather than the platform's 0.35 s:
// halfway it is drawn half seen with the screen below it still in the window.
TEST_P(CropWizardUiScriptTest, CropScreenFadesInAndOutOverTheScreenBelow)
{
    auto photo = addPhoto("landscape.png", 400, 200);
    run(testing_support::roads::blankCanvasImagesTool() + "screenshot 60-picker\n", "blank-canvas");
    run(testing_support::roads::addPicked(pickerCell(photo)) + "expect #wizardImage\ntap #wizardCrop\n", "wizard");
    auto* shown = host->findView("#wizardImage");
    ASSERT_TRUE(shown);
    // The wizard's picture, held to see whether it is still in the window under the fade.
    Ref<ui::View> wizardImage = shown->shared_from_this();
    auto drawnOpacity = [](ui::ViewController& screen) { return screen.view().layer().presentation().opacity; };

    run("tap #wizardNext\nwait 0.2\nscreenshot 67-crop-fading-in", "fade in");
    auto* crop = shownScreen<LMCropViewController>();
    ASSERT_TRUE(crop);
    EXPECT_GT(drawnOpacity(*crop), 0.1);
    EXPECT_LT(drawnOpacity(*crop), 0.9) << "the crop screen is drawn whole at once";
    EXPECT_TRUE(wizardImage->isDescendantOf(*window)) << "the wizard is gone from under the fade";
    run("wait 0.18", "fading in late");
    EXPECT_GT(drawnOpacity(*crop), 0.9);
    EXPECT_LT(drawnOpacity(*crop), 0.99) << "faded in sooner than 0.45 s";
    run("wait 0.1\nexpect #cropDone", "faded in");
    EXPECT_EQ(drawnOpacity(*crop), 1);

    // The result comes 0.03 s after Done, and the fade out with it.
    run("tap #cropDone\nwait 0.15\nscreenshot 68-crop-fading-out", "fade out");
    ASSERT_EQ(shownScreen<LMCropViewController>(), crop);
    EXPECT_GT(drawnOpacity(*crop), 0.1);
    EXPECT_LT(drawnOpacity(*crop), 0.9);
    run("wait 0.25", "fading out late");
    ASSERT_EQ(shownScreen<LMCropViewController>(), crop) << "faded out sooner than 0.45 s";
    EXPECT_GT(drawnOpacity(*crop), 0.01);
    run("wait 0.2\nexpect-not #cropDone", "faded out");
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

// Done on a crop screen reached through the chooser, from the start page and from the editor: the crop screen fades
// out over its own 0.45 s, over the wizard that shows the cropped picture, before the editor slides in or the
// chooser goes; nothing under it moves while it fades.
TEST_P(CropThroughTheChooserUiScriptTest, CropScreenFadesOutWholeBeforeTheScreensUnderItMove)
{
    struct Road {
        const char* name;
        std::string toChooser;
    };
    const Road roads[] = {
        { "start-page", testing_support::roads::editPhotoTool() },
        { "editor-images", testing_support::roads::blankCanvasImagesTool() },
    };
    auto photo = addPhoto("landscape.png", 400, 200);
    auto drawnOpacity = [](ui::ViewController& screen) { return screen.view().layer().presentation().opacity; };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        run(road.toChooser + "expect #viewPhotos\ntap #viewPhotos\nwait 1.0\n", "chooser");
        run(testing_support::roads::addPicked(pickerCell(photo)) + "expect #wizardImage\n", "wizard");
        auto* wizardImage = dynamic_cast<ui::ImageView*>(host->findView("#wizardImage"));
        ASSERT_TRUE(wizardImage);
        Ref<ui::View> wizardImageHeld = wizardImage->shared_from_this();
        run("tap #wizardCrop\ntap #wizardNext\nwait 1.0\nexpect #cropDone\ntap #cropRotateRight\nwait 1.0\n", "crop");
        auto* crop = shownScreen<LMCropViewController>();
        ASSERT_TRUE(crop);
        Ref<ui::ViewController> held = crop->shared_from_this();
        auto* chooser = shownScreen<LMSelectPhotoVC>();
        auto screenUnder = [&] { return wizardImageHeld->isDescendantOf(*window) ? "wizard" : "other"; };

        run("tap #cropDone\nwait 0.15\nscreenshot 69-" + std::string(road.name) + "-crop-fading-out", "fade out");
        ASSERT_EQ(shownScreen<LMCropViewController>(), crop) << "the crop screen is gone at once";
        EXPECT_GT(drawnOpacity(*crop), 0.1);
        EXPECT_LT(drawnOpacity(*crop), 0.9);
        EXPECT_STREQ(screenUnder(), "wizard") << "the screens under the fade moved";
        ASSERT_TRUE(wizardImage->image());
        EXPECT_LT(wizardImage->image()->size().width, wizardImage->image()->size().height)
            << "the wizard under the fade shows the picture as it was before the turn";
        EXPECT_EQ(shownScreen<LMSelectPhotoVC>(), chooser);
        run("wait 0.25", "fading out late");
        ASSERT_EQ(shownScreen<LMCropViewController>(), crop) << "faded out sooner than 0.45 s";
        EXPECT_GT(drawnOpacity(*crop), 0.01);
        EXPECT_STREQ(screenUnder(), "wizard");

        auto canvas = canvasAfter("wait 1.0\nexpect #toolPickerView\nexpect-not #viewPhotos\n", "landed");
        EXPECT_FALSE(shownScreen<LMCropViewController>());
        EXPECT_FALSE(shownScreen<LMSelectPhotoVC>()) << "the chooser is still presented";
        ASSERT_TRUE(canvas);
        auto picture = canvas->objects().arrayObjects().empty()
            ? canvas->inputs().image
            : std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back())->image();
        ASSERT_TRUE(picture);
        EXPECT_LT(picture->size().width, picture->size().height) << "the quarter turn is kept";
        ASSERT_NO_FATAL_FAILURE(backToStartPage());
    }
}

INSTANTIATE_TEST_SUITE_P(Phone, CropThroughTheChooserUiScriptTest, ::testing::Values("iphone"));

} // namespace
