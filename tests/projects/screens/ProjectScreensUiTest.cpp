/*
 * Walks through the project area as a user would, once as a phone and once as an iPad. The fixture
 * stores six projects before a screen is shown, and each test then taps its way from screen to
 * screen, saving a numbered picture at each stage. The steps of a test build on each other: the
 * folder made by typing is the one later filled through the picker, and the final deletion counts
 * on the six stored projects. Screens reached by a push are read from the navigation stack, and
 * the picker from the presented controller.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "projects/screens/LMFolderListVC.h"
#include "projects/screens/LMFolderProjectsVC.h"
#include "projects/screens/LMProjectSelectVC.h"
#include "projects/screens/LMProjectsContainerVC.h"
#include "projects/screens/LMRecentProjectListVC.h"
#include "projects/screens/LMRecentProjectsCell.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMProjectNotifications.h"
#include "tests/projects/screens/ProjectScreensTest.h"
#include "tests/projects/screens/RecentProjectsHost.h"
#include "tests/support/ViewById.h"

namespace projects_test {
namespace {

    using testing_support::viewById;

    // The project area driven by taps, with screenshots of each step (VANTOR_PROJECT_SCREENSHOTS keeps them).
    class ProjectScreensUiTest : public ProjectScreensTest, public ::testing::WithParamInterface<const char*> {
    protected:
        ProjectScreensUiTest()
        {
            // The base constructor has already chosen the phone, so the device is set again here,
            // before any project is stored or screen built. The subfolder keeps the second
            // device's pictures from overwriting the first's, as both use the same names.
            setPad(std::string(GetParam()) == "ipad");
            shots /= GetParam();
            const int sizes[][2]
                = { { 108, 192 }, { 120, 120 }, { 160, 120 }, { 108, 144 }, { 120, 150 }, { 150, 100 } };
            // The thumbnails mix tall, square and wide shapes, with hues from 0 to 0.75. The third
            // project alone is a favourite.
            for (int i = 0; i < 6; ++i)
                m_ids.push_back(addProject(sizes[i][0], sizes[i][1], 0.15 * i, i == 2));
        }
        std::vector<std::string> m_ids;
    };

    TEST_P(ProjectScreensUiTest, ProjectsTabFoldersAndDelete)
    {
        auto container = LMProjectsBaseVC::instantiate<LMProjectsContainerVC>();
        show(container, true);
        screenshot("01-projects");

        // Folders: a new folder named by typing.
        auto* segment = &viewById<ui::SegmentedControl>(*container, "segmentControl");
        // A quarter of the width right of the centre is the middle of the second of two equal
        // segments: x = 150 on a control 200 points wide.
        host->tap(host->centerOf(*segment) + gfx::Point { segment->bounds().width() / 4, 0 });
        settle();
        ASSERT_EQ(segment->selectedSegmentIndex(), 1);
        screenshot("02-folders");
        auto& folders = *container->mFoldersVC;
        tapItem(viewById<ui::CollectionView>(folders, "foldersCollectionView"), 0);
        auto* alert = presentedAlert();
        ASSERT_NE(alert, nullptr);
        // The field is tapped first so that it has the focus when the host types.
        tapView(*alert->textFields().front());
        host->type("Holiday");
        settle();
        screenshot("03-new-folder");
        ASSERT_TRUE(chooseAlertAction("Save"));
        ASSERT_EQ(folders.folderList.size(), 1u);

        // Into the folder, add three projects through the picker.
        tapItem(viewById<ui::CollectionView>(folders, "foldersCollectionView"), 2);
        // Grid items and folderList are numbered differently: item 0 asked for a new folder, and
        // the single entry of folderList is opened from item 2.
        auto folderScreen = std::dynamic_pointer_cast<LMFolderProjectsVC>(navigation->viewControllers().back());
        ASSERT_NE(folderScreen, nullptr);
        screenshot("04-empty-folder");
        tapView(*host->findView("#btnAddProjects"));
        // The picker is presented over the navigation controller rather than pushed, so it is not
        // on the stack that folderScreen came from.
        auto* picker = dynamic_cast<LMProjectSelectVC*>(navigation->presentedViewController());
        ASSERT_NE(picker, nullptr);
        for (size_t item : { 0, 2, 3 })
            tapItem(*picker->projectsCollectionView.lock(), item);
        screenshot("05-picker");
        tapView(viewById<ui::Button>(*picker, "btnAdd"));
        EXPECT_EQ(folderScreen->projectList.size(), 3u);
        screenshot("06-folder-projects");
        tapView(*host->findView("#btnBack"));
        settle();
        // The folder now holds projects, so its entry in the list must name one of them to draw as
        // its cover.
        EXPECT_EQ(folders.folderList.at(0)->previewProjectId.empty(), false);
        // Coming back into view with projects shows the auto-saved popup, once.
        ASSERT_NE(host->findView("#btnClose"), nullptr);
        screenshot("07-auto-saved-popup");
        tapView(*host->findView("#btnClose"));
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        screenshot("07-folders-with-cover");

        // Back on the projects page: select two and delete them.
        host->tap(host->centerOf(*segment) - gfx::Point { segment->bounds().width() / 4, 0 });
        settle();
        tapView(viewById<ui::Button>(*container, "btnProjectsSelect"));
        auto grid = container->mProjectsVC->projectsCollectionView.lock();
        tapItem(*grid, 0);
        tapItem(*grid, 1);
        screenshot("08-selected");
        tapView(*container->bars.remove.lock());
        screenshot("09-delete-alert");
        ASSERT_TRUE(chooseAlertAction("Delete"));
        // Six projects less the two deleted. This also shows that adding three of them to a folder
        // did not take them off this page.
        EXPECT_EQ(container->mProjectsVC->projectList.size(), 4u);
        screenshot("10-after-delete");
    }

    TEST_P(ProjectScreensUiTest, RecentRowAndGrid)
    {
        // The stored projects make the has-items function true when the host loads, so the row is
        // there at once. No set-up function is passed, as this row needs no delegate here.
        auto rowHost = base::makeRef<RecentRowHost<LMRecentProjectsCell>>(
            refreshRecentProjectsNotification, [] { return LMRecentProjectsCell::hasRecentProjects(); });
        show(rowHost);
        screenshot("11-recent-row");
        auto row = rowHost->shownRow.lock();
        // shownRow is filled when the table asks for the row's cell, so null here means that the
        // row never appeared.
        ASSERT_NE(row, nullptr);
        tapView(viewById<ui::Button>(*row, "btnSeeAll"));
        auto grid = std::dynamic_pointer_cast<LMRecentProjectListVC>(navigation->viewControllers().back());
        ASSERT_NE(grid, nullptr);
        screenshot("12-recent-grid");
        tapView(*grid->header.select.lock());
        tapItem(viewById<ui::CollectionView>(*grid, "projectsCollectionView"), 1);
        screenshot("13-recent-select");
    }

    // The value also names the screenshot folder, and any value other than "ipad" runs as a phone.
    INSTANTIATE_TEST_SUITE_P(Devices, ProjectScreensUiTest, ::testing::Values("phone", "ipad"));

} // namespace
} // namespace projects_test
