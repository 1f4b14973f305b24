// The ways from the start page into the editor, driven by UI scripts over every screen the app registers, on a
// phone and a pad: a blank canvas, a photo from the library, a video; each shared and saved to the photo
// library. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set (to look at them), else into the test home.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>

#include <gtest/gtest.h>

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/screens/EditorScreens.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/av/Asset.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "shell/AppData.h"
#include "shell/screens/SavePopups.h"
#include "shell/screens/ShellScenes.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"
#include "text/TextModule.h"

namespace {

using shell_ui_script_test::pixelOf;
using testing_support::viewById;

class AppWaysInUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // A photo of the library picked from the start page's photo tool: the design's background, selected in
    // its photo panel.
    Ref<LMEditorView> photoDesignFromTheLibrary()
    {
        auto photo = addPhoto("photo.png", 900, 600);
        run(testing_support::roads::editPhotoTool() + "screenshot 11-library-picker\n", "picker");
        // The picked photo is the design's background, selected in its photo panel.
        auto canvas = canvasAfter(testing_support::roads::addPicked(pickerCell(photo)) + R"(
expect #toolPickerView
tap #btnApply
wait 0.3
expect #btnShare
screenshot 12-photo-design
)",
            "pick");
        EXPECT_TRUE(canvas);
        if (!canvas)
            return nullptr;
        EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
        EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 900, 600 }));
        EXPECT_TRUE(canvas->inputs().image);
        return canvas;
    }
};

TEST_P(AppWaysInUiScriptTest, BlankCanvasColouredResizedSharedAndSavedAsPng)
{
    auto canvas = canvasAfter(R"(
wait 1.5
expect "Create"
screenshot 01-home
tap #homeTool.home_tool_blank_canvas
wait 1.0
tap #designCell_Square
wait 1.0
expect #transparentSwitch
screenshot 02-blank-canvas
)" + testing_support::roads::canvasSizeListCustom(1200, 800)
            + R"(
screenshot 03-size-dialog
tap #btnOk
wait 1.5
expect-not #txfWidth
tap #btnDone
wait 1.0
expect #btnChangeSize
screenshot 04-resized
tap #btnBgColor
wait 0.5
expect #colorsCollectionView
)",
        "blank");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1200, 800 }));
    auto shown = canvas->viewMainImageContainer()->bounds().size;
    EXPECT_NEAR(shown.width / shown.height, 1.5, 0.01) << "the canvas takes the new shape";
    run("tap " + colourSwatch() + R"(
wait 0.4
tap #btnApply
wait 0.4
tap #btnOK
wait 0.5
screenshot 05-coloured
)" + testing_support::roads::shareThenSave("#btnSaveImage", "06-save-screen"),
        "share");
    auto colour = canvas->imgView()->backgroundColor();
    ASSERT_TRUE(colour);
    EXPECT_NE(*colour, gfx::Color::white());
    waitForSaved(1);
    // The feedback pop-up comes once the banner went.
    EXPECT_FALSE(shownScreen<shell::screens::LMFeedbackVC>());
    run("screenshot 07-saved\nwait 3\nscreenshot 08-feedback-popup", "saved");
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    auto size = saved->pixelSize();
    EXPECT_NEAR(double(size.width) / size.height, 1.5, 0.01);
    // The middle of the picture has the picked colour.
    auto middle = pixelOf(*saved, size.width / 2, size.height / 2);
    EXPECT_NEAR(middle.r, colour->red * 255, 6);
    EXPECT_NEAR(middle.g, colour->green * 255, 6);
    EXPECT_NEAR(middle.b, colour->blue * 255, 6);
    // The first save to the device brings the feedback pop-up, once.
    auto* save = saveScreen();
    ASSERT_TRUE(save);
    EXPECT_EQ(viewById<ui::Label>(*save, "lblAlert").text(), "😎 Saved to device!");
    EXPECT_TRUE(shownScreen<shell::screens::LMFeedbackVC>());
    EXPECT_EQ(shell::screens::SavePopups::next(), std::optional<std::string>("LMShareAppPopupVC"));
}

