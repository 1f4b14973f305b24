// The photo chooser from the start page, driven by UI scripts: a still picked from the library opens a
// design that is shared to a PNG; a video picked from the library is trimmed and opens the video editor.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <tuple>

#include "catalogues/screens/LMCollageCategoryCell.h"
#include "editor/LMEditorView.h"
#include "editor/LMVideoBackground.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/screens/LMImageWizardVC.h"
#include "media/screens/LMImagePickerController.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/av/Asset.h"
#include "platform/av/Player.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/Idle.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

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
    testing_support::viewById<kit::VideoTrimmerView>(trim->view(), "trimmerView").setRange(0.5, 2.0);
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

// The trim screen's clip and the picker's copy serve only until the project holds its own copy of the video:
// once it is saved and the app closed, the documents folder keeps neither, and the project opens and plays.
TEST_P(PhotoChooserUiScriptTest, ASavedVideoCanvasLeavesNoTemporaryVideosBehind)
{
    auto clip = addClip("clip.mp4", 30);
    auto temporaries = [] {
        std::vector<std::string> found;
        std::error_code error;
        for (auto& entry : std::filesystem::directory_iterator(base::Paths::documents(), error)) {
            auto name = entry.path().filename().string();
            if (name == "app_temp_video.mp4" || name.starts_with("export_video_"))
                found.push_back(name);
        }
        return found;
    };
    run(testing_support::roads::editPhotoTool() + "tap #viewVideos\nwait 1.0\n", "chooser");
    run(testing_support::roads::addPicked(pickerCell(clip)) + "wait 0.5\nexpect #trimmerView\n", "pick");
    ASSERT_TRUE(shownScreen<LMVideoTrimVC>());
    auto canvas = canvasAfter("tap #btnDone\nwait 2\nexpect #btnShare\n", "trim");
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(temporaries().empty()) << "the editor starts on the trimmed temporary";
    canvas = nullptr;
    // Save Video stores the project first; the video it saves is read after that store.
    run(testing_support::roads::shareThenSave("#btnSaveVideo"), "share");
    waitForSaved(1);
    run("wait 3\ntap #btnClose\nwait 1.0\nsettle\ntap #btnBack\nsettle\nwait 1.0\ntap #btnBack\nsettle\nwait "
        "1.0\nscreenshot 44-back\n",
        "home");
    ASSERT_FALSE(editor());
    closeApp();
    openApp("reopened");
    EXPECT_EQ(temporaries(), std::vector<std::string> {});

    run("wait 1.0\ntap #viewTabProjects\nwait 0.8\n", "projects");
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
    auto* stored = grid ? grid->cellForItem({ 0, 0 }) : nullptr;
    ASSERT_TRUE(stored);
    auto reopened
        = canvasAfter("tap " + at(host->centerOf(*stored)) + "\nwait 1.5\nscreenshot 45-video-reopened", "reopen");
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->inputs().editVideoURL);
    EXPECT_EQ(reopened->inputs().editVideoURL->filename(), "base_video.mp4");
    auto asset = av::Asset::open(*reopened->inputs().editVideoURL);
    ASSERT_TRUE(asset.hasValue());
    EXPECT_NEAR(asset.value()->duration().seconds(), 3.0, 0.15);
    auto& player = reopened->videoBackground().videoPlayerForTesting();
    ASSERT_TRUE(player);
    auto before = player->currentTime().seconds();
    pause(0.5);
    EXPECT_GT(player->currentTime().seconds(), before) << "the reopened project plays its video";
    run(testing_support::roads::shareThenSave("#btnSaveVideo"), "share-again");
    waitForSaved(2);
}

