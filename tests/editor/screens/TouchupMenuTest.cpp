// The touch-up menu's tool bar: its tools on the editor's tool bar grid, all of them in sight on a phone.
#include <gtest/gtest.h>

#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/touchup/LMEditTouchupVC.h"
#include "editor/screens/touchup/TouchupPanels.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/controls/ToolBarGridCheck.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {
namespace {

    using testing_support::viewById;

    class TouchupMenuTest : public EditScreenTest { };

    TEST_F(TouchupMenuTest, ToolsLieOnTheToolBarGridAllInSight)
    {
        auto main = openToolGrid();
        openTouchupMenu(*main);
        settle();
        auto menu = std::dynamic_pointer_cast<LMEditTouchupVC>(main->navBottomTool()->viewControllers().back());
        ASSERT_TRUE(menu);
        auto& bar = viewById<ui::CollectionView>(*menu, "subMenuCollectionView");
        controls::testing::expectOneRowToolBarGrid(bar, 6);
        EXPECT_LE(bar.collectionViewLayout().collectionViewContentSize().width, bar.bounds().width())
            << "the menu does not scroll, so every tool fits the phone's width";
    }

} // namespace
} // namespace editor_screens_test
