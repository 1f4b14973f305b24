/*
 * Covers the two lists of saved cut-outs, a short row for host screens and a full grid, over a
 * store filled with cut-outs of known width. The width of a delivered image therefore tells which
 * item was chosen. Choosing an item starts a decode in the background, so the tests wait with
 * runUntil() before they look at what the delegate, the notification or the editor received.
 * Deletions go through the store, whose notification brings the lists up to date.
 */
#include <gtest/gtest.h>

#include "cutout/LMCutoutManager.h"
#include "cutout/screens/LMCutoutListCell.h"
#include "cutout/screens/LMCutoutListVC.h"
#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "shell/NotificationNames.h"
#include "tests/cutout/support/CutoutScreenTest.h"

namespace cutout_test {
namespace {

    // Keeps the delivered images in order of arrival, so a test can tell that none came, or
    // exactly one.
    class RecordingListDelegate final : public LMCutoutListCellDelegate {
    public:
        void didSelectCutout(ui::View&, const Ref<gfx::Image>& image) override { picked.push_back(image); }
        std::vector<Ref<gfx::Image>> picked;
    };

    class LMCutoutListTest : public CutoutScreenTest {
    protected:
        // Puts a recording screen in the editor's place, so a test can read the inputs the editor
        // was opened with.
        LMCutoutListTest() { registerRecordingScene("PhotoEdit", "LMEditMainVC"); }

        // Cut-outs one millisecond apart; the n-th is n + 1 pixels wide, so the newest is the widest.
        std::vector<std::string> saveCutouts(int count)
        {
            // The clock is held still and moved on by hand. File names come from the time in
            // milliseconds, so each cut-out gets a predictable name of its own, however fast the
            // loop runs.
            base::ScopedFixedNow now(base::Date(1700000000));
            std::vector<std::string> names;
            for (int i = 0; i < count; ++i) {
                now.set(base::Date(1700000000 + i / 1000.0));
                // saveCutout() returns the full path, while the lists hold bare file names, so
                // only the last part is kept. The names come back oldest first, the reverse of the
                // order the lists show.
                auto path = LMCutoutManager::shared().saveCutout(makePhoto({ i + 1, 4 }));
                names.push_back(std::filesystem::path(path).filename().string());
            }
            return names;
        }

        // The row inside a screen on the navigation, as a host table would hold it.
        Ref<LMCutoutListCell> showRow()
        {
            // The row needs a screen around it: it opens the grid on the navigation, and without a
            // delegate it turns to the screen that holds it.
            auto host = base::makeRef<ui::ViewController>();
            auto row = LMCutoutListCell::create();
            row->setFrame({ 0, 0, 390, 150 });
            host->view().addSubview(row);
            navigation->pushViewController(host, false);
            settle();
            return row;
        }

        Ref<LMCutoutListVC> pushGrid(bool isFromGraphics = false, bool isFromStartPage = false)
        {
            auto grid = controls::LMSelectPhotoBaseVC::instantiate<LMCutoutListVC>(LMCutoutListVC::kClassName);
            // Both flags are set before the push, so they are in place when the screen loads and
            // when an item is chosen.
            grid->isFromGraphics = isFromGraphics;
            grid->isFromStartPage = isFromStartPage;
            navigation->pushViewController(grid, false);
            settle();
            return grid;
        }

        ui::AlertController* sheet() const { return presentedAlert(); }
    };

