/*
 * Drives the home's recent-projects row and the full recent grid with taps, then checks what they
 * list, how items are sized, and what selecting, copying and deleting leave in the stores. A test
 * fills the stores through addProject or addWebRecent, shows a row host or a grid, and lets the
 * loop settle before it reads anything that changes on a notification. The screens read the shared
 * managers, so the same data can be checked from the screen's list, from the database and on disk.
 * Removing a recent entry is kept apart from removing a project: the folder and its row are
 * expected to survive.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "projects/screens/LMRecentProjectListVC.h"
#include "projects/screens/LMRecentProjectsCell.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "shell/AppData.h"
#include "shell/AppEnumerations.h"
#include "tests/projects/screens/ProjectScreensTest.h"
#include "tests/projects/screens/RecentProjectsHost.h"
#include "tests/support/ViewById.h"

namespace projects_test {
namespace {

    using testing_support::viewById;

    // The app target is shared by the whole process, so the fixture remembers it at construction
    // and the destructor puts it back. A test that stops half-way through trying editions then
    // leaves nothing behind for the tests after it.
    class RecentProjectsScreensTest : public ProjectScreensTest {
    protected:
        ~RecentProjectsScreensTest() override { shell::AppData::shared().appTarget = m_target; }

        // Keeps the order of the records, so one comparison with a list of ids checks membership,
        // order and length together.
        std::vector<std::string> recentIds(const std::vector<Ref<LMRecentProject>>& list)
        {
            std::vector<std::string> ids;
            for (auto& record : list)
                ids.push_back(record->projectId);
            return ids;
        }
        // A recent project known only by its document copy and a web thumbnail.
        void addWebRecent(const std::string& projectId)
        {
            // The clock moves on first, so this entry is newer than what was saved before it and
            // comes first in the list.
            advanceSeconds(1);
            // The raw strings supply the JSON around the id: for web-1 the text becomes
            // {"id":"web-1"}. The id is not escaped, so it must hold no quotes or backslashes.
            std::string document = R"({"id":")" + projectId + R"("})";
            // The span only views the bytes of the local string, which therefore has to stay alive
            // and unchanged during the call.
            LMRecentManager::shared().saveRecentProject(projectId,
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(document.data()), document.size()),
                "https://example.invalid/thumb.png", 0, 0, false, false);
        }
        // Returns the strong reference to the host, while the row is reached through the host's
        // weak shownRow. A test has to lock that anew once the table has built a row, and there is
        // none as long as no recent project exists.
        Ref<RecentRowHost<LMRecentProjectsCell>> showRowHost()
        {
            // The host gets the notification it answers to, the question that decides whether the
            // table has a row at all, and a step that sets up the row as the start page does.
            auto host = base::makeRef<RecentRowHost<LMRecentProjectsCell>>(
                refreshRecentProjectsNotification, [] { return LMRecentProjectsCell::hasRecentProjects(); },
                [](LMRecentProjectsCell& row) { row.isFromStartPage = true; });
            show(host);
            return host;
        }
        // Read when the fixture is constructed, which googletest does anew for each test, so it
        // holds the target in force before the test body runs.
        shell::LM_APP_TARGET m_target { shell::AppData::shared().appTarget };
    };

    // Checks that the limit of twenty belongs to the row alone: the grid opened from it loads its
    // own, longer list.
    TEST_F(RecentProjectsScreensTest, RowShowsTheTwentyNewestAndTheGridAll)
    {
        std::vector<std::string> ids;
        // Widths run from 60 to 84 and the last argument from 0 to 0.96, so no two of the 25
        // projects are made from the same values.
        for (int i = 0; i < 25; ++i)
            ids.push_back(addProject(60 + i, 60, 0.04 * i));
        // The ids were gathered oldest first. Reversed, ids[0] is the project made with i = 24,
        // which matches the newest-first order of both lists.
        std::reverse(ids.begin(), ids.end());
        auto rowHost = showRowHost();
        auto row = rowHost->shownRow.lock();
        ASSERT_NE(row, nullptr);
        // The twenty expected ids are those made with i from 24 down to 5; the five oldest appear
        // in the grid only.
        EXPECT_EQ(recentIds(row->projectList), std::vector<std::string>(ids.begin(), ids.begin() + 20));
        EXPECT_EQ(row->itemCollectionView.lock()->numberOfItems(0), 20u);

        // The button pushes the grid on the navigation, so the last controller there has to be the
        // grid. Any other screen makes the cast null and stops the test before it is used.
        tapView(viewById<ui::Button>(*row, "btnSeeAll"));
        auto grid = std::dynamic_pointer_cast<LMRecentProjectListVC>(navigation->viewControllers().back());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(recentIds(grid->projectList), ids);
        // A pushed grid needs a way back, and outside select mode there is nothing to remove.
        EXPECT_FALSE(grid->header.back.lock()->isHidden());
        EXPECT_TRUE(grid->header.remove.lock()->isHidden());
    }

    // Covers the two numbers behind the row's layout: the height chosen by edition, and the item
    // width that follows from that height and the thumbnail's proportions.
    TEST_F(RecentProjectsScreensTest, RowHeightAndItemWidthsByEditionAndThumbnail)
    {
        struct Case {
            const char* edition;
            double height;
        };
        for (auto& c : std::vector<Case> { { "emoji", 75 }, { "icon", 90 }, { "meme", 150 } }) {
            // collectionHeight is static and follows the shared target, so changing the target is
            // enough and no row has to be shown for this part.
            shell::AppData::shared().appTarget = *shell::appTargetFromRawValue(c.edition);
            EXPECT_EQ(LMRecentProjectsCell::collectionHeight(), c.height) << c.edition;
        }
        // The loop leaves the meme edition set. Without going back, the row shown below would be
        // laid out with that edition's height.
        shell::AppData::shared().appTarget = m_target;
        addProject(120, 60, 0.2);
        addWebRecent("web-1");
        auto rowHost = showRowHost();
        auto row = rowHost->shownRow.lock();
        ASSERT_NE(row, nullptr);
        // Widths are compared with the height the row really got, so the checks hold for any
        // edition. Item 0 is web-1, saved last and without a known picture size, so it is 1 wide.
        // Item 1 is 120 by 60, a ratio of 2, so a height of 90 gives a width of 180. Index 2 lies
        // past the two entries and gets 1 by 1.
        double height = row->itemCollectionView.lock()->bounds().height();
        EXPECT_EQ(row->itemSize(0), gfx::Size(1, height));
        EXPECT_EQ(row->itemSize(1), gfx::Size(2 * height, height));
        EXPECT_EQ(row->itemSize(2), gfx::Size(1, 1));
    }

    // A white design on the white home still shows where its picture ends, as on the projects page.
    TEST_F(RecentProjectsScreensTest, AWhiteThumbnailShowsItsEdge)
    {
        addProject(120, 120, -1);
        auto rowHost = showRowHost();
        // The home's page is white.
        rowHost->table->setBackgroundColor(gfx::Color::white());
        auto row = rowHost->shownRow.lock();
        ASSERT_NE(row, nullptr);
        // The cell exists only after the table and the collection inside it have been laid out, so
        // the loop has to settle before it is asked for.
        settle();
        auto* cell = row->itemCollectionView.lock()->cellForItem({ 0, 0 });
        ASSERT_NE(cell, nullptr);
        auto shot = host->snapshot();
        ASSERT_TRUE(shot);
        // Converting to no particular view gives window coordinates, the ones in which the
        // snapshot is sampled below.
        auto card = cell->convertRectToView(cell->bounds(), nullptr);
        // The lines cross each side at its midpoint, away from the corners, where two edges would
        // meet in one sample.
        double middle = card.minY() + card.height() / 2;
        double centre = card.minX() + card.width() / 2;
        // Across each side, from the page outside to the picture inside.
        struct Case {
            const char* side;
            gfx::Point outside;
            gfx::Point inside;
        };
        // Each line is 4 units long, half outside and half inside. For a card whose left side is
        // at 10, the left line runs from 8 to 12 and crosses the edge in its middle.
        const Case cases[] = {
            { "left", { card.minX() - 2, middle }, { card.minX() + 2, middle } },
            { "right", { card.maxX() + 2, middle }, { card.maxX() - 2, middle } },
            { "top", { centre, card.minY() - 2 }, { centre, card.minY() + 2 } },
            { "bottom", { centre, card.maxY() + 2 }, { centre, card.maxY() - 2 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.side);
            // A line that starts and ends at the same point reads just that point. The darker of
            // the two ends becomes the reference, so a card or page that is dark as a whole cannot
            // pass for an edge. With both ends at 250, something between them has to read below
            // 220.
            int white = std::min(darkestOnLine(*shot, c.outside, c.outside), darkestOnLine(*shot, c.inside, c.inside));
            EXPECT_LT(darkestOnLine(*shot, c.outside, c.inside), white - 30) << "the picture's edge is not seen";
        }
        screenshot("recent-white-thumbnail");
    }

    TEST_F(RecentProjectsScreensTest, HostShowsTheRowOnlyWithRecentProjects)
    {
        // The host is shown while the store is still empty, so the row has to arrive through the
        // refresh and cannot come from the first load.
        auto rowHost = showRowHost();
        EXPECT_FALSE(rowHost->hasItems);
        EXPECT_EQ(rowHost->table->numberOfRows(0), 0u);
        auto id = addProject(60, 60, 0.2);
        // The host follows the change on the loop, so its state is read after settling, here and
        // after the deletion.
        settle();
        EXPECT_TRUE(rowHost->hasItems);
        auto row = rowHost->shownRow.lock();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(recentIds(row->projectList), (std::vector<std::string> { id }));
        // Taking away the last recent entry has to bring the host back to its empty state.
        LMRecentManager::shared().deleteRecentProject(*row->projectList[0], true);
        settle();
        EXPECT_FALSE(rowHost->hasItems);
    }

    // Walks through select mode in one go: entering, marking, cancelling, deleting and leaving.
    // The later steps rely on what the earlier ones left in the grid.
    TEST_F(RecentProjectsScreensTest, SelectModeAndDeletingSelectedEntries)
    {
        // The second project is saved later, so b is item 0 and a is item 1.
        auto a = addProject(60, 60, 0.1);
        auto b = addProject(60, 90, 0.4);
        auto grid = LMProjectsBaseVC::instantiate<LMRecentProjectListVC>();
        show(grid);
        auto select = grid->header.select.lock();
        auto remove = grid->header.remove.lock();
        tapView(*select);
        EXPECT_TRUE(grid->isSelectMode);
        EXPECT_TRUE(select->isSelected());
        EXPECT_TRUE(grid->header.back.lock()->isHidden());
        EXPECT_FALSE(remove->isHidden());
        // With nothing marked the remove button is visible but disabled and dimmed to 0.6; the
        // first mark enables it and makes it fully opaque.
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_DOUBLE_EQ(remove->alpha(), 0.6);
        tapItem(viewById<ui::CollectionView>(*grid, "projectsCollectionView"), 0);
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_DOUBLE_EQ(remove->alpha(), 1.0);
        auto* cell = dynamic_cast<LMRecentProjectCell*>(
            viewById<ui::CollectionView>(*grid, "projectsCollectionView").cellForItem({ 0, 0 }));
        ASSERT_NE(cell, nullptr);
        // The flag and the visible check mark are checked separately, since the cell could hold
        // one without showing the other.
        EXPECT_TRUE(cell->isChecked);
        EXPECT_FALSE(viewById<ui::ImageView>(*cell, "igvCheckmark").isHidden());

        tapView(*remove);
        EXPECT_EQ(presentedAlert()->alertTitle(), "Delete 1 projects? This can't be undo.");
        // Cancelling keeps the mark, which is why remove can be tapped again below without
        // selecting anything first.
        ASSERT_TRUE(chooseAlertAction("Cancel"));
        EXPECT_TRUE(grid->isSelectMode);
        // Cleared here so that the count below covers the confirmed deletion alone.
        m_notifications.clear();
        tapView(*remove);
        ASSERT_TRUE(chooseAlertAction("Delete"));
        // Item 0 was b, so a is what remains.
        EXPECT_EQ(recentIds(grid->projectList), (std::vector<std::string> { a }));
        EXPECT_FALSE(grid->isSelectMode);
        EXPECT_FALSE(select->isSelected());
        EXPECT_EQ(m_notifications.count(refreshRecentProjectsNotification), 1u);
        // Only the recent entry goes: the project stays stored.
        EXPECT_TRUE(std::filesystem::exists(projectsFolder() / b));
        EXPECT_EQ(database().getAllProjects().size(), 2u);

        // Leaving select mode clears the marks.
        tapView(*select);
        // Marks the remaining entry, leaves select mode and enters it again. The marks are read
        // after the second entry, so a mark that was merely hidden on leaving would show up here.
        tapItem(viewById<ui::CollectionView>(*grid, "projectsCollectionView"), 0);
        tapView(*select);
        tapView(*select);
        for (auto& record : grid->projectList)
            EXPECT_FALSE(record->isSelected);
    }

    // Follows a web entry and a local project through their sheets. The sheet depends on the kind
    // of entry, and a copy has to reach both the recent list and the database.
    TEST_F(RecentProjectsScreensTest, SheetEntriesCopyAndDelete)
    {
        auto local = addProject(60, 90, 0.3);
        addWebRecent("web-1");
        auto grid = LMProjectsBaseVC::instantiate<LMRecentProjectListVC>();
        show(grid);
        ASSERT_EQ(grid->projectList.size(), 2u);
        // The collection view stays the same through the reloads, so its address can be kept.
        // Cells are asked for again after a change, because an index may then stand for another
        // entry.
        auto* view = &viewById<ui::CollectionView>(*grid, "projectsCollectionView");
        auto* webCell = dynamic_cast<LMRecentProjectCell*>(view->cellForItem({ 0, 0 }));
        ASSERT_NE(webCell, nullptr);
        EXPECT_EQ(webCell->recentProject->projectId, "web-1");
        // Without a known thumbnail size the grid falls back to a square of 1 by 1.
        EXPECT_EQ(grid->collectionViewSizeForItem(*view, view->collectionViewLayout(), { 0, 0 }), gfx::Size(1, 1));
        webCell->onMore();
        settle();
        // The web entry has no local project to duplicate, so its sheet offers no copy; the local
        // one below does.
        EXPECT_EQ(alertActionTitles(), (std::vector<std::string> { "Open", "Delete", "Cancel" }));
        chooseAlertAction("Cancel");

        auto* localCell = dynamic_cast<LMRecentProjectCell*>(view->cellForItem({ 0, 1 }));
        ASSERT_NE(localCell, nullptr);
        localCell->onMore();
        settle();
        EXPECT_EQ(alertActionTitles(), (std::vector<std::string> { "Open", "Make a Copy", "Delete", "Cancel" }));
        // Puts the copy at a later second than web-1, so that it sorts to the front.
        advanceSeconds(1);
        ASSERT_TRUE(chooseAlertAction("Make a Copy"));
        // The copy heads the recent list and has its own project row.
        ASSERT_EQ(grid->projectList.size(), 3u);
        auto copy = grid->projectList[0]->projectId;
        EXPECT_NE(copy, local);
        EXPECT_TRUE(grid->projectList[0]->isLocal);
        // The recent list holds three entries but the database only two rows, the original and its
        // copy, since web-1 has no project row.
        auto rows = projectIds(database().getAllProjects());
        EXPECT_NE(std::find(rows.begin(), rows.end(), copy), rows.end());
        EXPECT_EQ(rows.size(), 2u);

        auto* copyCell = dynamic_cast<LMRecentProjectCell*>(view->cellForItem({ 0, 0 }));
        ASSERT_NE(copyCell, nullptr);
        copyCell->onMore();
        settle();
        ASSERT_TRUE(chooseAlertAction("Delete"));
        // Deleting from the sheet happens at once, unlike the removal in select mode, which asks
        // first.
        EXPECT_EQ(presentedAlert(), nullptr);
        EXPECT_EQ(grid->projectList.size(), 2u);
        // The copy leaves the recent list, while its folder and row stay as they were.
        EXPECT_TRUE(std::filesystem::exists(projectsFolder() / copy));
        EXPECT_EQ(database().getAllProjects().size(), 2u);
    }

    TEST_F(RecentProjectsScreensTest, TappingOpensThroughTheOpener)
    {
        addProject(60, 90, 0.3);
        auto grid = LMProjectsBaseVC::instantiate<LMRecentProjectListVC>();
        show(grid);
        // Showing the grid may log something too. Clearing the log and noting the depth just
        // before the tap ties either outcome to the tap.
        m_log.clear();
        size_t depth = navigation->viewControllers().size();
        tapItem(viewById<ui::CollectionView>(*grid, "projectsCollectionView"), 0);
        // Without the editing screen the opener logs instead of pushing.
        EXPECT_TRUE(navigation->viewControllers().size() > depth || !log().empty());
    }

} // namespace
} // namespace projects_test
