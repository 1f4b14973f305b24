/*
 * Runs whole editing sessions as UI scripts, once for each device, and checks the canvas and the
 * saved files in C++ between them. The scripts tap and look for views by identifier, while points
 * that depend on the layout are worked out in the test and joined to the script text. Saving to
 * the photo library goes on after the tap, so a test waits for the file count before it looks at
 * the files or taps for another save.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/LMEditCanvasVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"

// The editing screen and the save screen driven by UI scripts, as a person would, on a phone and a pad.
// Screenshots go to $VANTOR_EDITOR_SCREENSHOTS/<device> when set (to look at them), else into the test home.

namespace editor_screens_test {
namespace {

    // The parameter does two jobs: it picks the screen configuration and names the screenshot
    // folder.
    class EditScreenUiScriptTest : public EditScreenScriptTest, public ::testing::WithParamInterface<const char*> {
    protected:
        EditScreenUiScriptTest()
        {
            // Made a string so that the text is compared and not the pointer. Any value but "ipad"
            // means the phone.
            bool pad = std::string(GetParam()) == "ipad";
            // The base constructor has already shown a phone; this replaces its window and host,
            // so the runner may only be started afterwards.
            useScreen(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
            startScripts(GetParam());
        }

        // Waits (real time) for the photo library's queue.
        void waitForPhotos(size_t count)
        {
            // At least the count, so that an extra file can't hold the wait until its limit; tests
            // compare the exact number themselves.
            ASSERT_TRUE(m_loop.runUntil([&] { return photoFiles().size() >= count; }, 60));
            settle(0.3);
        }
    };

    TEST_P(EditScreenUiScriptTest, BlankCanvasBackgroundColourShareAndSavePng)
    {
        auto screen = openBlankCanvas(1080, 1350);
        auto canvas = screen->editorView();
        // A blank design opens on the canvas panel; its back button shows the tool grid.
        run(R"(
expect #transparentSwitch
screenshot 00-blank-canvas-panel
tap #btnEditBack
wait 0.5
expect-not #transparentSwitch
expect #toolCollectionView
expect "Background"
expect "Text"
screenshot 01-blank-canvas
tap #tool_Background
wait 0.5
expect #transparentSwitch
screenshot 02-canvas-panel
tap #transparentSwitch
wait 0.4
screenshot 03-transparent
tap #btnBgColor
wait 0.5
expect #colorsCollectionView
)",
            "canvas-panel");
        // The script turned the switch on; this is the state that picking a colour has to undo.
        EXPECT_TRUE(canvas->enableTransparentBackground());
        auto* grid = host->findView("#colorsCollectionView");
        ASSERT_TRUE(grid);
        // Taps use window coordinates, which converting to a null view gives.
        auto origin = grid->convertPointToView({ 0, 0 }, nullptr);
        // A point a little inside the colour grid: an origin of (16, 500) gives "tap 156 520".
        run("tap " + at({ origin.x + 140, origin.y + 20 }) + R"(
wait 0.4
screenshot 04-colour-picked
tap #btnApply
wait 0.4
tap #btnOK
wait 0.5
screenshot 05-coloured-canvas
tap #btnShare
wait 1.5
expect #btnSaveImage
screenshot 06-save-screen
tap #btnSaveImage
)",
            "share");
        EXPECT_FALSE(canvas->enableTransparentBackground());
        auto colour = canvas->imgView()->backgroundColor();
        ASSERT_TRUE(colour);
        // Which colour lies at that point depends on the layout, so the test asks only for one
        // that is not white.
        EXPECT_NE(*colour, gfx::Color::white());
        waitForPhotos(1);
        run("screenshot 07-saved", "saved");
        auto* save = dynamic_cast<LMSaveVC*>(presented());
        ASSERT_TRUE(save);
        EXPECT_EQ(viewById<ui::Label>(*save, "lblAlert").text(), "😎 Saved to device!");
        auto files = photoFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].extension(), ".png");
        auto saved = gfx::decodeImageFile(files[0]);
        ASSERT_TRUE(saved.hasValue());
        // The canvas at the container's size and the screen's scale, with the picked colour in the middle.
        auto container = canvas->viewMainImageContainer()->bounds().size;
        double scale = ui::Screen::main().scale();
        // Points become pixels by the scale, rounded to the nearest: a width of 360.2 at scale 3
        // is 1080.6, so 1081 pixels.
        EXPECT_EQ(saved.value()->pixelSize().width, int(std::lround(container.width * scale)));
        EXPECT_FALSE(std::filesystem::is_empty(projectsFolder())) << "share saved the project first";
    }

    TEST_P(EditScreenUiScriptTest, VideoResultSavedAsGifAndMp4)
    {
        auto clip = m_home.path() / "clip.mp4";
        av::testing::ClipSpec spec;
        spec.size = { 160, 120 };
        // Twenty frames at ten a second make a clip of two seconds.
        spec.frameCount = 20;
        spec.framesPerSecond = 10;
        ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
        auto screen = openPhoto(makeImage(600, 400));
        // The clip is handed over as a finished export, so the save screen is tested without
        // exporting a video from the canvas.
        screen->didFinishExport({ LMEditorResultType::video, nullptr, std::nullopt, clip });
        settle();
        run(R"(
expect #btnSaveGIF
expect #btnSaveVideo
screenshot 11-video-result
tap #btnSaveGIF
)",
            "video");
        // The GIF has to be there before the video is saved, so that a count of two afterwards
        // means one of each.
        waitForPhotos(1);
        run(R"(
tap #btnSaveVideo
)",
            "video-mp4");
        waitForPhotos(2);
        run(R"(
screenshot 12-video-saved
)",
            "video-saved");
        std::vector<std::string> extensions;
        for (auto& file : photoFiles())
            extensions.push_back(file.extension().string());
        // The files come sorted by whole name, which need not put the extensions in order.
        std::sort(extensions.begin(), extensions.end());
        EXPECT_EQ(extensions, (std::vector<std::string> { ".gif", ".mp4" }));
        if (const char* folder = std::getenv("VANTOR_EDITOR_SCREENSHOTS")) {
            // Done only when the folder was asked for. The copies are named by extension,
            // saved.gif and saved.mp4, and a later run overwrites them.
            for (auto& file : photoFiles())
                std::filesystem::copy_file(file,
                    std::filesystem::path(folder) / GetParam() / ("saved" + file.extension().string()),
                    std::filesystem::copy_options::overwrite_existing);
        }
    }

    TEST_P(EditScreenUiScriptTest, LockedObjectDeletedFromTheHeaderAndUndone)
    {
        auto screen = openPhoto(makeImage(1200, 900, { 0.85, 0.45, 0.2, 1 }));
        auto canvas = screen->editorView();
        auto object
            = canvas->objects().addGraphicImage(makeImage(200, 200, { 0.2, 0.6, 0.9, 1 }), false, false, std::nullopt);
        canvas->deselectAll();
        // Locked and not selected, so it is the tap in the script that has to bring up the panel
        // for locked objects.
        object->setLocked(true);
        // The object has to be laid out before centerOf works out where to tap.
        settle();
        run("screenshot 21-photo-with-locked-object\ntap " + at(host->centerOf(*object)) + R"(
wait 0.5
expect #btnUnlock
expect #btnEditDelete
screenshot 22-locked-object-panel
tap #btnEditDelete
wait 0.5
expect-not #btnUnlock
screenshot 23-deleted
tap #btnUndo
wait 0.5
screenshot 24-undone
tap #btnSettings
wait 0.3
expect #switchRotationHints
expect "Appearance"
screenshot 25-settings
tap #btnSettings
wait 0.3
expect-not #switchRotationHints
)",
            "locked");
        // Undo puts the very same view back on the canvas, not a copy of it.
        EXPECT_EQ(object->superview(), canvas->imgView().get());
        EXPECT_TRUE(canvas->document().hasEdits());
    }

    // Each test above runs twice, and these names are also the screenshot folders.
    INSTANTIATE_TEST_SUITE_P(Devices, EditScreenUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
} // namespace editor_screens_test
