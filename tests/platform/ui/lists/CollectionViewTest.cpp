/*
 * Drives a collection view in a test window and checks which cells it makes, what it selects and
 * where it scrolls. The fixture lays out 100 items as rows 50 points high in a view of 100 x 200,
 * so row n starts at y = 50n and four rows fill the view. Grid supplies the cells and records what
 * the delegate hears, while CountingCell counts cells made and reused. Tests act through touches
 * or direct calls, move time on with the loop where needed, and then compare the records with the
 * view's state.
 */
#include "platform/ui/lists/CollectionView.h"

#include <gtest/gtest.h>
#include <set>

#include "platform/ui/controls/MenuView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "tests/platform/ui/controls/ControlTestSupport.h"

namespace ui::testing {
namespace {

    // Counts how many cells were made and how often they were reused.
    class CountingCell final : public CollectionViewCell {
    public:
        // The counts are static because the view makes the cells itself, from the registered
        // class. They are shared by all tests in the process, so the fixture sets them back to
        // zero before a view exists.
        CountingCell() { ++made; }
        void prepareForReuse() override { ++reused; }

        static inline int made = 0;
        static inline int reused = 0;
    };

    class Grid final : public CollectionViewDataSource, public CollectionViewDelegate {
    public:
        size_t count { 100 };
        int countQueries { 0 };
        std::vector<std::string> events;
        std::vector<IndexPath> menuAskedFor;

        size_t numberOfItems(CollectionView&, size_t) override
        {
            ++countQueries;
            return count;
        }
        Ref<CollectionViewCell> cellForItem(CollectionView& view, IndexPath indexPath) override
        {
            auto cell = view.dequeueReusableCell("cell", indexPath);
            // Written on each request, since a reused cell still carries the tag of the item it
            // showed before.
            cell->setTag(int(indexPath.item));
            return cell;
        }
        void collectionViewDidSelectItem(CollectionView&, IndexPath indexPath) override
        {
            events.push_back("select " + indexPath.toString());
        }
        void collectionViewDidDeselectItem(CollectionView&, IndexPath indexPath) override
        {
            events.push_back("deselect " + indexPath.toString());
        }
        std::optional<Menu> collectionViewContextMenuForItems(
            CollectionView&, const std::vector<IndexPath>& paths, gfx::Point) override
        {
            menuAskedFor = paths;
            Menu menu;
            // The action keeps a pointer to this Grid, so the Grid must still exist when the menu
            // item is chosen.
            menu.actions.push_back({ "Delete", "trash", true, false, [this] { events.push_back("delete"); } });
            return menu;
        }
    };

    class CollectionViewTest : public WindowTest {
    protected:
        CollectionViewTest()
        {
            CountingCell::made = 0;
            CountingCell::reused = 0;
            layout->setItemSize({ 100, 50 });
            layout->setMinimumLineSpacing(0);
            view = CollectionView::create({ 0, 0, 100, 200 }, layout);
            view->registerClass<CountingCell>("cell");
            view->setDataSource(&grid);
            view->setDelegate(&grid);
            window->addSubview(view);
            view->layoutIfNeeded();
        }
        ~CollectionViewTest() override
        {
            // The window holds the view as a subview, so the view can outlive grid. It must drop
            // both pointers before grid is destroyed.
            view->setDataSource(nullptr);
            view->setDelegate(nullptr);
        }

        // Declared before view, so it is still alive when the fixture's own reference to the view
        // is released.
        Grid grid;
        Ref<CollectionViewFlowLayout> layout { CollectionViewFlowLayout::create() };
        Ref<CollectionView> view;
    };

    TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndCellsAreReused)
    {
        EXPECT_EQ(
            view->indexPathsForVisibleItems(), (std::vector<IndexPath> { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } }));
        EXPECT_EQ(view->contentSize(), gfx::Size(100, 5000));
        std::set<CollectionViewCell*> seen;
        // A step of 37 is shorter than a row, so no row is skipped, and it stops at many offsets
        // that cut rows at both ends. At 37, for example, rows 0 to 4 show, five instead of four.
        // The last stop is 4773, which brings row 99 into view.
        for (double offset = 0; offset <= 4800; offset += 37) {
            view->setContentOffset({ 0, offset });
            view->layoutIfNeeded();
            for (auto* cell : view->visibleCells()) {
                seen.insert(cell);
                auto indexPath = view->indexPathForCell(*cell);
                // Stops the test here if the cell has no index path, because the next line
                // dereferences it.
                ASSERT_TRUE(indexPath);
                EXPECT_EQ(cell->tag(), int(indexPath->item)) << "each visible cell shows its own item";
                EXPECT_TRUE(cell->frame().intersects(view->bounds()));
            }
        }
        // Five rows can show at once, so the limit leaves room for one spare cell.
        EXPECT_LE(CountingCell::made, 6) << "scrolling through 100 items reuses a handful of cells";
        // Holds when each cell made was also seen on screen at some stop.
        EXPECT_EQ(int(seen.size()), CountingCell::made);
        // With 100 rows shown and at most 6 cells made, at least 94 rows have to be served by a
        // used cell.
        EXPECT_GT(CountingCell::reused, 90);
        EXPECT_EQ(view->cellForItem({ 0, 0 }), nullptr) << "items out of view have no cell";
    }

    TEST_F(CollectionViewTest, ReloadAsksTheDataSourceAgain)
    {
        int before = grid.countQueries;
        grid.count = 2;
        view->reloadData();
        view->layoutIfNeeded();
        EXPECT_GT(grid.countQueries, before);
        EXPECT_EQ(view->visibleCells().size(), 2u);
        // Two rows of 50 give 100, although the view is 200 high: the content size is not
        // stretched to fill the view.
        EXPECT_EQ(view->contentSize(), gfx::Size(100, 100));
    }

    TEST_F(CollectionViewTest, ItemsAreFoundByPoint)
    {
        // 120 / 50 is 2.4, which falls in row 2. The second point lies below the last row, which
        // ends at 5000.
        EXPECT_EQ(view->indexPathForItem({ 50, 120 }), IndexPath(0, 2));
        EXPECT_EQ(view->indexPathForItem({ 50, 6000 }), std::nullopt);
    }

    TEST_F(CollectionViewTest, TapSelectsAndTellsTheDelegateButCodeDoesNot)
    {
        tap(*view, { 50, 75 });
        EXPECT_EQ(grid.events, (std::vector<std::string> { "select [0, 1]" }));
        EXPECT_TRUE(view->cellForItem({ 0, 1 })->isSelected());
        tap(*view, { 50, 125 });
        EXPECT_EQ(grid.events.back(), "select [0, 2]");
        // The old item's deselect is reported before the new item's select, so it sits at index 1,
        // between the two selects.
        EXPECT_EQ(grid.events[1], "deselect [0, 1]");
        EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath> { { 0, 2 } }));

        grid.events.clear();
        // Selecting from code replaces row 2 by row 3 with no event for either, and passing
        // nullopt clears the selection.
        view->selectItem(IndexPath { 0, 3 }, false, CollectionViewScrollPosition::None);
        EXPECT_TRUE(grid.events.empty());
        EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath> { { 0, 3 } }));
        view->selectItem(std::nullopt, false, CollectionViewScrollPosition::None);
        EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
    }

    TEST_F(CollectionViewTest, DragScrollsWithoutSelecting)
    {
        // The finger goes down on a cell, so a drag mistaken for a tap would leave a select event.
        drag(*window, { 50, 150 }, { 50, 50 });
        EXPECT_GT(view->contentOffset().y, 50);
        EXPECT_TRUE(grid.events.empty());
    }

    TEST_F(CollectionViewTest, LongPressOpensTheItemsContextMenu)
    {
        // Touches are sent to the window, so the point in the view has to be converted first. Row
        // 2 covers y 100 to 150.
        gfx::Point point = view->convertPointToView({ 50, 125 }, window.get());
        window->sendTouches({ { 1, TouchPhase::Began, point } }, loop.now());
        // The press lasts as long as the loop's clock says, so time has to pass between the two
        // touches.
        loop.advance(0.8);
        window->sendTouches({ { 1, TouchPhase::Ended, point } }, loop.now());
        loop.runUntilIdle();
        EXPECT_EQ(grid.menuAskedFor, (std::vector<IndexPath> { { 0, 2 } }));
        ASSERT_NE(view->contextMenuViewForTesting(), nullptr);
        EXPECT_TRUE(grid.events.empty()) << "a long press does not select";
        MenuView& menu = *view->contextMenuViewForTesting();
        // The menu has a single action, so the middle of its list falls on Delete.
        tap(menu, menu.listFrame().center());
        EXPECT_EQ(grid.events, (std::vector<std::string> { "delete" }));
    }

    // A reload that lands while a finger is down on a cell (a list's answer arriving just as an item is pressed)
    // takes that cell off the grid, so the grid never hears the finger lift; the next tap still selects. Before,
    // the grid kept waiting for that lift and took no tap again.
    TEST_F(CollectionViewTest, TapAfterAReloadUnderTheFingerSelects)
    {
        // Row 1 covers y 50 to 100. The same touch id, 7, is used for the press and the lift so
        // that they count as one finger.
        gfx::Point point = view->convertPointToView({ 50, 75 }, window.get());
        window->sendTouches({ { 7, TouchPhase::Began, point } }, loop.now());
        view->reloadData();
        loop.advance(1.0 / 60);
        window->sendTouches({ { 7, TouchPhase::Ended, point } }, loop.now());
        loop.runUntilIdle();
        // Gives the visible items their cells again after the reload; cellForItem returns null for
        // an item without one, and the result is dereferenced below.
        view->layoutIfNeeded();
        EXPECT_TRUE(grid.events.empty()) << "the lift went to the cell taken off";
        EXPECT_FALSE(view->cellForItem({ 0, 1 })->isHighlighted());

        loop.advance(1);
        tap(*view, { 50, 125 });
        EXPECT_EQ(grid.events, (std::vector<std::string> { "select [0, 2]" }));
        EXPECT_FALSE(view->cellForItem({ 0, 1 })->isHighlighted());
    }

    TEST_F(CollectionViewTest, ScrollToItemPlacesItAsAsked)
    {
        view->scrollToItem({ 0, 10 }, CollectionViewScrollPosition::Top, false);
        EXPECT_EQ(view->contentOffset().y, 500);
        // Centring leaves (200 - 50) / 2 = 75 points above the row, so the offset is 500 - 75 =
        // 425.
        view->scrollToItem({ 0, 10 }, CollectionViewScrollPosition::CenteredVertically, false);
        EXPECT_EQ(view->contentOffset().y, 425);
        // Row 99 starts at 4950, but the last offset that still fills the view is 5000 - 200 =
        // 4800.
        view->scrollToItem({ 0, 99 }, CollectionViewScrollPosition::Top, false);
        EXPECT_EQ(view->contentOffset().y, 4800) << "kept within the scrollable range";

        layout->setScrollDirection(ScrollDirection::Horizontal);
        view->setFrame({ 0, 0, 250, 50 });
        // Clears the vertical offset of 4800 left by the steps above, which has no place in a
        // sideways layout.
        view->setContentOffset({ 0, 0 });
        view->scrollToItem({ 0, 10 }, CollectionViewScrollPosition::CenteredHorizontally, false);
        // One 50-point item fits the height, so item 10 starts at x 1000. Centring it in 250
        // points gives 1000 - (250 - 100) / 2 = 925.
        EXPECT_EQ(view->contentOffset(), gfx::Point(925, 0));
    }

    TEST_F(CollectionViewTest, BackgroundViewFillsTheVisibleAreaBehindTheCells)
    {
        auto message = View::create();
        view->setBackgroundView(message);
        view->setContentOffset({ 0, 300 });
        view->layoutIfNeeded();
        // The frame is in content coordinates, so its origin has to follow the offset for the view
        // to stay put on screen.
        EXPECT_EQ(message->frame(), gfx::Rect(0, 300, 100, 200));
        // Subviews are drawn in order, so the first one lies behind the cells.
        EXPECT_EQ(view->subviews().front(), message);
    }

} // namespace
} // namespace ui::testing
