#include "platform/kit/WaterfallLayout.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using kit::WaterfallLayout;
using ui::IndexPath;

// Sections of given item counts, answering the waterfall questions as a screen does (as the collection
// view's delegate).
class Items final : public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegate,
                    public kit::WaterfallLayoutDelegate {
public:
    explicit Items(std::vector<size_t> sections)
        : sections(std::move(sections))
    {
    }

    size_t numberOfSections(ui::CollectionView&) override { return sections.size(); }
    // Indexes without a bounds check, so a section must be below the count given above.
    size_t numberOfItems(ui::CollectionView&, size_t section) override { return sections[section]; }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, IndexPath indexPath) override
    {
        return view.dequeueReusableCell("cell", indexPath);
    }
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, IndexPath indexPath) override
    {
        return sizeFor(indexPath);
    }
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t section) override
    {
        return columnsFor(section);
    }

    std::vector<size_t> sections;
    // By default items are square and sections have two columns. A test replaces these functions
    // before it asks for the first frame, since the layout reads them when it prepares.
    std::function<gfx::Size(IndexPath)> sizeFor = [](IndexPath) { return gfx::Size(1, 1); };
    std::function<size_t(size_t)> columnsFor = [](size_t) { return size_t(2); };
};

// Counts layout passes.
class CountingWaterfallLayout final : public WaterfallLayout {
public:
    void prepare() override
    {
        ++prepareCount;
        WaterfallLayout::prepare();
    }
    int prepareCount { 0 };
};

// A collection view 400 high, joined to the counting layout and the delegate. The layout is
// declared before the view because the view is created with it.
struct Grid {
    Ref<CountingWaterfallLayout> layout { base::makeRef<CountingWaterfallLayout>() };
    Ref<ui::CollectionView> view;
    Items items;

    Grid(double width, std::vector<size_t> sections)
        : view(ui::CollectionView::create({ 0, 0, width, 400 }, layout))
        , items(std::move(sections))
    {
        view->registerClass<ui::CollectionViewCell>("cell");
        view->setDataSource(&items);
        view->setDelegate(&items);
        // Every gap is 10, and so are the top, left and right insets; the bottom inset is 0, so
        // the content ends where the longest column ends.
        layout->setMinimumColumnSpacing(10);
        layout->setMinimumInteritemSpacing(10);
        layout->setSectionInset({ 10, 10, 0, 10 });
    }
    ~Grid()
    {
        // The items are declared after the view and so are destroyed before it. Unhooking them
        // here keeps the view from holding pointers to an object that is gone.
        view->setDataSource(nullptr);
        view->setDelegate(nullptr);
    }

    gfx::Rect frameOf(IndexPath indexPath) { return view->layoutAttributesForItem(indexPath)->frame; }
};

TEST(WaterfallLayoutTest, ItemsGoIntoTheShortestColumnAtColumnWidthKeepingTheirAspect)
{
    // 210 wide: two columns of (210 - 10 - 10 - 10) / 2 = 90.
    Grid grid(210, { 5 });
    // Only the ratio counts: at column width 90, 100 x 200 becomes 180 high, 300 x 100 becomes 30
    // and 2 x 1 becomes 45.
    gfx::Size sizes[] = { { 100, 200 }, { 50, 50 }, { 300, 100 }, { 1, 1 }, { 2, 1 } };
    grid.items.sizeFor = [&](IndexPath indexPath) { return sizes[indexPath.item]; };
    struct Case {
        size_t item;
        gfx::Rect frame;
    } cases[] = {
        { 0, { 10, 10, 90, 180 } }, // both empty: leftmost
        { 1, { 110, 10, 90, 90 } },
        { 2, { 110, 110, 90, 30 } }, // right column is shorter (100 + 10 < 190 + 10)
        { 3, { 110, 150, 90, 90 } },
        { 4, { 10, 200, 90, 45 } }, // left 200 < right 250
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.item);
        // No layout pass has been asked for yet, so the query for a frame has to get the layout
        // prepared by itself.
        EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 0, c.item }), c.frame));
    }
    grid.view->layoutIfNeeded();
    // The left column ends at 245: no spacing after its last item, no bottom inset.
    EXPECT_EQ(grid.view->contentSize(), gfx::Size(210, 245));
}