// The colour the colour button shows, picked again while the background is see-through, colours it: only the
// colour panel's Cancel keeps it see-through. Before, that pick was taken for a Cancel, the switch stayed on and
// the saved PNG was empty.
TEST_P(AppWaysInUiScriptTest, TheButtonsOwnColourPickedWhileSeeThroughColoursTheBackground)
{
    auto canvas = canvasAfter(R"(
wait 1.5
tap #homeTool.home_tool_blank_canvas
wait 1.0
tap #designCell_Square
wait 1.0
expect #transparentSwitch
tap #btnBgColor
wait 0.5
expect #colorsCollectionView
)",
        "blank");
    ASSERT_TRUE(canvas);
    auto swatch = colourSwatch();
    run("tap " + swatch + R"(
wait 0.4
tap #btnApply
wait 0.4
tap #transparentSwitch
wait 0.4
)",
        "see-through");
    ASSERT_TRUE(canvas->enableTransparentBackground());
    auto* button = dynamic_cast<controls::LMColorButton*>(host->findView("#btnBgColor"));
    ASSERT_TRUE(button && button->color());
    auto picked = *button->color();
    ASSERT_NE(picked, gfx::Color::white());
    run("tap #btnBgColor\nwait 0.5\ntap " + swatch + R"(
wait 0.4
tap #btnApply
wait 0.4
screenshot 09-own-colour-picked-again
)",
        "picked-again");
    auto* transparent = dynamic_cast<ui::Switch*>(host->findView("#transparentSwitch"));
    ASSERT_TRUE(transparent);
    EXPECT_FALSE(transparent->isOn());
    EXPECT_FALSE(canvas->enableTransparentBackground());
    run("tap #btnOK\nwait 0.5\n" + testing_support::roads::shareThenSave(), "share");
    waitForSaved(1);
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    auto middle = pixelOf(*saved, saved->pixelWidth() / 2, saved->pixelHeight() / 2);
    EXPECT_EQ(middle.a, 255);
    EXPECT_NEAR(middle.r, picked.red * 255, 6);
    EXPECT_NEAR(middle.g, picked.green * 255, 6);
    EXPECT_NEAR(middle.b, picked.blue * 255, 6);
}

// The icon edition's start page: its three-button header in place of the strip; Blank Canvas opens the bundle's
// blank app-icon project in the editor and Start Photo the library.
TEST_P(AppWaysInUiScriptTest, IconEditionHomeHeaderOpensTheBlankAppIconProject)
{
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_Glyphor;
    window->setRootViewController(ui::Storyboard::named("Main")->instantiateInitialViewController());
    host->settle();
    auto canvas = canvasAfter(R"(
wait 1.5
expect #homeAppIconTools
expect-not #homeToolList
expect "Magic A.I."
expect "Start Photo"
screenshot 15-icon-edition-home
tap #btnBlankCanvas
wait 1.5
expect #transparentSwitch
screenshot 16-icon-edition-blank-canvas
)",
        "icon");
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->inputs().isAppIconEditMode);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
    auto shown = canvas->viewMainImageContainer()->bounds().size;
    EXPECT_NEAR(shown.width / shown.height, 1.0, 0.01) << "an app icon is square";
}

TEST_P(AppWaysInUiScriptTest, PhotoFromTheLibraryMovedTurnedUndoneAndRedone)
{
    auto canvas = photoDesignFromTheLibrary();
    ASSERT_TRUE(canvas);
    auto container = canvas->viewMainImageContainer();
    auto middle = at(host->centerOf(*container));
    const auto& designView = canvas->designBackground().designImgView();
    auto frameOf = [&] { return std::pair { designView->center(), designView->transform() }; };
    ASSERT_TRUE(designView);
    auto before = frameOf();
    run("tap " + middle + "\nwait 0.5\npinch " + middle + " 1.5\nwait 0.3\ndrag " + middle + R"( by 40 25
wait 0.3
rotate )" + middle
            + R"( 35
wait 0.5
screenshot 13-moved-and-turned
)",
        "turn");
    auto turned = frameOf();
    EXPECT_NE(before.first, turned.first) << "the background moved";
    EXPECT_NE(before.second, turned.second) << "the background turned";

    // The turned picture stays inside the canvas: just outside its edges is the screen, not the picture.
    auto frame = host->screenshot(shots / "13-moved-and-turned-check.png");
    ASSERT_TRUE(frame.hasValue());
    auto shot = gfx::decodeImageFile(shots / "13-moved-and-turned-check.png");
    ASSERT_TRUE(shot.hasValue());
    auto box = container->convertRectToView(container->bounds(), nullptr);
    double scale = double(shot.value()->pixelSize().width) / ui::Screen::main().bounds().width();
    auto sample = [&](double x, double y) { return pixelOf(*shot.value(), int(x * scale), int(y * scale)); };
    auto screenColour = sample(2, box.minY() - 6);
    for (auto point : { gfx::Point { box.midX(), box.minY() - 3 }, gfx::Point { box.midX(), box.maxY() + 3 },
             gfx::Point { box.minX() + 20, box.minY() - 3 }, gfx::Point { box.maxX() - 20, box.maxY() + 3 } }) {
        auto outside = sample(point.x, point.y);
        EXPECT_NEAR(outside.r, screenColour.r, 12) << point.x << "," << point.y;
        EXPECT_NEAR(outside.b, screenColour.b, 12) << point.x << "," << point.y;
    }
    // The frame is a neutral grey in either appearance, the picture red.
    EXPECT_LT(std::abs(int(screenColour.r) - int(screenColour.b)), 40) << "not the red picture";

    run(R"(
tap #btnUndo
wait 0.5
screenshot 14-undone
)",
        "undo");
    auto undone = frameOf();
    EXPECT_NE(undone.second, turned.second) << "undo took the turn back";
    run(R"(
tap #btnRedo
wait 0.5
screenshot 15-redone
)",
        "redo");
    auto redone = frameOf();
    EXPECT_EQ(redone.first, turned.first);
    for (auto [got, want] :
        { std::pair { redone.second.a, turned.second.a }, std::pair { redone.second.b, turned.second.b },
            std::pair { redone.second.c, turned.second.c }, std::pair { redone.second.d, turned.second.d } })
        EXPECT_NEAR(got, want, 1e-9) << "redo turned it again";
    EXPECT_TRUE(canvas->document().hasEdits());
}

