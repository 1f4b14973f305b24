// Touch-up from the photo tools of an image picked into a design through the photo chooser: the airbrush
// painted over part of the picture, applied at the picture's own size, undone stroke by stroke, and shared.
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/DrawingView.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using TouchupUiScriptTest = shell_ui_script_test::ChooserAppUiScriptTest;

TEST_P(TouchupUiScriptTest, AirbrushPaintedOnAPickedImageIsAppliedAtItsOwnSize)
{
    // Added before the chooser opens; the returned value is what pickerCell later turns into the
    // cell to tap.
    auto photo = addPhoto("portrait.png", 900, 600);
    run(testing_support::roads::blankCanvasImagesTool() + "tap #viewPhotos\nwait 1.0\n", "chooser");
    run("tap " + pickerCell(photo) + "\ntap \"Add\"\nwait 1.0\ntap #wizardNext\nwait 1.5\nscreenshot 81-picked",
        "pick");
    EXPECT_FALSE(shownScreen<LMPhotoPickerVC>()) << "the chooser closes once the picture is placed";
    auto canvas = LMEditorView::current();
    // Guards the back() below, which must not be called on an empty list.
    ASSERT_TRUE(canvas && !canvas->objects().arrayObjects().empty());
    // The cast gives null when the last object is not an image, so the next assertion ends the
    // test before any use of it.
    auto image = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    ASSERT_TRUE(image);
    // Taken before Done, since the final checks compare the applied picture with this one.
    auto before = image->image();

    // The tool strip scrolls the touch-up tab into view.
    run(R"(
drag "LAYER" by -320 0
wait 0.5
tap "TOUCHUP"
wait 0.3
tap #touchup3
wait 1.0
expect #btnDone
expect "Strength"
screenshot 82-airbrush
)",
        "airbrush");
    auto tool = canvas->touchupToolView();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->mBrushSize, 50);
    auto& area = viewById<ui::View>(*tool, "containerView");
    auto middle = host->centerOf(area);
    // Keeps both stroke ends 20 inside the area's sides: a width of 340 gives a half of 150, so a
    // stroke 300 long.
    double half = area.bounds().width() / 2 - 20;
    // Builds script text only; nothing is painted until run gets it. The closing newline lets
    // strokes and later commands be joined directly.
    auto stroke = [&](double dy) {
        return "drag " + at({ middle.x - half, middle.y + dy }) + " to " + at({ middle.x + half, middle.y + dy })
            + "\nwait 0.3\n";
    };
    // Two strokes, through the centre and 30 below it, then one undo: one stroke stays and one can
    // be redone.
    run(stroke(0) + stroke(30) + "screenshot 83-painted\ntap #btnUndo\nwait 0.3", "paint");
    auto& board = *tool->mOverlayView->mDrawingView;
    EXPECT_EQ(board.strokes().size(), 1u) << "undo took back the second stroke";
    EXPECT_TRUE(board.canRedo());

    run("tap #btnDone\nwait 1.0\nscreenshot 84-applied", "done");
    ASSERT_TRUE(image->image());
    EXPECT_NE(image->image(), before);
    // Compared with the earlier picture, not with 900 by 600, so the check holds whatever size the
    // picture was placed at.
    EXPECT_EQ(image->image()->pixelSize(), before->pixelSize()) << "the result keeps the picture's pixels";

    run("tap #btnApply\nwait 0.3\ntap #btnShare\nsettle\nwait 1.0\ntap #btnSaveImage\nsettle\nwait 0.5", "share");
    // The files are counted only after this wait, and the exact count also catches a second PNG.
    waitForSaved(1);
    EXPECT_EQ(savedFiles({ ".png" }).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Phone, TouchupUiScriptTest, ::testing::Values("iphone"));

} // namespace