// A clip's trim and its sound are kept by its project: opened again from the projects tab, the canvas holds the
// trimmed clip with its sound, and the MP4 saved from it lasts as long as the trim and has a sound track.
TEST_P(PhotoChooserUiScriptTest, ATrimmedClipKeepsItsTrimAndSoundThroughReopen)
{
    auto clip = base::Paths::photos() / "tone.mp4";
    av::testing::ClipSpec spec;
    spec.size = { 320, 240 };
    spec.frameCount = 30;
    spec.framesPerSecond = 10;
    spec.audioSeconds = 3;
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    inputs.insert(clip);
    run(testing_support::roads::editPhotoTool() + "tap #viewVideos\nwait 1.0\n", "chooser");
    run(testing_support::roads::addPicked(pickerCell(clip)) + "wait 0.5\nexpect #trimmerView\n", "pick");
    auto* trim = shownScreen<LMVideoTrimVC>();
    ASSERT_TRUE(trim);
    testing_support::viewById<kit::VideoTrimmerView>(trim->view(), "trimmerView").setRange(0.5, 2.0);
    ASSERT_TRUE(canvasAfter("tap #btnDone\nwait 2\nexpect #btnShare\nscreenshot 46-trimmed", "trim"));
    // A heading makes it a project; Back stores it.
    run(R"(
tap #tool_Text
wait 0.4
tap #btnAddHeading
wait 0.4
type "Tone"
tap #btnOk
wait 0.5
tap #btnEditBack
wait 0.5
screenshot 47-titled
tap #btnBack
settle
wait 1.0
tap "Got it"
wait 0.5
tap #viewTabProjects
wait 0.8
)",
        "save");
    ASSERT_FALSE(editor());
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
    auto* stored = grid ? grid->cellForItem({ 0, 0 }) : nullptr;
    ASSERT_TRUE(stored);
    auto reopened
        = canvasAfter("tap " + at(host->centerOf(*stored)) + "\nwait 1.5\nscreenshot 48-trimmed-reopened", "reopen");
    ASSERT_TRUE(reopened && reopened->inputs().editVideoURL);
    auto asset = av::Asset::open(*reopened->inputs().editVideoURL);
    ASSERT_TRUE(asset.hasValue());
    EXPECT_NEAR(asset.value()->duration().seconds(), 1.5, 0.15) << "the project's clip is the trimmed one";
    EXPECT_TRUE(asset.value()->firstTrack(av::MediaType::Audio)) << "with its sound";
    reopened = nullptr;
    run(testing_support::roads::shareThenSave("#btnSaveVideo"), "share");
    waitForSaved(1);
    auto saved = av::Asset::open(onlySaved(".mp4"));
    ASSERT_TRUE(saved.hasValue());
    EXPECT_NEAR(saved.value()->duration().seconds(), 1.5, 0.15) << "the saved video lasts as long as the trim";
    EXPECT_TRUE(saved.value()->firstTrack(av::MediaType::Audio)) << "the saved video has the clip's sound";
}

class CollageChooserUiScriptTest : public shell_ui_script_test::ChooserAppUiScriptTest {
protected:
    // A new collage of the catalogue's four-cell layout, all its cells empty; null (and a failure) without one.
    CollageView* openFourCellCollage()
    {
        run("wait 1.5\nopen Collage LMCollageCategoryVC\nwait 0.8\nexpect #tblCollageCategories\n", "categories");
        auto* table = dynamic_cast<ui::TableView*>(host->findView("#tblCollageCategories"));
        EXPECT_TRUE(table);
        if (!table)
            return nullptr;
        table->layoutIfNeeded();
        auto* row = dynamic_cast<LMCollageCategoryCell*>(table->cellForRow({ 0, 0 }));
        auto* layout = row ? viewById<ui::CollectionView>(*row, "itemCollectionView").cellForItem({ 0, 2 }) : nullptr;
        EXPECT_TRUE(layout);
        if (!layout)
            return nullptr;
        run("tap " + at(host->centerOf(*layout)) + "\nwait 1.5\nexpect #spacingSlider", "layout");
        auto* main = editor();
        auto* collage = main ? LMEditorViewCollage::collageViewOf(*main->editorView()) : nullptr;
        EXPECT_TRUE(collage && collage->arrayMaskViews().size() == 4u) << "a four-cell collage";
        return collage && collage->arrayMaskViews().size() == 4u ? collage : nullptr;
    }

