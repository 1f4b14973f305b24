/*
 * Drives a picker strip through selections, taps, drags and reloads, and checks what it measures,
 * where it comes to rest and whom it tells. One object supplies the titles and records the
 * selections; a test that changes the list calls reloadData so that the picker takes it in.
 * Movement takes time, so the host's clock has to be moved on, or left to settle, before resting
 * offsets or cells are read. Expected widths are measured with the font the fixture gives the
 * picker, so they are not tied to fixed numbers.
 */
#include "controls/WheelPickerView.h"

#include <cmath>

#include "ControlsTestSupport.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/window/Screen.h"

namespace controls::testing {
namespace {

    class Titles : public WheelPickerViewDataSource, public WheelPickerViewDelegate {
    public:
        size_t numberOfItemsInPickerView(WheelPickerView&) override { return titles.size(); }
        // The checked access throws for an index past the end, so a picker that asks for an item
        // the list no longer has fails the test instead of reading stray memory.
        std::optional<std::string> titleForItem(WheelPickerView&, size_t item) override { return titles.at(item); }
        void pickerViewDidSelectItem(WheelPickerView&, size_t item) override { selected.push_back(item); }
        std::optional<gfx::Size> marginForItem(WheelPickerView&, size_t) override { return margin; }

        std::vector<std::string> titles { "COLOR", "GRADIENT", "PATTERN", "TEXTURE", "BACKGROUND", "IMAGE" };
        std::vector<size_t> selected;
        // While this is empty the delegate names no margin, and an item is as wide as its text
        // plus the spacing.
        std::optional<gfx::Size> margin;
    };

    class WheelPickerViewTest : public ControlsTest {
    protected:
        // At 390 points wide the strip has its middle at 195, the number the tap and drag tests
        // look for. Both fonts are the same, so an item's width does not change when it is
        // highlighted; titleWidth repeats this font and has to change along with it.
        WheelPickerViewTest()
        {
            picker = WheelPickerView::create({ 0, 100, 390, 40 });
            picker->setDataSource(&titles);
            picker->setDelegate(&titles);
            picker->setFont(text::Font::boldSystemFont(13));
            picker->setHighlightedFont(text::Font::boldSystemFont(13));
            picker->setInteritemSpacing(25);
            picker->setPickerViewStyle(WheelPickerViewStyle::flat);
            picker->setMaskDisabled(false);
            showView(picker);
        }

        // The huge box keeps a title from wrapping. The width is rounded up to whole points as the
        // picker's is, or the exact comparisons would be off by a fraction.
        double titleWidth(const std::string& title)
        {
            text::TextAttributes attributes;
            attributes.font = text::Font::boldSystemFont(13);
            return std::ceil(
                text::TextLayout::boundingRect(text::AttributedString(title, attributes), { 1e9, 1e9 }).size.width);
        }

        Titles titles;
        Ref<WheelPickerView> picker;
    };

    TEST_F(WheelPickerViewTest, ItemWidthsInsetsAndOffsets)
    {
        double w0 = 25 + titleWidth("COLOR");
        double w1 = 25 + titleWidth("GRADIENT");
        double w2 = 25 + titleWidth("PATTERN");
        double last = 25 + titleWidth("IMAGE");
        EXPECT_DOUBLE_EQ(picker->itemSize(0).width, w0);
        EXPECT_DOUBLE_EQ(picker->itemSize(0).height, 40);
        // Each inset is half the room left beside the first or the last item, which lets both of
        // them reach the middle of the strip.
        auto insets = picker->sectionInsets();
        EXPECT_DOUBLE_EQ(insets.left, (390 - w0) / 2);
        EXPECT_DOUBLE_EQ(insets.right, (390 - last) / 2);
        EXPECT_DOUBLE_EQ(picker->contentOffsetForItem(0), 0);
        // With widths of 80, 100 and 90, say, the offset is 80 + 100 - (80 - 90) / 2 = 185. The
        // left inset is then 155, the item's centre lies at 155 + 180 + 45 = 380, and 380 - 185 is
        // 195, the middle.
        EXPECT_DOUBLE_EQ(picker->contentOffsetForItem(2), w0 + w1 - (w0 - w2) / 2);
        titles.margin = gfx::Size { 4, 2 };
        // The margin of 4 counts on both sides, hence 8. It shows without a reload, because the
        // size is worked out anew with the delegate's present answer.
        EXPECT_DOUBLE_EQ(picker->itemSize(0).width, w0 + 8);
    }

