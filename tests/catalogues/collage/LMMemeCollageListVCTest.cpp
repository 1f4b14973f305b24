// The meme collage list: its categories from "MemeCollages", the grid of the selected one, and the way back to
// it from the editor's layout change.
#include "catalogues/screens/LMMemeCollageListVC.h"

#include <gtest/gtest.h>

#include "catalogues/screens/LMEditCollageVC.h"
#include "editor/collage/CollageView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "shell/AppData.h"
#include "tests/catalogues/collage/CollageScreenTest.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using collage_screens_test::CollageScreenTest;

using LMMemeCollageListVCTest = CollageScreenTest;

// Checks the list first with the bundle's catalogue, then with a small one passed to
// loadCategories, whose four entries include two without a usable item count.
TEST_F(LMMemeCollageListVCTest, SegmentsSelectTheCategoryGrids)
{
    auto list = pushList<LMMemeCollageListVC>();
    EXPECT_TRUE(shell::AppData::shared().isMemeCollage());
    EXPECT_EQ(viewById<ui::SegmentedControl>(*list, "segControl").numberOfSegments(), list->collageCategoryList.size());
    ASSERT_TRUE(list->collageBaseURL);
    EXPECT_TRUE(list->collageBaseURL->absoluteString().ends_with("/content/")) << "meme collages lie below CDNPath";

    base::Json assets = {
        { "CDNPath", "https://cdn.example.com/" },
        { "MemeCollages",
            { { { "Name", "A" }, { "ItemCount", 2 } }, { { "Name", "B" }, { "ItemCount", 8 }, { "Exclude", { 4 } } },
                { { "Name", "C" } }, 7 } },
    };
    list->loadCategories(assets);
    struct Case {
        const char* name;
        int segment;
        std::vector<int> items;
    };
    // Items are numbered from 1 up to "ItemCount", less those in "Exclude": a count of 8 with 4
    // excluded gives seven items. The rows run in order on one list, so each starts from the grid
    // the row before left.
    const Case cases[] = {
        { "second category without its excluded item", 1, { 1, 2, 3, 5, 6, 7, 8 } },
        { "first category", 0, { 1, 2 } },
        { "a category without a count", 2, {} },
        { "an entry that is no record", 3, {} },
        { "a segment beyond the list keeps the grid", 9, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->selectCategory(c.segment);
        // The selected number is taken over even when no entry stands behind it, as with segment
        // 9.
        EXPECT_EQ(list->selectedCat, c.segment);
        EXPECT_EQ(list->itemIndexs, c.items);
    }
    // In the table the grid was already empty before segment 9. Here it holds seven items first,
    // so segment 7 visibly leaves both the grid and the category "B" as they were.
    list->selectCategory(1);
    list->selectCategory(7);
    EXPECT_EQ(list->itemIndexs, (std::vector<int> { 1, 2, 3, 5, 6, 7, 8 }));
    ASSERT_TRUE(list->dicCollageCat);
    EXPECT_EQ(list->dicCollageCat->value("Name", std::string()), "B");
}

TEST_F(LMMemeCollageListVCTest, NewSegmentedControlsShowWhiteTitles)
{
    pushList<LMMemeCollageListVC>();
    // This control belongs to no list, so its white titles can only come from defaults that apply
    // to newly created controls.
    auto control = ui::SegmentedControl::create({ "x", "y" });
    for (auto state : { ui::ControlState::Normal, ui::ControlState::Selected }) {
        auto attributes = control->titleTextAttributes(state);
        ASSERT_TRUE(attributes.foregroundColor);
        EXPECT_EQ(*attributes.foregroundColor, gfx::Color::white());
    }
}

// Once the meme collage list was shown, the panel's layout change opens it again, and a layout chosen there
// replaces the editor's keeping its photos.
TEST_F(LMMemeCollageListVCTest, TheEditorsLayoutChangeComesBackHere)
{
    pushList<LMMemeCollageListVC>();
    navigation->popToRootViewController(false);
    settle(0.3);
    auto editor = openGridCollage(3);
    auto* collage = collageOf(*editor);
    ASSERT_TRUE(collage);
    auto photo = gfx::Image::createTransparent(gfx::IntSize { 30, 30 }).value();
    // The photo goes into the second cell and the first stays empty. It is expected in the first
    // cell of the new layout, so empty cells keep no place when photos are carried over.
    collage->arrayMaskViews()[1]->setImage(photo, std::nullopt, true);
    auto* panel = dynamic_cast<LMEditCollageVC*>(editor->navBottomTool()->topViewController());
    ASSERT_TRUE(panel);
    host->tap(host->centerOf(testing_support::viewById(*panel, "btnChangeLayout")));
    settle(0.5);
    auto* list = dynamic_cast<LMMemeCollageListVC*>(navigation->topViewController());
    ASSERT_TRUE(list);
    // pushList left this false on the first list, so the true value was set on the way from the
    // panel.
    EXPECT_TRUE(list->fromChangeLayoutFlag);
    list->collectionViewDidSelectItem(viewById<ui::CollectionView>(*list, "collectionView"), { 0, 1 });
    // The change completes while the loop runs, so the test waits until the very same editor is
    // back on top.
    ASSERT_TRUE(loop.runUntil([&] { return navigation->topViewController() == editor.get(); }, 60));
    settle(0.5);
    // Fetched again because the layout was replaced; the pointer from before the change must not
    // be used any more.
    collage = collageOf(*editor);
    ASSERT_TRUE(collage);
    ASSERT_GE(collage->arrayMaskViews().size(), 1u);
    EXPECT_EQ(collage->arrayMaskViews()[0]->image(), photo) << "the photos go into the new cells in order";
}

} // namespace