    // One tap on the empty cell's "Tap to add photo", then the chooser's Photos: the library picker.
    photos::PhotoPicker* tapToAddPhoto(CollageView& collage, size_t cell)
    {
        run("tap " + at(host->centerOf(*collage.arrayMaskViews()[cell])) + "\nwait 0.6\nscreenshot 43-collage-chooser",
            "add-photo");
        EXPECT_TRUE(shownScreen<LMPhotoPickerVC>()) << "one tap on an empty cell opens the photo chooser";
        if (!shownScreen<LMPhotoPickerVC>())
            return nullptr;
        run("tap #viewPhotos\nwait 1.0", "chooser");
        return shownScreen<photos::PhotoPicker>();
    }

    std::vector<bool> filledCells(CollageView& collage) const
    {
        std::vector<bool> filled;
        for (auto& mask : collage.arrayMaskViews())
            filled.push_back(mask->image() != nullptr);
        return filled;
    }

    // A GIF of the bundle put in the photo library under that name.
    std::filesystem::path addGif(const std::string& name)
    {
        auto file = base::Paths::photos() / name;
        std::filesystem::copy_file(
            base::Bundle::main().resourcePath() / "content/graphics/gifs/featured_gif_007.gif", file);
        inputs.insert(file);
        return file;
    }

    // The tests' own small GIF put in the photo library under that name.
    std::filesystem::path addFixtureGif(const std::string& name)
    {
        auto file = base::Paths::photos() / name;
        std::filesystem::copy_file(testing_support::fixturePath("editor/slot-animation.gif"), file);
        inputs.insert(file);
        return file;
    }

    // A photo of one colour all over, so the cell it lands in tells which it is.
    std::filesystem::path addSolidPhoto(const std::string& name, gfx::Color colour)
    {
        auto bitmap = gfx::BitmapContext::create({ 300, 200 }, 1).value();
        bitmap->context().setFillColor(colour);
        bitmap->context().fillRect({ 0, 0, 300, 200 });
        auto file = base::Paths::photos() / name;
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        EXPECT_TRUE(
            base::writeFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())).hasValue());
        inputs.insert(file);
        return file;
    }

    // What tells the pictures apart: their size and the colour at their centre.
    static std::tuple<int, int, uint8_t, uint8_t, uint8_t> looksOf(const gfx::Image& picture)
    {
        auto centre = picture.pixelAt(picture.pixelWidth() / 2, picture.pixelHeight() / 2);
        return { picture.pixelWidth(), picture.pixelHeight(), centre.r, centre.g, centre.b };
    }
};

// A collage cell's add-photo opens the chooser for as many photos as there are empty cells: picked together, they
// fill the tapped cell and then the empty ones, without the image wizard in between.
TEST_P(CollageChooserUiScriptTest, ACollageCellTakesSeveralPhotosAtOnce)
{
    std::vector<std::filesystem::path> photos;
    for (auto* name : { "one.png", "two.png", "three.png" })
        photos.push_back(addPhoto(name, 300, 200));
    auto* collage = openFourCellCollage();
    ASSERT_TRUE(collage);
    auto* picker = tapToAddPhoto(*collage, 1);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->configuration().selectionLimit, 4) << "one photo for each empty cell";
    std::string taps;
    for (auto& photo : photos)
        taps += "tap " + pickerCell(photo) + "\n";
    run(taps + "tap \"Add\"\nwait 1.5\nsettle\nscreenshot 44-collage-several", "pick");
    EXPECT_FALSE(shownScreen<LMImageWizardVC>()) << "a collage's photos skip the wizard";
    EXPECT_EQ(filledCells(*collage), (std::vector<bool> { true, true, true, false }));
}