    // The row knows all 25 cut-outs but shows 20: cutoutList holds every name, and itemCount is
    // the limited number that the collection view reports.
    TEST_F(LMCutoutListTest, TheRowShowsTheTwentyNewestAndFollowsTheStore)
    {
        auto names = saveCutouts(25);
        auto row = showRow();
        auto& strip = *row->itemCollectionView;
        EXPECT_EQ(row->cutoutList.size(), 25u);
        EXPECT_EQ(row->itemCount, 20u);
        EXPECT_EQ(strip.numberOfItems(0), 20u);
        // names runs from oldest to newest and the list the other way, so the front of one is the
        // back of the other.
        EXPECT_EQ(row->cutoutList.front(), names.back());

        // A deletion anywhere reaches the row through the store's notification.
        ASSERT_TRUE(LMCutoutManager::shared().deleteCutout(names.back()));
        // Checked without settle(): the row has to be up to date by the time deleteCutout()
        // returns.
        EXPECT_EQ(row->cutoutList.size(), 24u);
        EXPECT_EQ(row->cutoutList.front(), names[23]);

        // Choosing hands the full cut-out to the delegate, none without one (its plain holder takes none).
        row->collectionViewDidSelectItem(strip, { 0, 0 });
        settle();
        auto delegate = std::make_shared<RecordingListDelegate>();
        row->delegate = delegate;
        // 24 cut-outs are left, 24 to 1 pixels wide from the front, so item 2 is the one 22 pixels
        // wide.
        row->collectionViewDidSelectItem(strip, { 0, 2 });
        EXPECT_TRUE(delegate->picked.empty()) << "decoded off the main thread";
        ASSERT_TRUE(runUntil([&] { return !delegate->picked.empty(); }));
        // Exactly one image: the choice made before the delegate was set must not turn up late.
        ASSERT_EQ(delegate->picked.size(), 1u);
        EXPECT_EQ(delegate->picked[0]->pixelSize(), (gfx::IntSize { 22, 4 }));

        // See all opens the grid with the row's flag.
        row->isFromGraphics = true;
        row->onSeeAll();
        settle();
        auto* grid = dynamic_cast<LMCutoutListVC*>(navigation->topViewController());
        ASSERT_TRUE(grid);
        EXPECT_TRUE(grid->isFromGraphics);
        // The grid has no limit of 20 and lists every cut-out that is left.
        EXPECT_EQ(grid->cutoutList.size(), 24u);
    }

