/*
 * Drives the photo panel through UI script text and, between the scripts, reads the live view
 * objects those scripts changed. The steps build on one another: undo needs the slider's drag
 * before it, and redo is held against the value that drag left. A failed ASSERT ends the test
 * early, since the later steps would read through null pointers.
 */
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/shell/screens/AppUiScriptTest.h"

// From the home: a blank canvas, an image from the library, its photo panel's ADJUST tool moved, undone and
// redone from the header, then shared to a PNG in the photo library.

namespace {

using PhotoEditUiScriptTest = shell_ui_script_test::AppUiScriptTest;

TEST_P(PhotoEditUiScriptTest, ImageAdjustedUndoneRedoneAndSharedAsPng)
{
    auto photo = addPhoto("adjusted.png", 300, 200);
    run(testing_support::roads::blankCanvasImagesTool(), "blank-canvas");
    // The picked photo passes the image wizard, keeping the original.
    auto canvas = canvasAfter(testing_support::roads::addedThroughTheWizard(pickerCell(photo))
            + "expect #toolPickerView\nscreenshot 71-photo-panel",
        "add-image");
    ASSERT_TRUE(canvas && !canvas->objects().arrayObjects().empty());
    auto image = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    ASSERT_TRUE(image);
    auto* screen = editor();
    ASSERT_TRUE(screen);
    auto panel
        = std::dynamic_pointer_cast<LMImageEditVC>(screen->navBottomTool()->topViewController()->shared_from_this());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->selectedTool(), LM_ImageEdit_Tool_Type::_STYLE);

    // Tapping #adjust0 first makes the 80 to the right land on the first item, the one front()
    // gives below.
    run(R"(
tap "ADJUST"
wait 0.3
tap #adjust0
wait 0.5
drag #adjustSlider by 80 0
wait 0.5
screenshot 72-brightness
)",
        "adjust");
    // A reference, not a copy: the checks after undo and redo read this same item again.
    auto& brightness = *image->mAdjustList().front();
    ASSERT_TRUE(brightness.selected);
    // How far 80 moves the value isn't fixed here, so only its sign is checked and redo is
    // compared with this copy.
    double moved = brightness.value;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(screen->activeBackupManager(), image->backupManager());
    run("tap #btnUndo\nwait 0.3\nscreenshot 73-undone", "undo");
    // Undo must give exactly 0, while redo may differ by rounding.
    EXPECT_EQ(brightness.value, 0);
    run("tap #btnRedo\nwait 0.3", "redo");
    EXPECT_NEAR(brightness.value, moved, 1e-6);

    run("tap #btnApply\nwait 0.3\ntap #btnShare\nsettle\nwait 1.0\nexpect #btnSaveImage\nscreenshot 74-result\n"
        "tap #btnSaveImage\nsettle\nwait 0.5",
        "share");
    waitForSaved(1);
    EXPECT_TRUE(onlySavedPicture());
}

INSTANTIATE_TEST_SUITE_P(Phone, PhotoEditUiScriptTest, ::testing::Values("iphone"));

} // namespace
