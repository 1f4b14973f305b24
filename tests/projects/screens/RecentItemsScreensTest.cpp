/*
 * Checks the rows of recent stickers and images, the full grids behind them, and how a choice or a
 * deletion gets back to the hosting screen. The fake hosts show a row, act as its delegate and
 * keep whatever is chosen. Items are stored one second apart with addresses numbered from 0, and
 * the lists run from newest to oldest, so the highest number comes first. Most expectations rest
 * on that order: among 30 stickers, item 0 is number 29 and item 1 is number 28.
 */
#include <gtest/gtest.h>

#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "projects/screens/LMRecentImageListVC.h"
#include "projects/screens/LMRecentItemsRows.h"
#include "projects/screens/LMRecentStickerListVC.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentImage.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentSticker.h"
#include "shell/NotificationNames.h"
#include "tests/projects/screens/ProjectScreensTest.h"
#include "tests/projects/screens/RecentProjectsHost.h"
#include "tests/support/ViewById.h"

namespace projects_test {
namespace {

    using testing_support::viewById;

    // Stands in for the sticker catalogue and the photo chooser: a row host that records what reaches it.
    class FakeCatalogue : public RecentRowHost<LMRecentStickersCell>, public LMRecentStickersCellDelegate {
    public:
        // The set-up function runs when the table builds a row, not during construction. That
        // matters because shared_from_this() works only once a shared reference owns the object,
        // which is not yet so inside the constructor.
        FakeCatalogue()
            : RecentRowHost(
                refreshRecentStickersNotification, [] { return LMRecentStickersCell::hasRecentStickers(); },
                [this](LMRecentStickersCell& row) {
                    row.isGraphicMode = true;
                    row.delegate = std::dynamic_pointer_cast<LMRecentStickersCellDelegate>(shared_from_this());
                })
        {
        }
        void selectGraphicItem(const Ref<LMRecentSticker>& sticker) override { chosen.push_back(sticker); }
        std::vector<Ref<LMRecentSticker>> chosen;
    };

    class FakeChooser : public RecentRowHost<LMRecentImagesCell>, public LMRecentImagesCellDelegate {
    public:
        FakeChooser()
            : RecentRowHost(
                refreshRecentImagesNotification, [] { return LMRecentImagesCell::hasRecentImages(); },
                [this](LMRecentImagesCell& row) {
                    // The cast goes from the view controller to the delegate interface that the
                    // same object implements, so the row's picks come back to this chooser.
                    row.delegate = std::dynamic_pointer_cast<LMRecentImagesCellDelegate>(shared_from_this());
                })
        {
        }
        void didPickImage(const Ref<gfx::Image>& image, const std::optional<std::string>& address) override
        {
            picked.push_back({ image, address });
        }
        std::vector<std::pair<Ref<gfx::Image>, std::optional<std::string>>> picked;
    };

    class RecentItemsScreensTest : public ProjectScreensTest {
    protected:
        std::vector<std::uint8_t> png(int width, int height, double hue)
        {
            (void)hue;
            return gfx::encodePng(*makeImage(width, height)).valueOrFixme();
        }
        void addStickers(int count)
        {
            for (int i = 0; i < count; ++i) {
                // The clock moves before each sticker, which gives the newest-first order
                // something to sort by.
                advanceSeconds(1);
                auto bytes = png(32, 32, 0.03 * i);
                LMRecentManager::shared().addRecentSticker(
                    std::span<const std::uint8_t>(bytes), "https://stickers.invalid/" + std::to_string(i), false);
            }
        }
        // The given width and height are what gets recorded; the picture itself is 40 by 30
        // whatever they are. Passing zeros therefore stores an image with no known size. The
        // prefix keeps a second batch from repeating the addresses of the first, as both count
        // from 0.
        void addImages(int count, int width = 40, int height = 30, const std::string& prefix = "")
        {
            for (int i = 0; i < count; ++i) {
                advanceSeconds(1);
                auto bytes = png(40, 30, 0.03 * i);
                LMRecentManager::shared().addRecentImage(std::span<const std::uint8_t>(bytes),
                    "https://images.invalid/" + prefix + std::to_string(i) + ".png", width, height);
            }
        }
        // Gives null when the top screen is of another kind. The pointer does not own the screen,
        // so it is good only while something else, such as the navigation stack, keeps it.
        template<typename Grid> Grid* pushedGrid()
        {
            return dynamic_cast<Grid*>(navigation->viewControllers().back().get());
        }
    };