    TEST_F(WheelPickerViewTest, SelectionNotifiesAndPlaysHapticOnlyWhenAsked)
    {
        // The third argument asks for the delegate to be told and the fourth for the haptic. The
        // reload that follows must add neither.
        picker->selectItem(0, false, true, false);
        picker->reloadData();
        EXPECT_EQ(titles.selected, (std::vector<size_t> { 0 }));
        EXPECT_EQ(picker->feedbackGeneratorForTesting().selectionCountForTesting(), 0u);
        picker->selectItem(3, true, false, true);
        EXPECT_EQ(titles.selected.size(), 1u);
        EXPECT_EQ(picker->feedbackGeneratorForTesting().selectionCountForTesting(), 1u);
        EXPECT_EQ(picker->selectedItem(), 3u);
        // Selecting the selected item again notifies again.
        picker->selectItem(3, false);
        // Left out, the third argument means that the delegate is told. The 0 comes from the first
        // call and the 3 from this one; the silent call between them left no entry.
        EXPECT_EQ(titles.selected, (std::vector<size_t> { 0, 3 }));
    }

    TEST_F(WheelPickerViewTest, TapSelectsWithoutHapticAndCentresTheItem)
    {
        picker->selectItem(0, false, true, false);
        picker->reloadData();
        host->advance(0.1);
        auto* cell = picker->collectionView().cellForItem(ui::IndexPath(0, 1));
        ASSERT_TRUE(cell);
        // Converting to a null view gives window coordinates, which is where the tap is placed.
        host->tap(cell->convertPointToView({ cell->bounds().midX(), cell->bounds().midY() }, nullptr));
        host->advance(0.5);
        EXPECT_EQ(titles.selected.back(), 1u);
        EXPECT_EQ(picker->feedbackGeneratorForTesting().selectionCountForTesting(), 0u);
        // Looked up again, since the strip has scrolled and the item may by now be shown by
        // another cell object.
        auto* centred = picker->collectionView().cellForItem(ui::IndexPath(0, 1));
        ASSERT_TRUE(centred);
        EXPECT_NEAR(centred->convertPointToView({ centred->bounds().midX(), 0 }, picker.get()).x, 195, 1);
    }

    TEST_F(WheelPickerViewTest, DragSnapsToTheCentredItemWithHaptic)
    {
        picker->selectItem(0, false, true, false);
        picker->reloadData();
        host->advance(0.1);
        // The strip covers y from 100 to 140, so 120 is on it. Moving 150 points to the left
        // brings later items to the middle. Where it stops depends on the text widths, so the
        // checks take whichever item was selected and ask that it be centred.
        host->drag({ 300, 120 }, { 150, 120 }, 0.5);
        host->advance(3);
        ASSERT_FALSE(titles.selected.empty());
        EXPECT_GT(titles.selected.back(), 0u);
        EXPECT_GE(picker->feedbackGeneratorForTesting().selectionCountForTesting(), 1u);
        auto* cell = picker->collectionView().cellForItem(ui::IndexPath(0, picker->selectedItem()));
        ASSERT_TRUE(cell);
        EXPECT_NEAR(cell->convertPointToView({ cell->bounds().midX(), 0 }, picker.get()).x, 195, 1.5);
    }

    // A strip that keeps its leading items in view rests with the first item at its leading edge for the first
    // item and any item that shows whole from there; a lone item stays centred.
    TEST_F(WheelPickerViewTest, KeepingLeadingItemsRestsAtTheFirstItem)
    {
        picker->setKeepsLeadingItemsInView(true);
        struct Case {
            std::vector<std::string> titles;
            size_t item;
            bool atLeadingEdge;
        } cases[] = {
            { { "COLOR", "GRADIENT", "PATTERN" }, 0, true },
            { { "COLOR", "GRADIENT", "PATTERN" }, 1, true },
            { { "COLOR" }, 0, false },
        };
        for (const auto& c : cases) {
            // Number of titles plus ten times the item gives each row its own label: 3, 13 and 1.
            SCOPED_TRACE(c.titles.size() + 10 * c.item);
            titles.titles = c.titles;
            picker->reloadData();
            picker->selectItem(c.item, false, false, false);
            host->settle();
            // The items begin after the left inset, so scrolling by exactly that inset puts the
            // first one at the edge. The lone item keeps its centring offset, which is 0 for item
            // 0.
            double expected = c.atLeadingEdge ? picker->sectionInsets().left : picker->contentOffsetForItem(c.item);
            EXPECT_NEAR(picker->collectionView().contentOffset().x, expected, 0.5);
        }
    }