TEST(WaterfallLayoutTest, TiesGoLeftAndColumnCountsComeFromTheDelegatePerSection)
{
    Grid grid(320, { 4, 3 });
    grid.items.columnsFor = [](size_t section) { return section == 0 ? size_t(3) : size_t(0); };
    // Column width (320 - 20 - 20) / 3 = 93.33; equal heights fill left to right.
    double width = 280.0 / 3;
    EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 0, 0 }), { 10, 10, width, width }));
    EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 0, 1 }), { 20 + width, 10, width, width }));
    EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 0, 2 }), { 30 + 2 * width, 10, width, width }));
    // All three columns are equally high after the first row, so the fourth item goes back to the
    // leftmost.
    EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 0, 3 }), { 10, 20 + width, width, width }));
    // Section 1 asks for no columns and gets one, below section 0 and its insets.
    double sectionTop = 20 + 2 * width + 10;
    EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 1, 0 }), { 10, sectionTop, 300, 300 }));
    // Two items of 300 and two gaps of 10 lie above the third one: 2 x 300 + 20 = 620.
    EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 1, 2 }), { 10, sectionTop + 620, 300, 300 }));
}

TEST(WaterfallLayoutTest, DegenerateSizesGiveEmptyItemsNotBrokenFrames)
{
    Grid grid(210, { 3 });
    // A width of zero, a negative height, and a ratio of 1e600, which overflows a double to
    // infinity.
    gfx::Size sizes[] = { { 0, 50 }, { 10, -5 }, { 1e-300, 1e300 } };
    grid.items.sizeFor = [&](IndexPath indexPath) { return sizes[indexPath.item]; };
    for (size_t item = 0; item < 3; ++item) {
        gfx::Rect frame = grid.frameOf({ 0, item });
        SCOPED_TRACE(frame.toString());
        EXPECT_TRUE(std::isfinite(frame.height()));
        EXPECT_GE(frame.height(), 0);
    }
}

TEST(WaterfallLayoutTest, WidthChangesLayOutAgainAndInvalidationsCoalesce)
{
    Grid grid(210, { 4 });
    grid.view->layoutIfNeeded();
    int passes = grid.layout->prepareCount;
    EXPECT_EQ(passes, 1);

    grid.layout->setMinimumColumnSpacing(20);
    grid.layout->setMinimumInteritemSpacing(4);
    // Two changed spacings and an explicit invalidation come before a single layout, which must
    // cost one pass, not three.
    grid.layout->invalidateLayout();
    grid.view->layoutIfNeeded();
    EXPECT_EQ(grid.layout->prepareCount, passes + 1);
    // The columns are now (210 - 20 - 20) / 2 = 85 wide. The second starts at 10 + 85 + 20 = 115,
    // and its second item at 10 + 85 + 4 = 99.
    EXPECT_TRUE(ui::testing::rectsNear(grid.frameOf({ 0, 3 }), { 115, 99, 85, 85 }));

    // Scrolling keeps the layout; a new width lays out again with wider columns.
    grid.view->setContentOffset({ 0, 30 });
    grid.view->layoutIfNeeded();
    EXPECT_EQ(grid.layout->prepareCount, passes + 1);
    grid.view->setFrame({ 0, 0, 410, 400 });
    grid.view->layoutIfNeeded();
    EXPECT_EQ(grid.layout->prepareCount, passes + 2);
    // (410 - 20 - 20) / 2 = 185, with the column spacing of 20 set above.
    EXPECT_DOUBLE_EQ(grid.layout->columnWidth(0), 185);
}

TEST(WaterfallLayoutTest, VisibleRectangleQueryMatchesTheItemsItCrosses)
{
    Grid grid(210, { 40 });
    // Heights run from 5 to 23 for a width of 10, so at column width 90 the items are 45 to 207
    // high and the columns get out of step.
    grid.items.sizeFor = [](IndexPath indexPath) { return gfx::Size(10, double(5 + indexPath.item % 7 * 3)); };
    grid.view->layoutIfNeeded();
    gfx::Rect visible { 0, 300, 210, 200 };
    auto found = grid.layout->layoutAttributesForElements(visible);
    size_t expected = 0;
    // Counts the crossing items one by one, as a reference for whatever search the layout uses.
    for (size_t item = 0; item < 40; ++item)
        expected += grid.frameOf({ 0, item }).intersects(visible) ? 1 : 0;
    EXPECT_EQ(found.size(), expected);
    // Without this, an empty result on both sides would pass.
    EXPECT_GT(expected, 0u);
    // The view has not been scrolled, so its visible area is the first 400 points of the content.
    EXPECT_EQ(grid.view->visibleCells().size(), grid.layout->layoutAttributesForElements({ 0, 0, 210, 400 }).size());
}

} // namespace