    TEST_F(RecentItemsScreensTest, StickersRowLoadsOnTheNextTurnAndTheGridHoldsAll)
    {
        addStickers(30);
        auto catalogue = base::makeRef<FakeCatalogue>();
        show(catalogue);
        auto row = catalogue->shownRow.lock();
        ASSERT_NE(row, nullptr);
        // The row stops at the 20 newest, numbers 29 down to 10, while the grid below lists all
        // 30.
        EXPECT_EQ(row->imageList.size(), 20u);
        EXPECT_EQ(row->imageList.front()->url, "https://stickers.invalid/29");
        tapView(viewById<ui::Button>(*row, "btnSeeAll"));
        auto* grid = pushedGrid<LMRecentStickerListVC>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->grid.list.size(), 30u);
        // The item size belongs to the flow layout, so the general layout type has to be cast
        // before it can be read.
        auto flow = dynamic_cast<ui::CollectionViewFlowLayout*>(
            &grid->grid.imagesCollectionView.lock()->collectionViewLayout());
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->itemSize(), gfx::Size(100, 100));

        // A row choice goes to the catalogue.
        navigation->popViewController(false);
        settle();
        // The row is still usable after the pop, because its host stayed on the stack beneath the
        // grid.
        tapItem(*row->itemCollectionView.lock(), 1);
        ASSERT_EQ(catalogue->chosen.size(), 1u);
        EXPECT_EQ(catalogue->chosen[0]->url, "https://stickers.invalid/28");
    }

    TEST_F(RecentItemsScreensTest, StickerGridSelectsDeletesAndTheHostHidesAnEmptyRow)
    {
        addStickers(2);
        auto catalogue = base::makeRef<FakeCatalogue>();
        show(catalogue);
        ASSERT_TRUE(catalogue->hasItems);
        auto grid = LMPhotoEditBaseVC::instantiate<LMRecentStickerListVC>();
        navigation->pushViewController(grid, false);
        settle();
        auto& g = grid->grid;
        auto view = g.imagesCollectionView.lock();
        tapView(*g.header.select.lock());
        EXPECT_FALSE(g.header.remove.lock()->isEnabled());
        tapItem(*view, 0);
        // The second tap on the same item takes its mark away again, so the selection is back to
        // empty.
        tapItem(*view, 0);
        EXPECT_TRUE(g.selectedList.empty());
        // With nothing selected the delete button is dimmed to 0.6 as well as disabled.
        EXPECT_DOUBLE_EQ(g.header.remove.lock()->alpha(), 0.6);
        tapItem(*view, 1);
        tapItem(*view, 0);
        EXPECT_EQ(g.selectedList.size(), 2u);
        // The selection keeps the order of the taps, not of the grid: item 1 was tapped first, so
        // it leads.
        EXPECT_EQ(g.selectedList[0]->id, g.list[1]->id);
        tapView(*g.header.remove.lock());
        EXPECT_EQ(presentedAlert()->alertTitle(), "Delete 2 stickers? This can't be undo.");
        ASSERT_TRUE(chooseAlertAction("Delete"));
        EXPECT_TRUE(g.list.empty());
        EXPECT_FALSE(g.isSelectMode);
        // The host changes its flag only on loading and in reload(), so a false value here means
        // that the deletion posted the refresh notification and the host heard it from under the
        // grid.
        EXPECT_FALSE(catalogue->hasItems);
        // Deleting must remove the stored files as well as the entries.
        EXPECT_TRUE(namesIn(documents() / "recent_assets").empty());
    }

    TEST_F(RecentItemsScreensTest, LeavingSelectModeClearsTheMarks)
    {
        addStickers(3);
        auto grid = LMPhotoEditBaseVC::instantiate<LMRecentStickerListVC>();
        show(grid);
        auto& g = grid->grid;
        // The one button both enters and leaves select mode, so the three taps below go in, out
        // and in again.
        auto select = g.header.select.lock();
        tapView(*select);
        tapItem(*g.imagesCollectionView.lock(), 2);
        tapView(*select);
        EXPECT_TRUE(g.selectedList.empty());
        tapView(*select);
        // The visible cells are looked at as well as the list, since emptying the list does not by
        // itself hide a mark already drawn in a cell.
        for (auto* cell : g.imagesCollectionView.lock()->visibleCells())
            EXPECT_TRUE(cell->contentView().viewWithTag(101)->isHidden());
    }

    TEST_F(RecentItemsScreensTest, ChoosingAStickerFromTheGridPostsItAndClosesTheCatalogue)
    {
        addStickers(2);
        // The catalogue is presented in its own navigation controller over the editor.
        show(base::makeRef<ui::ViewController>());
        auto catalogueNavigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
        navigation->present(catalogueNavigation, false);
        settle();
        auto grid = LMPhotoEditBaseVC::instantiate<LMRecentStickerListVC>();
        catalogueNavigation->pushViewController(grid, false);
        settle();
        std::vector<Ref<LMRecentSticker>> posted;
        // There is no row delegate in this arrangement, so the choice is caught as a notification.
        // The pointer form of any_cast gives null for an object of another type, which leaves the
        // list empty instead of throwing.
        auto observer = base::NotificationCenter::defaultCenter().addObserver(
            shell::selectedGraphicItemNotification, [&](const base::Notification& note) {
                if (auto* sticker = std::any_cast<Ref<LMRecentSticker>>(&note.object))
                    posted.push_back(*sticker);
            });
        tapItem(*grid->grid.imagesCollectionView.lock(), 0);
        // The observer writes to a local list, so it is removed before the assertion below, which
        // would leave the test early on failure.
        base::NotificationCenter::defaultCenter().removeObserver(observer);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0]->url, "https://stickers.invalid/1");
        // The whole catalogue must close, not just the grid: nothing may still be presented over
        // the editor.
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
    }

    TEST_F(RecentItemsScreensTest, ImagesRowAndGridHandThePickToTheChooser)
    {
        addImages(25);
        // Added last, the image without a size is the newest and takes item 0. Numbers 24 down to
        // 0 follow from item 1, making 26 in all.
        addImages(1, 0, 0, "unsized-");
        auto chooser = base::makeRef<FakeChooser>();
        show(chooser);
        auto row = chooser->shownRow.lock();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->imageList.size(), 20u);
        double height = row->itemCollectionView.lock()->bounds().height();
        EXPECT_EQ(row->itemSize(0), gfx::Size(100, height));
        // A known size keeps its shape at the row's height: 40 by 30 in a row 120 high is 160
        // wide. The image without a size gets a width of 100 instead.
        EXPECT_EQ(row->itemSize(1), gfx::Size(height * 40 / 30, height));

        tapItem(*row->itemCollectionView.lock(), 1);
        ASSERT_EQ(chooser->picked.size(), 1u);
        EXPECT_EQ(chooser->picked[0].second, "https://images.invalid/24.png");
        EXPECT_NE(chooser->picked[0].first, nullptr);

        tapView(viewById<ui::Button>(*row, "btnSeeAll"));
        auto* grid = pushedGrid<LMRecentImageListVC>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->grid.list.size(), 26u);
        auto view = grid->grid.imagesCollectionView.lock();
        // The grid treats a missing size differently from the row, answering 1 by 1 where the row
        // answers 100 by its height.
        EXPECT_EQ(grid->grid.collectionViewSizeForItem(*view, view->collectionViewLayout(), { 0, 0 }), gfx::Size(1, 1));
        tapItem(*view, 2);
        ASSERT_EQ(chooser->picked.size(), 2u);
        // Item 0 has no size and item 1 is number 24, so item 2 is number 23. The pick made in the
        // grid reaches the same chooser as the one made in the row.
        EXPECT_EQ(chooser->picked[1].second, "https://images.invalid/23.png");

        // A recent image whose file is gone does nothing.
        std::filesystem::remove(documents() / "recent_assets" / grid->grid.list[3]->fileName);
        // The entry is still listed without its file, so the tap does reach an item, but no pick
        // may follow.
        tapItem(*view, 3);
        EXPECT_EQ(chooser->picked.size(), 2u);

        tapView(*grid->grid.header.select.lock());
        tapItem(*view, 0);
        tapView(*grid->grid.header.remove.lock());
        EXPECT_EQ(presentedAlert()->alertTitle(), "Delete 1 images? This can't be undo.");
        ASSERT_TRUE(chooseAlertAction("Delete"));
        EXPECT_EQ(grid->grid.list.size(), 25u);
        EXPECT_EQ(row->imageList.size(), 20u);
        // Item 0 was the image without a size, so number 24 moves to the front. Images remain and
        // the host's flag stays true, so its observer does not reload the table; the row's list
        // has to be brought up to date without that.
        EXPECT_EQ(row->imageList.front()->url, "https://images.invalid/24.png");
    }

} // namespace
} // namespace projects_test
