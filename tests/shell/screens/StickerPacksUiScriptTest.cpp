// The editing screen's Packs tool in the whole app, on a phone and a pad, walked from the start page: the pager of
// sticker sets opens at the tool area's full height, and a sticker placed from a set and finished with Done leaves
// the set's panel as it was, for more stickers. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set, else into
// the test home.
#include <gtest/gtest.h>

#include "catalogues/screens/LMStickerSubMenuVC.h"
#include "controls/LMToolBaseVC.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FramesAgainstRepaint.h"

namespace {

// The tool row scrolled to its end, where Packs lies.
constexpr const char* kToolRowToItsEnd = "\ndrag #toolCollectionView by -1600 0 0.3\nwait 1.0\n";

class StickerPacksUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The program draws the catalogue's SVG thumbnails and stickers (its launch turns this on).
    StickerPacksUiScriptTest() { kit::ImageDownloader::shared().setSvgDecodingEnabled(true); }
    ~StickerPacksUiScriptTest() override { kit::ImageDownloader::shared().setSvgDecodingEnabled(false); }

    // The panel on top of the editing screen's tool area.
    ui::ViewController* topPanel() const
    {
        auto* main = editor();
        return main && main->navBottomTool() ? main->navBottomTool()->topViewController() : nullptr;
    }
};

// Every cell of the pager's first page and its page dots show inside the tool area, the first time Packs opens from
// the tool row and again after back.
TEST_P(StickerPacksUiScriptTest, PacksOpensAtTheToolAreasFullHeight)
{
    run(blankSquareCanvas() + kToolRowToItsEnd, "canvas");
    for (const char* opening : { "first", "again" }) {
        SCOPED_TRACE(opening);
        run(std::string("tap #tool_Packs\nwait 1.0\nscreenshot packs-") + opening
                + "\nexpect #stickerCategory_Faces\nexpect #stickerCategory_Speech\nexpect #stickerCategory_Nature\n"
                  "expect #pageControl",
            "packs");
        auto* pager = dynamic_cast<LMStickerSubMenuVC*>(topPanel());
        ASSERT_TRUE(pager);
        EXPECT_EQ(pager->view().bounds().height(), controls::LMToolBaseVC::kPanelHeight);
        run("tap #btnBack\nwait 1.0\nexpect #tool_Packs", "back");
    }
}

// Done on a sticker placed from a set closes only the sticker's own editor: the set's panel is back, as it was, for
// more stickers (it stays until OK or back), and no panel beneath it is taken along.
TEST_P(StickerPacksUiScriptTest, DoneOnAPlacedStickerGoesBackToItsSet)
{
    run(blankSquareCanvas() + kToolRowToItsEnd + R"(
tap #tool_Packs
wait 1.0
tap #stickerCategory_Faces
wait 1.0
tap #stickerCategory_Happy
wait 1.0
expect #tblStickerPages
)",
        "set");
    ASSERT_TRUE(editor() && editor()->navBottomTool());
    auto* set = topPanel();
    size_t panels = editor()->navBottomTool()->viewControllers().size();
    auto canvas = canvasAfter(R"(
tap #sticker_0_1
wait 1.5
screenshot placed-from-pack
tap "Done"
wait 1.0
screenshot done-after-pack
expect #tblStickerPages
)",
        "pack");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 1u);
    EXPECT_EQ(topPanel(), set);
    EXPECT_EQ(editor()->navBottomTool()->viewControllers().size(), panels);
}

// Packs opening from the tool row as the tool area grows for it, a set with sets of its own and a set of stickers,
// their thumbnails arriving: every frame is held byte for byte against a full repaint of the window.
TEST_P(StickerPacksUiScriptTest, EveryFrameOfOpeningPacksMatchesAFullRepaint)
{
    // A full repaint of every frame of the pad's larger window takes too long for the suite; the panels are the same.
    if (std::string(GetParam()) == "ipad")
        GTEST_SKIP() << "held on the phone";
    run(blankSquareCanvas() + kToolRowToItsEnd, "canvas");
    testing_support::FramesAgainstRepaint frames(host->compositor());
    for (const char* step : { "tap #tool_Packs\nwait 0.6\nexpect #pageControl", "tap #stickerCategory_Faces\nwait 0.6",
             "tap #stickerCategory_Happy\nwait 0.6\nexpect #sticker_0_1" }) {
        SCOPED_TRACE(step);
        run(step, "open");
    }
    EXPECT_GT(frames.frames(), 30);
    EXPECT_TRUE(frames.allMatched());
}

INSTANTIATE_TEST_SUITE_P(Devices, StickerPacksUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
