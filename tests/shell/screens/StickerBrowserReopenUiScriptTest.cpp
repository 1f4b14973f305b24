// The editor keeps its sticker browser between uses: a sticker picked on a category's "See all" page closes
// the browser from that page, and the Stickers tool then opens on the catalogue again, not on that page.
#include <gtest/gtest.h>

#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "catalogues/screens/LMGraphicCategoryListVC.h"
#include "catalogues/screens/LMGraphicListVC.h"
#include "catalogues/screens/LMGraphicNavigationVC.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

class StickerBrowserReopenUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    LMGraphicNavigationVC* browser() const { return shownScreen<LMGraphicNavigationVC>(); }
};

TEST_P(StickerBrowserReopenUiScriptTest, StickersToolReopensOnTheCatalogueAfterAPickOnASeeAllPage)
{
    run(blankSquareCanvas() + testing_support::roads::stickersTool(), "open");
    ASSERT_TRUE(browser());
    auto* catalogue = shownStickerCatalogue();
    ASSERT_TRUE(catalogue);
    auto* row = stickerCategoryRow(*catalogue);
    ASSERT_TRUE(row);
    run("tap " + at(host->centerOf(viewById<ui::Button>(*row, "btnSeeAll")))
            + "\nwait 1.0\nsettle\nexpect #graphicCollectionView",
        "see-all");
    auto* list = dynamic_cast<LMGraphicListVC*>(browser()->topViewController());
    ASSERT_TRUE(list) << "See all opens the category's page";
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#graphicCollectionView"));
    ASSERT_TRUE(grid);
    auto* cell = grid->cellForItem({ 0, 0 });
    ASSERT_TRUE(cell);
    run("screenshot 90-see-all-page\ntap " + at(host->centerOf(*cell)) + "\nwait 1.0\nsettle", "pick");
    // The sticker's picture is read off the main thread: its arrival is waited on, however busy the machine.
    auto placed = [] {
        auto canvas = LMEditorView::current();
        return canvas && canvas->objects().arrayObjects().size() == 1;
    };
    waitFor(placed);
    EXPECT_FALSE(browser()) << "the pick closes the browser";
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 1u);

    run("tap #btnApply\nwait 0.5\ntap #tool_Stickers\nwait 1.0\nsettle\nscreenshot 91-stickers-again", "again");
    ASSERT_TRUE(browser());
    EXPECT_EQ(browser()->viewControllers().size(), 1u);
    EXPECT_TRUE(dynamic_cast<LMGraphicCategoryListVC*>(browser()->topViewController()))
        << "the Stickers tool opens on its catalogue";
    run("expect #tblCategories\nexpect-not #graphicCollectionView", "catalogue");
}

INSTANTIATE_TEST_SUITE_P(Phone, StickerBrowserReopenUiScriptTest, ::testing::Values("iphone"));

} // namespace