TEST_P(AppWaysInUiScriptTest, PhotoFromTheLibrarySavedAsPngThenBackToTheEditor)
{
    auto canvas = photoDesignFromTheLibrary();
    ASSERT_TRUE(canvas);
    // The background's photo panel, opened again by a tap, closes before the header's share.
    run("tap " + at(host->centerOf(*canvas->viewMainImageContainer())) + R"(
wait 0.5
expect #toolPickerView
tap #btnApply
wait 0.3
)" + testing_support::roads::shareThenSave(),
        "share");
    waitForSaved(1);
    run("screenshot 16-saved", "saved");
    ASSERT_FALSE(onlySaved(".png").empty());

    // Back to the editor, and back from it: the project is stored and listed.
    run(R"(
wait 3
tap #btnClose
wait 0.5
tap #btnBack
wait 0.8
expect-not #btnSaveImage
)",
        "close-save");
    ASSERT_TRUE(editor());
}

TEST_P(AppWaysInUiScriptTest, PhotoFromTheLibraryStoredOnBackAndListed)
{
    auto canvas = photoDesignFromTheLibrary();
    ASSERT_TRUE(canvas);
    canvas->document().setHasEdits(true);
    run(R"(
tap #btnBack
wait 1.5
screenshot 17-back
)",
        "back");
    ASSERT_TRUE(loop.runUntil([&] { return !editor(); }, 60)) << "the editor closed";
    run(R"(
wait 0.5
expect "Auto-saved"
screenshot 18-home-after-back
tap "Got it"
wait 0.5
expect "Create"
tap #viewTabProjects
wait 0.5
screenshot 19-projects
)",
        "projects");
    auto recent = LMRecentManager::shared().getRecentProjects(std::nullopt);
    run("tap #viewTabHome\nwait 0.5\nexpect \"Recent Projects\"\n", "home");
    // The home's rows title themselves alike, the recent projects' among them.
    auto* recentTitle = dynamic_cast<ui::Label*>(host->findView("Recent Projects"));
    auto* sizesTitle = dynamic_cast<ui::Label*>(host->findView("Canvas Sizes"));
    ASSERT_TRUE(recentTitle && sizesTitle);
    EXPECT_EQ(recentTitle->font().isBold(), sizesTitle->font().isBold());
    EXPECT_EQ(recentTitle->font().pointSize(), sizesTitle->font().pointSize());
    ASSERT_FALSE(recent.empty());
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed);
    EXPECT_NE(std::find(listed->begin(), listed->end(), recent.front()->projectId), listed->end());
}

TEST_P(AppWaysInUiScriptTest, VideoFromTheLibrarySavedAsGifAndMp4)
{
    auto clip = addClip("clip.mp4", 20);
    run(testing_support::roads::editPhotoTool(), "picker");
    auto canvas = canvasAfter(testing_support::roads::addPicked(pickerCell(clip)) + R"(
wait 0.5
expect #btnShare
screenshot 21-video-editor
tap #btnShare
wait 3
expect #btnSaveGIF
expect #btnSaveVideo
screenshot 22-video-save-screen
tap #btnSaveGIF
)",
        "video");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    waitForSaved(1);
    // The first save brought the feedback pop-up over the save screen, once the banner went.
    run(R"(
screenshot 23-gif-saved
wait 3
tap #btnClose
wait 0.5
tap #btnSaveVideo
)",
        "mp4");
    waitForSaved(2);
    run("screenshot 24-video-saved", "saved");
    auto gifs = savedFiles({ ".gif" });
    auto movies = savedFiles({ ".mp4" });
    ASSERT_EQ(gifs.size(), 1u);
    ASSERT_EQ(movies.size(), 1u);
    auto bytes = base::readFile(gifs[0]);
    ASSERT_TRUE(bytes.hasValue());
    auto reader = gfx::GifReader::create(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.value().data()), bytes.value().size()));
    ASSERT_TRUE(reader.hasValue());
    EXPECT_GT(reader.value()->frameCount(), 1u);
    auto asset = av::Asset::open(movies[0]);
    ASSERT_TRUE(asset.hasValue());
    EXPECT_GT(asset.value()->duration().seconds(), 1.0);
    if (std::getenv("VANTOR_SCREENSHOTS")) {
        for (auto& file : { gifs[0], movies[0] })
            std::filesystem::copy_file(
                file, shots / ("saved" + file.extension().string()), std::filesystem::copy_options::overwrite_existing);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, AppWaysInUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
