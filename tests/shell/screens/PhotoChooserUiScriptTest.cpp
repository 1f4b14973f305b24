// The photo chooser from the start page, driven by UI scripts: a still picked from the library opens a
// design that is shared to a PNG; a video picked from the library is trimmed and opens the video editor.
#include <gtest/gtest.h>

#include "editor/LMEditorView.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/av/Asset.h"
#include "platform/base/Paths.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

using PhotoChooserUiScriptTest = shell_ui_script_test::ChooserAppUiScriptTest;

TEST_P(PhotoChooserUiScriptTest, StillFromTheChooserOpensADesignSharedToPng)
{
    auto photo = addPhoto("photo.png", 600, 400);
    run(testing_support::roads::editPhotoTool() + R"(
expect #viewPhotos
expect #viewVideos
screenshot 31-chooser
tap #viewPhotos
wait 1.0
)",
        "chooser");
    ASSERT_TRUE(shownScreen<LMPhotoPickerVC>());
    // The picked photo passes the image wizard, keeping the original.
    auto canvas = canvasAfter(testing_support::roads::addPicked(pickerCell(photo)) + R"(
screenshot 32-wizard
tap #wizardNext
wait 1.5
tap #btnApply
wait 0.5
expect #btnShare
screenshot 32-design
)" + testing_support::roads::shareThenSave(),
        "pick");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 600, 400 }));
    waitForSaved(1);
    run("screenshot 33-saved", "saved");
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    EXPECT_NEAR(double(saved->pixelWidth()) / saved->pixelHeight(), 1.5, 0.01);
}

TEST_P(PhotoChooserUiScriptTest, VideoFromTheChooserIsTrimmedThenOpensTheVideoEditor)
{
    auto clip = addClip("clip.mp4", 30);
    run(testing_support::roads::editPhotoTool() + "tap #viewVideos\nwait 1.0\n", "chooser");
    run(testing_support::roads::addPicked(pickerCell(clip)) + R"(
wait 0.5
expect #btnDone
expect #trimmerView
screenshot 41-trim
tap #btnPlay
wait 0.5
screenshot 42-trim-playing
)",
        "pick");
    auto* trim = shownScreen<LMVideoTrimVC>();
    ASSERT_TRUE(trim);
    trim->trimmerView->setRange(0.5, 2.0);
    auto canvas = canvasAfter(R"(
tap #btnDone
wait 2
expect #btnShare
screenshot 43-video-editor
)",
        "trim");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    ASSERT_TRUE(canvas->inputs().editVideoURL);
    auto trimmed = *canvas->inputs().editVideoURL;
    EXPECT_EQ(trimmed.parent_path(), base::Paths::documents());
    auto asset = av::Asset::open(trimmed);
    ASSERT_TRUE(asset.hasValue());
    EXPECT_NEAR(asset.value()->duration().seconds(), 1.5, 0.15);
}

INSTANTIATE_TEST_SUITE_P(Phone, PhotoChooserUiScriptTest, ::testing::Values("iphone"));

} // namespace
