// A GIF of the photo library added to a design through the editor's photo chooser: the chooser makes it a
// clip for its trim screen, Done brings it back as a GIF object on the canvas, and Share saves it as a GIF.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMGIFObjectView.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/kit/AnimatedImage.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/GifMediaTestSupport.h"

namespace {

// The fixture writes a GIF into the photos folder, and the test drives the app with scripts of
// taps and waits, looking at the live canvas between them. The file is written before the chooser
// opens, and its path later names the cell to tap. Each script carries on from the screen the one
// before it left, so their order matters.
class LibraryGifUiScriptTest : public shell_ui_script_test::ChooserAppUiScriptTest {
protected:
    std::filesystem::path addGif(const std::string& name, size_t frames)
    {
        // Each frame gets the same delay, so 12 frames of 0.1 last 1.2 in all.
        auto bytes = gif_media_test::gifWithDelays({ 80, 60 }, std::vector<double>(frames, 0.1));
        auto file = base::Paths::photos() / name;
        // The stream is a temporary, closed as this statement ends, so the bytes are flushed
        // before the path is returned.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        inputs.insert(file);
        return file;
    }
};

TEST_P(LibraryGifUiScriptTest, GifFromTheLibraryIsTrimmedOntoTheCanvasAndSavedAsAGif)
{
    auto gif = addGif("dance.gif", 12);
    run(blankSquareCanvas() + R"(
tap #tool_Images
wait 0.6
expect #viewPhotos
tap #viewPhotos
wait 0.6
)",
        "chooser");
    run("tap " + pickerCell(gif) + R"(
tap "Add"
wait 0.6
settle
wait 0.8
expect #trimmerView
screenshot 71-gif-trim
tap #btnDone
wait 0.6
settle
wait 0.8
screenshot 72-gif-on-canvas
)",
        "pick");
    EXPECT_FALSE(shownScreen<LMVideoTrimVC>()) << "Done closes the trim screen";
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    std::shared_ptr<LMGIFObjectView> added;
    // The loop runs to the end, so the last GIF object in the array is the one kept.
    for (auto& object : canvas->objects().arrayObjects()) {
        if (auto found = std::dynamic_pointer_cast<LMGIFObjectView>(object))
            added = found;
    }
    ASSERT_TRUE(added) << "the trimmed GIF is a GIF object on the canvas";
    ASSERT_TRUE(added->gifImage);
    EXPECT_EQ(added->gifImage->frameCount(), 12u);
    // The tolerance is half a frame's delay: losing one frame's time would give 1.1 and fail.
    EXPECT_NEAR(added->gifImage->duration(), 1.2, 0.05);

    run(R"(
tap #btnApply
wait 0.5
)" + testing_support::roads::shareThenSave("#btnSaveGIF")
            + "wait 1.6\n",
        "share");
    waitForSaved(1);
    run("screenshot 73-gif-saved", "saved");
    // A still would count 1 and fail; the exact number of saved frames is left open.
    EXPECT_GT(onlySavedGifFrames(), 1u) << "the saved GIF moves";
}

INSTANTIATE_TEST_SUITE_P(Phone, LibraryGifUiScriptTest, ::testing::Values("iphone"));

} // namespace
