// The photo chooser from the start page, driven by UI scripts: a still picked from the library opens a
// design that is shared to a PNG; a video picked from the library is trimmed and opens the video editor.
#include <gtest/gtest.h>

#include "catalogues/screens/LMCollageCategoryCell.h"
#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/screens/LMImageWizardVC.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/av/Asset.h"
#include "platform/base/Paths.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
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

// A collage cell's add-photo opens the chooser for as many photos as there are empty cells: picked together, they
// fill the tapped cell and then the empty ones, without the image wizard in between.
TEST_P(PhotoChooserUiScriptTest, ACollageCellTakesSeveralPhotosAtOnce)
{
    std::vector<std::filesystem::path> photos;
    for (auto* name : { "one.png", "two.png", "three.png" })
        photos.push_back(addPhoto(name, 300, 200));
    run("wait 1.5\nopen Collage LMCollageCategoryVC\nwait 0.8\nexpect #tblCollageCategories\n", "categories");
    auto* table = dynamic_cast<ui::TableView*>(host->findView("#tblCollageCategories"));
    ASSERT_TRUE(table);
    table->layoutIfNeeded();
    auto* row = dynamic_cast<LMCollageCategoryCell*>(table->cellForRow({ 0, 0 }));
    ASSERT_TRUE(row);
    auto* layout = row->itemCollectionView->cellForItem({ 0, 2 });
    ASSERT_TRUE(layout);
    run("tap " + at(host->centerOf(*layout)) + "\nwait 1.5\nexpect #spacingSlider", "layout");
    auto* main = editor();
    ASSERT_TRUE(main);
    auto* collage = LMEditorViewCollage::collageViewOf(*main->editorView());
    ASSERT_TRUE(collage);
    ASSERT_EQ(collage->arrayMaskViews.size(), 4u);
    auto cell = at(host->centerOf(*collage->arrayMaskViews[1]));
    run("tap " + cell + "\nwait 0.3\ntap " + cell + "\nwait 0.6\ntap #viewPhotos\nwait 1.0", "chooser");
    auto* picker = shownScreen<photos::PhotoPicker>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->configuration().selectionLimit, 4) << "one photo for each empty cell";
    std::string taps;
    for (auto& photo : photos)
        taps += "tap " + pickerCell(photo) + "\n";
    run(taps + "tap \"Add\"\nwait 1.5\nsettle\nscreenshot 44-collage-several", "pick");
    EXPECT_FALSE(shownScreen<LMImageWizardVC>()) << "a collage's photos skip the wizard";
    std::vector<bool> filled;
    for (auto& mask : collage->arrayMaskViews)
        filled.push_back(mask->image != nullptr);
    EXPECT_EQ(filled, (std::vector<bool> { true, true, true, false }));
}

INSTANTIATE_TEST_SUITE_P(Phone, PhotoChooserUiScriptTest, ::testing::Values("iphone"));

} // namespace