    // On the tablet a strip whose items all fit shows them all, centred as a group and unfaded, and a selection
    // leaves it still; a strip too narrow for them, and every strip on the phone, centres the selection.
    TEST_F(WheelPickerViewTest, TabletStripShowsEveryItemThatFits)
    {
        struct Case {
            const char* name;
            bool pad;
            double width;
            bool showsAll;
        } cases[] = {
            { "tablet, room for all", true, 820, true },
            { "tablet, too narrow", true, 390, false },
            { "phone, as wide as a tablet", false, 820, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ui::Screen::main().configure(c.pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
            picker->setFrame({ 0, 100, c.width, 40 });
            picker->reloadData();
            // A late item is chosen because item 0 is centred at offset 0, which is also where the
            // strip that shows everything rests; the two behaviours would look the same.
            picker->selectItem(4, false, false, false);
            host->settle();
            EXPECT_EQ(picker->showsAllItems(), c.showsAll);
            auto& strip = picker->collectionView();
            auto* mask = dynamic_cast<ui::GradientLayer*>(strip.layer().mask().get());
            ASSERT_TRUE(mask);
            if (!c.showsAll) {
                EXPECT_NEAR(strip.contentOffset().x, picker->contentOffsetForItem(4), 0.5) << "the selection centred";
                EXPECT_EQ(mask->locations(), (std::vector<double> { 0, 0.33, 0.66, 1.0 }));
                continue;
            }
            EXPECT_NEAR(strip.contentOffset().x, 0, 1e-6);
            EXPECT_EQ(mask->locations(), (std::vector<double> { 0, 0, 1, 1 })) << "nothing fades";
            // An item's size already includes the spacing, so the plain sum is the width of the
            // whole group.
            double total = 0;
            for (size_t i = 0; i < titles.titles.size(); ++i)
                total += picker->itemSize(i).width;
            for (size_t i = 0; i < titles.titles.size(); ++i) {
                auto* cell = strip.cellForItem(ui::IndexPath(0, i));
                ASSERT_TRUE(cell) << "item " << i << " is shown";
                auto frame = cell->convertRectToView(cell->bounds(), picker.get());
                EXPECT_GE(frame.minX(), 0) << "item " << i;
                EXPECT_LE(frame.maxX(), c.width) << "item " << i;
                if (i == 0) {
                    EXPECT_NEAR(frame.minX(), (c.width - total) / 2, 0.5) << "the group is centred";
                }
            }
        }
    }

    TEST_F(WheelPickerViewTest, ReloadClampsASelectionTheListNoLongerHolds)
    {
        picker->selectItem(3, false, false, false);
        // The picker keeps its selection of 3 until the reload, which moves it to the last item
        // left, 1. With an empty list it reads 0 although there is no item 0, so the count has to
        // be checked before that number is used.
        titles.titles = { "ONE", "TWO" };
        picker->reloadData();
        EXPECT_EQ(picker->selectedItem(), 1u);
        titles.titles.clear();
        picker->reloadData();
        EXPECT_EQ(picker->selectedItem(), 0u);
        host->settle();
        EXPECT_EQ(picker->collectionView().numberOfSections(), 0u);
    }

    TEST_F(WheelPickerViewTest, WheelGeometryAndMask)
    {
        EXPECT_DOUBLE_EQ(WheelPickerView::wheelAngle(0, 195), 0);
        // The three values fit the first argument divided by four times the second: 97.5 / 780 is
        // 0.125.
        EXPECT_DOUBLE_EQ(WheelPickerView::wheelAngle(97.5, 195), 0.125);
        EXPECT_DOUBLE_EQ(WheelPickerView::wheelAngle(195, 195), 0.25);
        EXPECT_EQ(picker->viewDepth(), 1000);
        EXPECT_EQ(picker->collectionView().layer().sublayerTransform(), gfx::Transform3D::identity())
            << "the perspective takes effect only when the depth is assigned";
        picker->setViewDepth(500);
        EXPECT_EQ(picker->viewDepth(), 500);
        // This is -1 / 500. A depth of 0 cannot be divided by, so it gives the identity instead,
        // which means no perspective.
        EXPECT_DOUBLE_EQ(picker->collectionView().layer().sublayerTransform().m34, -0.002);
        picker->setViewDepth(0);
        EXPECT_EQ(picker->collectionView().layer().sublayerTransform(), gfx::Transform3D::identity());
        ASSERT_TRUE(picker->collectionView().layer().mask());
        picker->setMaskDisabled(true);
        EXPECT_FALSE(picker->collectionView().layer().mask());
    }

} // namespace
} // namespace controls::testing