// GIFs among the photos picked for a collage are placed as their first picture, as a cell holds a still: every
// picked photo fills a cell.
TEST_P(CollageChooserUiScriptTest, GifsPickedWithPhotosFillCellsWithTheirFirstPicture)
{
    std::vector<std::filesystem::path> picks
        = { addPhoto("one.png", 300, 200), addGif("two.gif"), addPhoto("three.png", 300, 200), addGif("four.gif") };
    auto* collage = openFourCellCollage();
    ASSERT_TRUE(collage);
    auto* picker = tapToAddPhoto(*collage, 0);
    ASSERT_TRUE(picker);
    std::string taps;
    for (auto& pick : picks)
        taps += "tap " + pickerCell(pick) + "\n";
    run(taps + "tap \"Add\"\nwait 1.5\nsettle\nwait 0.5\nscreenshot 45-collage-with-gifs", "pick");
    EXPECT_FALSE(shownScreen<LMVideoTrimVC>()) << "no GIF went to the trim screen";
    EXPECT_EQ(filledCells(*collage), (std::vector<bool> { true, true, true, true }));
    auto gif = gfx::decodeImageFile(picks[1]);
    ASSERT_TRUE(gif.hasValue());
    size_t gifCells = 0;
    for (auto& mask : collage->arrayMaskViews()) {
        if (mask->image() && mask->image()->pixelWidth() == gif.value()->pixelWidth()
            && mask->image()->pixelHeight() == gif.value()->pixelHeight())
            ++gifCells;
    }
    EXPECT_EQ(gifCells, 2u) << "each GIF's first picture fills a cell";
}

// Photos picked together load on workers that end in any order (here the shared picker's loads are held and
// run last first): the first pick still goes to the tapped cell and the others to the empty cells in the order
// picked, GIFs among them as their first picture.
TEST_P(CollageChooserUiScriptTest, PhotosPickedTogetherLandInTheOrderPicked)
{
    std::vector<std::filesystem::path> picks { addSolidPhoto("red.png", gfx::Color { 0.9, 0.1, 0.1, 1 }),
        addFixtureGif("first.gif"), addSolidPhoto("green.png", gfx::Color { 0.1, 0.8, 0.1, 1 }), addGif("second.gif") };
    std::vector<std::tuple<int, int, uint8_t, uint8_t, uint8_t>> looks;
    for (auto& pick : picks) {
        auto decoded = gfx::decodeImageFile(pick);
        ASSERT_TRUE(decoded.hasValue()) << pick;
        looks.push_back(looksOf(*decoded.value()));
    }
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            ASSERT_NE(looks[i], looks[j]) << picks[i] << " and " << picks[j] << " must look different";
    auto& picker = LMImagePickerController::shared();
    std::mutex lock;
    std::vector<std::function<void()>> loads;
    auto submitter = picker.installLoadSubmitterForTesting([&](std::function<void()> load) {
        std::lock_guard guard(lock);
        loads.push_back(std::move(load));
    });

    auto* collage = openFourCellCollage();
    ASSERT_TRUE(collage);
    ASSERT_TRUE(tapToAddPhoto(*collage, 2));
    std::string taps;
    for (auto& pick : picks)
        taps += "tap " + pickerCell(pick) + "\n";
    run(taps + "tap \"Add\"\nwait 1.0", "pick");
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            std::lock_guard guard(lock);
            return loads.size() == picks.size();
        },
        "every picked photo handed out to load"));
    for (auto load = loads.rbegin(); load != loads.rend(); ++load)
        (*load)();
    run("wait 1.0\nsettle\nscreenshot 46-collage-in-picked-order", "placed");
    // The tapped cell, then the empty cells from the first.
    const size_t cellOfPick[] = { 2, 0, 1, 3 };
    for (size_t i = 0; i < picks.size(); ++i) {
        auto& cell = collage->arrayMaskViews()[cellOfPick[i]];
        ASSERT_TRUE(cell->image()) << "cell " << cellOfPick[i];
        EXPECT_EQ(looksOf(*cell->image()), looks[i]) << picks[i].filename() << " in cell " << cellOfPick[i];
    }
    EXPECT_EQ(collage->selectedMaskView(), collage->arrayMaskViews()[2]) << "the tapped cell";
}

INSTANTIATE_TEST_SUITE_P(Phone, CollageChooserUiScriptTest, ::testing::Values("iphone"));

INSTANTIATE_TEST_SUITE_P(Phone, PhotoChooserUiScriptTest, ::testing::Values("iphone"));

} // namespace
