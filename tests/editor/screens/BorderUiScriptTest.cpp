/*
 * Picks a frame by scripted taps, shares the canvas and looks for the frame's own pixels in the
 * written PNG. Control passes back and forth: a script runs its taps, then the test inspects the
 * canvas or waits for the save screen before it starts the next script. The frame image and the
 * PNG may differ in size, so places are carried from one to the other as fractions of width and
 * height.
 */
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMEditorView.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/Bundle.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

// The border tool from a blank canvas to a shared PNG, driven by a UI script. Screenshots and the file go to
// $VANTOR_EDITOR_SCREENSHOTS/border when set.

namespace editor_screens_test {
namespace {

    class BorderUiScriptTest : public EditScreenScriptTest {
    protected:
        BorderUiScriptTest() { startScripts("border"); }
    };

    TEST_F(BorderUiScriptTest, BlankCanvasWithAFrameSharedAsPng)
    {
        auto screen = openBlankCanvas(1080, 1080);
        settle();
        closeStartPanel(*screen);
        auto canvas = screen->editorView();
        run(R"(
drag #toolCollectionView by -300 0
settle
tap #tool_Borders
wait 0.5
expect #borderCollectionView
screenshot 51-border-packs
tap #borderPack_Classic
wait 0.5
expect #border_3
screenshot 52-classic-frames
tap #border_3
wait 0.5
expect #btnApply
screenshot 53-frame-picked
tap #btnApply
wait 0.5
expect #tool_Borders
tap #btnShare
)",
            "border");
        ASSERT_TRUE(canvas->frameLayers().imgBorderLayer()->image());
        auto* save = waitForSaveScreen();
        ASSERT_TRUE(save);
        run("expect #btnSaveImage\nscreenshot 54-png-result\ntap #btnSaveImage", "border-save");
        // The picture reaches the photo library some time after the tap, so the loop has to run
        // until a file is there.
        ASSERT_TRUE(m_loop.runUntil([&] { return !photoFiles().empty(); }, 60));
        auto files = photoFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].extension(), ".png");
        // Without the overwrite option the copy would throw when an earlier run left a file of
        // that name.
        std::filesystem::copy_file(files[0], shots / "border.png", std::filesystem::copy_options::overwrite_existing);

        // The frame is drawn over the whole picture: its own pixels at the same places, scaled.
        auto saved = gfx::decodeImageFile(files[0]).value();
        auto frame = canvas->frameLayers().imgBorderLayer()->image();
        // Across the middle row, from the left: the frame's first dark pixel is dark in the PNG too.
        int row = frame->pixelHeight() / 2;
        // Dark means nearly opaque with little red. The search gives up at a quarter of the width,
        // so a frame with no line near its left edge fails the assertion below.
        int line = 0;
        while (
            line < frame->pixelWidth() / 4 && !(frame->pixelAt(line, row).a > 200 && frame->pixelAt(line, row).r < 100))
            ++line;
        ASSERT_LT(line, frame->pixelWidth() / 4) << "the picked frame has a line near its edge";
        // The half aims at the middle of the pixel. Column 10 of a frame 500 wide lies at 0.021,
        // which in a PNG 1080 wide is x 22.
        double across = (line + 0.5) / frame->pixelWidth();
        int x = int(across * saved->pixelWidth());
        int darkest = 255;
        // Scaling can shift or soften a thin line, so the darkest of seven neighbouring pixels
        // counts.
        for (int dx = -3; dx <= 3; ++dx)
            darkest = std::min<int>(darkest, saved->pixelAt(x + dx, saved->pixelHeight() / 2).r);
        EXPECT_LT(darkest, 128) << "the frame's line at x " << x;
        for (gfx::Point at : { gfx::Point { 0.01, 0.01 }, gfx::Point { 0.5, 0.02 }, gfx::Point { 0.98, 0.5 } }) {
            auto expected = frame->pixelAt(int(at.x * frame->pixelWidth()), int(at.y * frame->pixelHeight()));
            auto shown = saved->pixelAt(int(at.x * saved->pixelWidth()), int(at.y * saved->pixelHeight()));
            // Only opaque frame pixels are compared; elsewhere the canvas shows through and the
            // frame alone does not tell the colour.
            if (expected.a == 255) {
                EXPECT_NEAR(shown.r, expected.r, 40) << at.toString();
                EXPECT_NEAR(shown.g, expected.g, 40) << at.toString();
                EXPECT_NEAR(shown.b, expected.b, 40) << at.toString();
            }
        }
    }

} // namespace
} // namespace editor_screens_test