    // A row without a delegate hands the cut-out to the screen holding it when that screen takes cut-outs (the
    // photo chooser shows the row that way).
    TEST_F(LMCutoutListTest, ARowWithoutADelegateHandsTheCutoutToItsScreen)
    {
        saveCutouts(3);
        // One object is both the screen and the taker of cut-outs, which is what the row looks for
        // when its own delegate is not set.
        class Holder final : public ui::ViewController, public LMCutoutListCellDelegate {
        public:
            void didSelectCutout(ui::View&, const Ref<gfx::Image>& image) override { picked.push_back(image); }
            std::vector<Ref<gfx::Image>> picked;
        };
        auto holder = base::makeRef<Holder>();
        auto row = LMCutoutListCell::create();
        row->setFrame({ 0, 0, 390, 150 });
        holder->view().addSubview(row);
        navigation->pushViewController(holder, false);
        settle();
        // The row is on screen by now, so it can find the screen that holds it. Of three cut-outs
        // item 0 is the newest, 3 pixels wide.
        row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 0 });
        ASSERT_TRUE(runUntil([&] { return !holder->picked.empty(); }));
        ASSERT_EQ(holder->picked.size(), 1u);
        EXPECT_EQ(holder->picked[0]->pixelSize(), (gfx::IntSize { 3, 4 })) << "the newest";
    }

    // A phone gets three columns and a larger device six: 3 * 116 = 348 of 390 points, and 6 * 125
    // = 750 of 820, with the rest left for spacing. The height is three quarters of the width,
    // rounded down: 125 gives 93.75, so 93.
    TEST_F(LMCutoutListTest, GridItemsFitThreeOrSixColumns)
    {
        struct Case {
            double shorterSide;
            bool isPhone;
            gfx::Size size;
        };
        const Case cases[] = {
            { 390, true, { 116, 87 } },
            { 820, false, { 125, 93 } },
            { 320, true, { 93, 69 } },
        };
        for (const auto& testCase : cases)
            EXPECT_EQ(LMCutoutListVC::itemSize(testCase.shorterSide, testCase.isPhone), testCase.size);
    }

    TEST_F(LMCutoutListTest, TheMoreButtonDeletesAfterConfirmation)
    {
        auto names = saveCutouts(3);
        // The row stays below the grid on the navigation, so the test can see that a deletion made
        // in the grid reaches it too.
        auto row = showRow();
        auto grid = pushGrid();
        auto& collection = *grid->itemCollectionView.lock();
        ASSERT_EQ(collection.numberOfItems(0), 3u);
        // A loose button is enough, since the grid tells which cut-out is meant by the button's
        // tag, the index of the item.
        auto more = ui::Button::create(ui::ButtonType::Custom);

        // Cancel: the sheet has exactly the two actions and changes nothing.
        more->setTag(1);
        grid->didSelectMoreForCutout(*more);
        settle();
        auto* confirm = sheet();
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
        EXPECT_FALSE(confirm->alertTitle());
        ASSERT_EQ(confirm->actions().size(), 2u);
        EXPECT_EQ(confirm->actions()[0]->title(), "Delete");
        EXPECT_EQ(confirm->actions()[0]->style(), ui::AlertActionStyle::Destructive);
        EXPECT_EQ(confirm->actions()[1]->title(), "Cancel");
        EXPECT_EQ(confirm->actions()[1]->style(), ui::AlertActionStyle::Cancel);
        confirm->performAction(*confirm->actions()[1]);
        settle();
        // The list is still whole, so opening the sheet and cancelling it deleted nothing.
        EXPECT_EQ(grid->cutoutList.size(), 3u);

        // Delete: gone from the folder, the grid and the row.
        grid->didSelectMoreForCutout(*more);
        settle();
        confirm = sheet();
        ASSERT_TRUE(confirm);
        confirm->performAction(*confirm->actions()[0]);
        settle();
        // Tag 1 was the middle cut-out, names[1]. The list runs from newest to oldest, so names[2]
        // comes first.
        EXPECT_EQ(grid->cutoutList, (std::vector<std::string> { names[2], names[0] }));
        EXPECT_EQ(collection.numberOfItems(0), 2u);
        EXPECT_EQ(row->cutoutList, grid->cutoutList);
        // The folder is listed in ascending order, hence the reverse of the grid.
        EXPECT_EQ(savedCutouts(), (std::vector<std::string> { names[0], names[2] }));

        // A tag that is no item offers nothing.
        more->setTag(7);
        // Two items are left, so index 7 is out of range, and the grid must ignore it rather than
        // read past its list.
        grid->didSelectMoreForCutout(*more);
        settle();
        EXPECT_FALSE(sheet());
    }

    TEST_F(LMCutoutListTest, AChosenCutoutGoesToTheCanvasOrANewDesign)
    {
        saveCutouts(2);
        // From the sticker catalogue: posted for the canvas, and the catalogue's navigation closes.
        std::vector<Ref<gfx::Image>> posted;
        auto observer = base::NotificationCenter::defaultCenter().addObserver(
            shell::selectedGraphicItemNotification, [&](const base::Notification& notification) {
                // The notification's object can hold any type. The cast by pointer gives null for
                // anything but an image, which is then not recorded and lets the wait below run
                // out.
                if (auto* image = std::any_cast<Ref<gfx::Image>>(&notification.object))
                    posted.push_back(*image);
            });
        // The catalogue is a navigation of its own, presented over the main one, so the test can
        // see whether the whole of it closes and not just the grid.
        auto catalogue = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
        navigation->present(catalogue, false);
        settle();
        auto grid = controls::LMSelectPhotoBaseVC::instantiate<LMCutoutListVC>(LMCutoutListVC::kClassName);
        grid->isFromGraphics = true;
        catalogue->pushViewController(grid, false);
        settle();
        grid->collectionViewDidSelectItem(*grid->itemCollectionView.lock(), { 0, 0 });
        ASSERT_TRUE(runUntil([&] { return !posted.empty(); }));
        // The observer refers to the local list of posted images, so it is removed before that
        // list goes out of scope and before the second part of the test.
        base::NotificationCenter::defaultCenter().removeObserver(observer);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0]->pixelSize(), (gfx::IntSize { 2, 4 }));
        EXPECT_EQ(navigation->presentedViewController(), nullptr);

        // From the start page: a new design with the cut-out.
        auto start = pushGrid(false, true);
        // Item 1 of two is the older cut-out, 1 pixel wide. Together with the 2 pixels above this
        // shows that the index is respected in both ways of opening the grid.
        start->collectionViewDidSelectItem(*start->itemCollectionView.lock(), { 0, 1 });
        ASSERT_TRUE(runUntil([&] { return recordingScreens.contains("LMEditMainVC"); }));
        auto editor = recordingScreens["LMEditMainVC"].lock();
        // Each link is checked before the next is followed, so a missing editor, missing inputs or
        // a missing image fails here and is not read through below.
        ASSERT_TRUE(editor && editor->editorInputs && editor->editorInputs->cutoutImage);
        EXPECT_EQ(editor->editorInputs->cutoutImage->pixelSize(), (gfx::IntSize { 1, 4 }));
    }

} // namespace
} // namespace cutout_test
