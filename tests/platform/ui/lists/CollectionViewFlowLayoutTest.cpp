/*
 * Checks where a flow layout puts its items by comparing the frames it gives with numbers worked
 * out by hand. A test builds a FlowGrid, sets spacing, insets and item sizes on its layout, and
 * reads frames back from the collection view, usually through framesOf. Items acts as both data
 * source and delegate, and its two replaceable functions let a test override one item's size or
 * one section's insets. Where a test reads the content size, it calls layoutIfNeeded first.
 */
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui::testing {
namespace {

    // Sections of given item counts; optional per-item sizes and per-section insets from the flow delegate.
    class Items final : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
    public:
        explicit Items(std::vector<size_t> sections)
            : m_sections(std::move(sections))
        {
        }

        // Both functions may stay empty. The delegate methods below then answer nullopt, which
        // leaves the layout's own item size or section inset in force.
        std::function<std::optional<gfx::Size>(IndexPath)> sizeFor;
        std::function<std::optional<gfx::EdgeInsets>(size_t)> insetFor;

        size_t numberOfSections(CollectionView&) override { return m_sections.size(); }
        // The index is not checked, so a section must be below numberOfSections.
        size_t numberOfItems(CollectionView&, size_t section) override { return m_sections[section]; }
        Ref<CollectionViewCell> cellForItem(CollectionView& view, IndexPath indexPath) override
        {
            return view.dequeueReusableCell("cell", indexPath);
        }
        std::optional<gfx::Size> collectionViewSizeForItem(
            CollectionView&, CollectionViewLayout&, IndexPath indexPath) override
        {
            // The test for an empty function is needed because calling an empty std::function
            // throws.
            return sizeFor ? sizeFor(indexPath) : std::nullopt;
        }
        std::optional<gfx::EdgeInsets> collectionViewInsetForSection(
            CollectionView&, CollectionViewLayout&, size_t section) override
        {
            return insetFor ? insetFor(section) : std::nullopt;
        }

    private:
        std::vector<size_t> m_sections;
    };

    // Returns the frames section by section and in item order, so expected lists must be written
    // in that order. The attributes are dereferenced unchecked, so the view must have them for
    // each item it counts, on screen or not.
    std::vector<gfx::Rect> framesOf(CollectionView& view)
    {
        std::vector<gfx::Rect> frames;
        for (size_t section = 0; section < view.numberOfSections(); ++section) {
            for (size_t item = 0; item < view.numberOfItems(section); ++item)
                frames.push_back(view.layoutAttributesForItem({ section, item })->frame);
        }
        return frames;
    }

    struct FlowGrid {
        // Declared before view because the constructor passes it to CollectionView::create, and
        // members are initialised in declaration order.
        Ref<CollectionViewFlowLayout> layout { CollectionViewFlowLayout::create() };
        Ref<CollectionView> view;
        Items items;

        FlowGrid(gfx::Size size, std::vector<size_t> sections)
            : view(CollectionView::create({ { 0, 0 }, size }, layout))
            , items(std::move(sections))
        {
            view->registerClass<CollectionViewCell>("cell");
            view->setDataSource(&items);
            view->setDelegate(&items);
        }
        ~FlowGrid()
        {
            // The view was given plain pointers to items, and items, declared last, is destroyed
            // before view. Clearing both here keeps the view from being left with dangling
            // pointers.
            view->setDataSource(nullptr);
            view->setDelegate(nullptr);
        }
    };

    TEST(CollectionViewFlowLayoutTest, VerticalRowsShareTheLeftOverSpace)
    {
        FlowGrid grid({ 200, 300 }, { 5 });
        grid.layout->setItemSize({ 50, 50 });
        grid.layout->setMinimumInteritemSpacing(10);
        grid.layout->setMinimumLineSpacing(10);
        grid.layout->setSectionInset({ 5, 10, 5, 10 });
        // The insets leave 180 points across. Three items with gaps of 10 need 170 and a fourth
        // would need 230, so three share a line and the 30 points left over make two gaps of 15.
        // The second line has two items, so its single gap takes all 80 points and the last item
        // lands at x 140.
        EXPECT_EQ(framesOf(*grid.view),
            (std::vector<gfx::Rect> {
                { 10, 5, 50, 50 }, { 75, 5, 50, 50 }, { 140, 5, 50, 50 }, { 10, 65, 50, 50 }, { 140, 65, 50, 50 } }));
        grid.view->layoutIfNeeded();
        // The second line starts at 5 + 50 + 10 = 65, and adding its height of 50 and the bottom
        // inset of 5 gives 120.
        EXPECT_EQ(grid.view->contentSize(), gfx::Size(200, 120));
    }

    TEST(CollectionViewFlowLayoutTest, LoneItemIsCentredAndItemsCentreAcrossTheLine)
    {
        FlowGrid grid({ 200, 300 }, { 3 });
        grid.layout->setMinimumInteritemSpacing(10);
        grid.items.sizeFor = [](IndexPath indexPath) -> std::optional<gfx::Size> {
            if (indexPath.item == 2)
                return gfx::Size(120, 30);
            return gfx::Size(60, indexPath.item == 0 ? 20 : 40);
        };
        // The first two items need 130 of the 200 points, and the third would bring that to 260,
        // so it wraps. In the 40-point line the 20-point item sits at y (40 - 20) / 2 = 10. The
        // lone item starts at x (200 - 120) / 2 = 40. Its y of 50 includes a line spacing of 10
        // that the test never sets, so it relies on the layout's default.
        EXPECT_EQ(framesOf(*grid.view),
            (std::vector<gfx::Rect> { { 0, 10, 60, 20 }, { 140, 0, 60, 40 }, { 40, 50, 120, 30 } }));
    }

    // With leading alignment a short line keeps the gap of a full one, 15, and not the minimum of
    // 10. Its items therefore line up with the columns above, and the unused space stays at the
    // end.
    TEST(CollectionViewFlowLayoutTest, LeadingLinesStartAtTheEdgeInTheColumnsOfAFullLine)
    {
        struct Case {
            const char* name;
            size_t count;
            std::vector<gfx::Rect> frames;
        };
        // 180 points across hold three 50-point items, 15 apart.
        const Case cases[] = {
            { "lone item", 1, { { 10, 5, 50, 50 } } },
            { "short line", 2, { { 10, 5, 50, 50 }, { 75, 5, 50, 50 } } },
            { "full line", 3, { { 10, 5, 50, 50 }, { 75, 5, 50, 50 }, { 140, 5, 50, 50 } } },
            { "short last line", 5,
                { { 10, 5, 50, 50 }, { 75, 5, 50, 50 }, { 140, 5, 50, 50 }, { 10, 65, 50, 50 }, { 75, 65, 50, 50 } } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            FlowGrid grid({ 200, 300 }, { c.count });
            grid.layout->setItemSize({ 50, 50 });
            grid.layout->setMinimumInteritemSpacing(10);
            grid.layout->setMinimumLineSpacing(10);
            grid.layout->setSectionInset({ 5, 10, 5, 10 });
            grid.layout->setLineAlignment(FlowLineAlignment::Leading);
            EXPECT_EQ(framesOf(*grid.view), c.frames);
        }
    }

    TEST(CollectionViewFlowLayoutTest, HorizontalStripAndSections)
    {
        // The tool strips: 58 x 58 items, spacing 5 and 6, insets 8/3/8/3.
        FlowGrid grid({ 300, 74 }, { 3, 2 });
        grid.layout->setScrollDirection(ScrollDirection::Horizontal);
        grid.layout->setItemSize({ 58, 58 });
        grid.layout->setMinimumInteritemSpacing(5);
        grid.layout->setMinimumLineSpacing(6);
        grid.layout->setSectionInset({ 8, 3, 8, 3 });
        grid.items.insetFor = [](size_t section) -> std::optional<gfx::EdgeInsets> {
            if (section == 1)
                return gfx::EdgeInsets { 8, 20, 8, 20 };
            return std::nullopt;
        };
        // The height of 74 less insets of 8 and 8 holds one 58-point item, so each item is a line
        // of its own and line spacing separates them: 3, then 3 + 58 + 6 = 67, then 131. Section 0
        // ends at 189 + 3 = 192, and section 1 adds its own left inset of 20 to start at 212.
        EXPECT_EQ(framesOf(*grid.view),
            (std::vector<gfx::Rect> {
                { 3, 8, 58, 58 }, { 67, 8, 58, 58 }, { 131, 8, 58, 58 }, { 212, 8, 58, 58 }, { 276, 8, 58, 58 } }));
        grid.view->layoutIfNeeded();
        EXPECT_EQ(grid.view->contentSize(), gfx::Size(354, 74));
    }

    TEST(CollectionViewFlowLayoutTest, ResizingAcrossTheLinesLaysOutAgain)
    {
        FlowGrid grid({ 200, 300 }, { 4 });
        grid.layout->setItemSize({ 90, 50 });
        grid.layout->setMinimumInteritemSpacing(10);
        grid.view->layoutIfNeeded();
        // Two 90-point items and a gap take 190 of 200 points, so item 2 opens the second line at
        // y 50 + 10.
        EXPECT_EQ(grid.view->layoutAttributesForItem({ 0, 2 })->frame.origin, gfx::Point(0, 60));
        grid.view->setFrame({ 0, 0, 300, 300 });
        grid.view->layoutIfNeeded();
        // At 300 points three items fit, and the 30 points left over make gaps of 15, which puts
        // item 2 at 2 * (90 + 15) = 210.
        EXPECT_EQ(grid.view->layoutAttributesForItem({ 0, 2 })->frame.origin, gfx::Point(210, 0));
        // These bounds differ from the current ones in origin but not in size.
        EXPECT_FALSE(grid.layout->shouldInvalidateLayoutForBoundsChange({ 0, 500, 300, 300 }))
            << "scrolling keeps the layout";
    }

    TEST(CollectionViewFlowLayoutTest, SelfSizingCellsMeasureTheirContent)
    {
        FlowGrid grid({ 300, 100 }, { 2 });
        grid.view->registerCell("cell", [] {
            auto cell = base::makeRef<CollectionViewCell>();
            auto chip = View::create({ 8, 4, 0, 0 });
            cell->contentView().addSubview(chip);
            return cell;
        });
        struct Chips final : CollectionViewDataSource {
            size_t numberOfItems(CollectionView&, size_t) override { return 2; }
            Ref<CollectionViewCell> cellForItem(CollectionView& view, IndexPath indexPath) override
            {
                auto cell = view.dequeueReusableCell("cell", indexPath);
                // The expected sizes repeat the chip's offset on the far side: 8 + 40 + 8 = 56 and
                // 8 + 70 + 8 = 86 wide, 4 + 22 + 4 = 30 high.
                cell->contentView().subviews().front()->setFrame({ 8, 4, indexPath.item == 0 ? 40.0 : 70.0, 22 });
                return cell;
            }
        } chips;
        grid.view->setDataSource(&chips);
        grid.layout->setEstimatedItemSize({ 30, 30 });
        grid.layout->setMinimumInteritemSpacing(8);
        EXPECT_EQ(framesOf(*grid.view)[0].size, gfx::Size(56, 30));
        EXPECT_EQ(framesOf(*grid.view)[1].size, gfx::Size(86, 30));
        // chips is declared after grid and so is destroyed first; the view must let go of it
        // before that.
        grid.view->setDataSource(nullptr);
    }

} // namespace
} // namespace ui::testing
