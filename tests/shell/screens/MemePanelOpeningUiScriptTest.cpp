// The meme stickers panel opens as it stays: its first frame shows the panel laid out in full (nothing grows from a
// corner), and painting every frame of its opening needs no frame painted again.
#include <gtest/gtest.h>

#include <string>

#include "catalogues/screens/LMMemeStyleListVC.h"
#include "editor/LMEditorView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/shell/screens/MemeUiScriptTestBase.h"

namespace {

class MemePanelOpeningUiScriptTest : public shell_ui_script_test::MemeUiScriptTestBase {
protected:
    // The pixels of the panel area (the bottom `height` points) that differ between two frames.
    static int panelPixelsDiffering(const gfx::Image& first, const gfx::Image& second, double height)
    {
        if (first.pixelSize() != second.pixelSize())
            return -1;
        auto a = first.toRGBA(gfx::AlphaFormat::Premultiplied);
        auto b = second.toRGBA(gfx::AlphaFormat::Premultiplied);
        int width = first.pixelWidth();
        int top = first.pixelHeight() - int(height * first.scale());
        int differing = 0;
        for (int y = top; y < first.pixelHeight(); ++y) {
            for (int x = 0; x < width; ++x) {
                size_t at = (size_t(y) * width + x) * 4;
                differing += a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2];
            }
        }
        return differing;
    }
};

TEST_P(MemePanelOpeningUiScriptTest, MemeStickersShowLaidOutFromTheFirstFrame)
{
    ASSERT_TRUE(openTopBottomMemeOnAPlainPhoto());
    ASSERT_TRUE(canvasAfter("wait 1.5\nexpect #topTextView\ntap #btnOk\nwait 0.6\ntap #btnApply\nwait 0.5\n", "meme"));
    // Every frame painted, as on a person's screen (a window on the desktop shows points as pixels).
    auto& compositor = host->compositor();
    compositor.setPaintsOnlyWhenLooked(false);
    compositor.setSize(compositor.size(), 1);
    run("tap #tool_Meme\nwait 0.5\nexpect \"KEEP CALM\"", "menu");
    for (const char* open : { "tap #memeMenu.sub_memes", "tap #btnBack\nwait 0.5\ntap #memeMenu.sub_memes" }) {
        SCOPED_TRACE(open);
        run(open, "open");
        // Frames may come at any moment: some come just after the panel's views began to change.
        for (int step = 0; step < 30; ++step) {
            clock.advance(0.0002);
            compositor.renderFrame();
        }
        run("wait 0.05", "open");
        auto first = host->snapshot();
        run("wait 1.0\nexpect #memeSticker1", "opened");
        auto opened = host->snapshot();
        ASSERT_TRUE(first && opened);
        EXPECT_EQ(panelPixelsDiffering(*first, *opened, 188), 0);
    }
    EXPECT_EQ(compositor.failedDrawingCountForTesting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Phone, MemePanelOpeningUiScriptTest, ::testing::Values("iphone"));

} // namespace
