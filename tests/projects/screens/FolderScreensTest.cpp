/*
 * Drives the folder list, the screen of one folder and the project picker through taps, menus and
 * alerts, and checks both what they show and what the database holds. A test adds projects and
 * folders through the fixture, instantiates a screen, sets its properties if it needs to, and only
 * then shows it. The folder grid opens with two fixed entries, "New folder" at item 0 and
 * "Favorites" at item 1, so folders start at item 2, the newest first. Projects are listed newest
 * first too, and many item numbers below depend on that. settle() stands between an action and the
 * checks that need its follow-up work done.
 */
#include <gtest/gtest.h>

#include "platform/store/Database.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertAction.h"
#include "projects/screens/LMFolderListVC.h"
#include "projects/screens/LMFolderProjectsVC.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/LMProjectSelectVC.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "projects/store/StoreFile.h"
#include "projects/store/StoreNotices.h"
#include "tests/projects/screens/ProjectScreensTest.h"
#include "tests/projects/support/SleeplessWaits.h"
#include "tests/support/ViewById.h"

namespace projects_test {
namespace {

    using testing_support::viewById;

    // Adds folder helpers to the project fixture. They look things up afresh at each call, since
    // alerts, cells and screens come and go during a test.
    class FolderScreensTest : public ProjectScreensTest {
    protected:
        LMFolderCell& folderCell(LMFolderListVC& list, size_t item)
        {
            auto* grid = &viewById<ui::CollectionView>(list, "foldersCollectionView");
            // Pending layout is done first, so the cell matches the list's present contents. The
            // reference is borrowed from the grid; the tests ask again after each change and do
            // not keep it.
            grid->layoutIfNeeded();
            auto* cell = dynamic_cast<LMFolderCell*>(grid->cellForItem({ 0, item }));
            EXPECT_NE(cell, nullptr);
            return *cell;
        }
        Ref<LMFolder> makeFolder(const std::string& name)
        {
            // The clock moves on a second so that each folder is newer than the one before. Newest
            // comes first, so the folder just made is at index 0.
            advanceSeconds(1);
            EXPECT_TRUE(database().createFolder(name));
            return database().getAllFolders().at(0);
        }
        // Types into the open alert's field the way the keyboard does.
        void typeName(const std::string& text)
        {
            auto* alert = presentedAlert();
            ASSERT_NE(alert, nullptr);
            auto& field = *alert->textFields().front();
            // The text goes in before the event, so whoever handles EditingChanged reads the new
            // name. The event is what lets the Save button follow the typing.
            field.setText(text);
            field.sendActions(ui::ControlEvent::EditingChanged);
        }
        // Needs an alert on screen. It answers false both for a disabled Save and for an alert
        // without one.
        bool saveEnabled()
        {
            for (auto& action : presentedAlert()->actions()) {
                if (action->title() == "Save")
                    return action->isEnabled();
            }
            return false;
        }
        // Null when the top of the navigation stack is another kind of screen, so callers check it
        // before use.
        Ref<LMFolderProjectsVC> pushedFolderScreen()
        {
            return std::dynamic_pointer_cast<LMFolderProjectsVC>(navigation->viewControllers().back());
        }
        // Null when nothing is presented or when something else is, so a null here also serves as
        // the sign that the picker has closed.
        LMProjectSelectVC* picker() { return dynamic_cast<LMProjectSelectVC*>(navigation->presentedViewController()); }
    };

    TEST_F(FolderScreensTest, ItemSizesFollowTheSmallerScreenSide)
    {
        struct Case {
            gfx::Size screen;
            size_t columns;
            gfx::Size item;
        };
        // Heights are the widths plus 25, as in 167 and 192. The last two cases are one screen
        // held both ways: 768 is the smaller side in each, so the size stays 170 by 195.
        for (auto& c : std::vector<Case> { { { 390, 844 }, 2, { 167, 192 } }, { { 375, 667 }, 2, { 160, 185 } },
                 { { 768, 1024 }, 4, { 170, 195 } }, { { 1024, 768 }, 4, { 170, 195 } } }) {
            EXPECT_EQ(LMFolderListVC::itemSize(c.screen, c.columns), c.item) << c.screen.width;
        }
    }

    TEST_F(FolderScreensTest, EntriesAndSymbolsByCover)
    {
        auto cover = addProject(60, 60, 0.3);
        auto folder = makeFolder("Trips");
        // Made after "Trips" and therefore listed before it, at item 2.
        makeFolder("Empty");
        database().addProjectToFolder(folder, cover, false);
        auto list = LMProjectsBaseVC::instantiate<LMFolderListVC>();
        show(list);
        ASSERT_EQ(list->folderList.size(), 2u);
        // folderList holds only the two real folders, while the grid adds the two fixed entries in
        // front: 2 + 2 = 4.
        EXPECT_EQ(viewById<ui::CollectionView>(*list, "foldersCollectionView").numberOfItems(0), 4u);
        struct Expect {
            size_t item;
            std::string title;
            std::string icon;
            bool cover;
        };
        // A folder without projects shows a symbol, and one with a project shows that project's
        // picture instead. "Favorites" has its heart here because no project is a favourite yet.
        for (auto& e : std::vector<Expect> { { 0, "New folder", "plus", false }, { 1, "Favorites", "heart", false },
                 { 2, "Empty", "photo.on.rectangle", false }, { 3, "Trips", "", true } }) {
            auto& cell = folderCell(*list, e.item);
            EXPECT_EQ(viewById<ui::Label>(cell, "lblTitle").text(), e.title);
            EXPECT_EQ(cell.iconName, e.icon) << e.title;
            // The symbol's view is hidden exactly when there is no symbol name, so it cannot lie
            // over a cover.
            EXPECT_EQ(viewById<ui::ImageView>(cell, "igvIcon").isHidden(), e.icon.empty());
            EXPECT_EQ(viewById<ui::ImageView>(cell, "igvPreview").image() != nullptr, e.cover) << e.title;
        }
    }

    TEST_F(FolderScreensTest, AFolderAloneInItsRowStartsInTheFirstColumn)
    {
        makeFolder("Trips");
        auto list = LMProjectsBaseVC::instantiate<LMFolderListVC>();
        show(list);
        auto* grid = &viewById<ui::CollectionView>(*list, "foldersCollectionView");
        // Two fixed entries and one folder make three items, so in two columns item 2 sits alone
        // in the second row. It has to line up with item 0 and not be centred.
        ASSERT_EQ(grid->numberOfItems(0), 3u);
        auto first = grid->layoutAttributesForItem({ 0, 0 })->frame;
        auto lone = grid->layoutAttributesForItem({ 0, 2 })->frame;
        EXPECT_GT(lone.origin.y, first.origin.y) << "two to a row";
        EXPECT_EQ(lone.origin.x, first.origin.x);
    }

    TEST_F(FolderScreensTest, FavouritesCoverFollowsTheNotifications)
    {
        auto older = addProject(60, 60, 0.1);
        auto newer = addProject(60, 60, 0.2);
        auto list = LMProjectsBaseVC::instantiate<LMFolderListVC>();
        show(list);
        EXPECT_EQ(list->lastFavoriteProject, nullptr);
        // A snapshot taken once: find() hands out the same objects each time, so the second
        // setFavorite() on a project works on the entry the first one was given.
        auto projects = database().getAllProjects();
        auto find = [&](const std::string& id) {
            for (auto& p : projects)
                if (p->projectId == id)
                    return p;
            return Ref<LMLocalProject>();
        };
        // setFavorite() switches the flag. In turn: the older project goes on and is the cover,
        // the newer goes on and the older stays the cover, the older goes off and the newer takes
        // over, the newer goes off and no cover is left.
        database().setFavorite(find(older));
        settle();
        ASSERT_NE(list->lastFavoriteProject, nullptr);
        EXPECT_EQ(list->lastFavoriteProject->projectId, older);
        EXPECT_TRUE(folderCell(*list, 1).iconName.empty());
        database().setFavorite(find(newer));
        // Read without settle(): the screen's cover project changes within the call. Only the
        // cells are read after settling.
        EXPECT_EQ(list->lastFavoriteProject->projectId, older);
        database().setFavorite(find(older));
        EXPECT_EQ(list->lastFavoriteProject->projectId, newer);
        database().setFavorite(find(newer));
        EXPECT_EQ(list->lastFavoriteProject, nullptr);
        settle();
        EXPECT_EQ(folderCell(*list, 1).iconName, "heart");
    }

    TEST_F(FolderScreensTest, NewFolderRenameAndDelete)
    {
        auto list = LMProjectsBaseVC::instantiate<LMFolderListVC>();
        show(list);
        tapItem(viewById<ui::CollectionView>(*list, "foldersCollectionView"), 0);
        auto* alert = presentedAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), "New folder");
        EXPECT_EQ(alert->message(), "Enter a name for this folder.");
        EXPECT_EQ(alertActionTitles(), (std::vector<std::string> { "Cancel", "Save" }));
        // The style marks "Cancel" and not "Save", though cancelling deletes nothing.
        EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Destructive);
        EXPECT_FALSE(saveEnabled());
        typeName("Birthday");
        EXPECT_TRUE(saveEnabled());
        typeName("");
        EXPECT_FALSE(saveEnabled());
        // Spaces count as a name: the text is not trimmed before Save is enabled, only an empty
        // field turns it off.
        typeName("  ");
        EXPECT_TRUE(saveEnabled());
        typeName("Birthday");
        ASSERT_TRUE(chooseAlertAction("Save"));
        ASSERT_EQ(list->folderList.size(), 1u);
        EXPECT_EQ(list->folderList[0]->name, "Birthday");
        // The new folder is the only one, so it stands right after the two fixed entries.
        EXPECT_EQ(viewById<ui::Label>(folderCell(*list, 2), "lblTitle").text(), "Birthday");

        auto* grid = &viewById<ui::CollectionView>(*list, "foldersCollectionView");
        // The two fixed entries cannot be renamed or deleted, so they offer no menu at all.
        EXPECT_FALSE(list->collectionViewContextMenuForItems(*grid, { { 0, 0 } }, {}).has_value());
        EXPECT_FALSE(list->collectionViewContextMenuForItems(*grid, { { 0, 1 } }, {}).has_value());
        auto menu = list->collectionViewContextMenuForItems(*grid, { { 0, 2 } }, {});
        ASSERT_TRUE(menu.has_value());
        EXPECT_EQ(menu->title, "Birthday");
        ASSERT_EQ(menu->actions.size(), 2u);
        EXPECT_EQ(menu->actions[0].title, "Rename");
        EXPECT_EQ(menu->actions[0].imageName, "square.and.pencil");
        EXPECT_EQ(menu->actions[1].title, "Delete");
        EXPECT_TRUE(menu->actions[1].destructive);

        menu->actions[0].perform();
        settle();
        EXPECT_EQ(presentedAlert()->alertTitle(), "Rename");
        EXPECT_EQ(presentedAlert()->textFields().front()->text(), "Birthday");
        // The field opens with the present name, and Save stays off until something is typed.
        EXPECT_FALSE(saveEnabled());
        typeName("Party");
        ASSERT_TRUE(chooseAlertAction("Save"));
        // The new name has to arrive in three places: the screen's list, the database and the
        // visible cell.
        EXPECT_EQ(list->folderList[0]->name, "Party");
        EXPECT_EQ(database().getAllFolders().at(0)->name, "Party");
        EXPECT_EQ(viewById<ui::Label>(folderCell(*list, 2), "lblTitle").text(), "Party");

        // This menu was built while the folder was still called "Birthday", yet the question names
        // "Party": the action looks at the folder when it runs, not when the menu was made.
        menu->actions[1].perform();
        settle();
        EXPECT_EQ(presentedAlert()->alertTitle(), "Delete the \"Party\" folder? This can't be undo.");
        EXPECT_EQ(alertActionTitles(), (std::vector<std::string> { "Cancel", "Delete" }));
        ASSERT_TRUE(chooseAlertAction("Delete"));
        EXPECT_TRUE(list->folderList.empty());
        EXPECT_TRUE(database().getAllFolders().empty());
    }

    // A folder change the projects file refuses (another program writes to it) leaves the folders as they were and
    // the person is told what did not happen and why; the held file is waited for once, not at each change. Once
    // the file frees, the change goes through.
    TEST_F(FolderScreensTest, FolderChangesTheHeldFileRefusesAreTold)
    {
        // Has to be in place before the database is opened again below, and lasts to the end of
        // the test.
        ScopedSleeplessWaits sleepless;
        addProject(60, 60, 0.1);
        auto folder = makeFolder("Trips");
        // Opened again under the waits that take no real time.
        reopenFolderDatabase();
        // Called only to have the database open before the second connection takes the file.
        database();
        auto list = LMProjectsBaseVC::instantiate<LMFolderListVC>();
        show(list);
        auto* grid = &viewById<ui::CollectionView>(*list, "foldersCollectionView");
        auto menu = list->collectionViewContextMenuForItems(*grid, { { 0, 2 } }, {});
        ASSERT_TRUE(menu.has_value());
        // Empties the notices gathered so far, so that the list checked below holds only those
        // from the refused changes.
        store_notices::take();
        auto holder = store::Database::open((documents() / "projects.sqlite").string()).value();
        // Read while the file is still free, so the calls on several projects further down have
        // something to pass.
        auto projects = database().getAllProjects();
        ASSERT_EQ(projects.size(), 1u);
        // SQLite takes the lock at once with this form, without waiting for a first write, so
        // changes from the app's own connection find the file held.
        ASSERT_TRUE(holder->execute("BEGIN EXCLUSIVE").hasValue());

        tapItem(*grid, 0);
        typeName("Birthday");
        ASSERT_TRUE(chooseAlertAction("Save"));
        // The first refused change has done its waiting by now. Four more follow (rename, delete
        // and the two on several projects), and none may add to this count.
        int sleepsAfterTheFirst = ScopedSleeplessWaits::sleeps();
        menu->actions[0].perform();
        settle();
        typeName("Party");
        ASSERT_TRUE(chooseAlertAction("Save"));
        menu->actions[1].perform();
        settle();
        ASSERT_TRUE(chooseAlertAction("Delete"));
        // The picker's changes of several projects say so too.
        EXPECT_FALSE(database().addProjectsToFolder(folder, projects));
        EXPECT_FALSE(database().setFavoriteProjects(projects));
        EXPECT_EQ(ScopedSleeplessWaits::sleeps(), sleepsAfterTheFirst) << "waited for once";

        std::vector<std::string> told;
        for (const auto& notice : store_notices::take()) {
            EXPECT_EQ(notice.kind, StoreNotice::Kind::ChangeRefused);
            EXPECT_EQ(notice.refusal, StoreNotice::Refusal::Held);
            EXPECT_EQ(notice.storeFile, documents() / "projects.sqlite");
            told.push_back(notice.refused);
        }
        // Five changes were refused but three notices are left: the two calls on several projects
        // report through their false result alone.
        EXPECT_EQ(told, (std::vector<std::string> { "Folder not made", "Folder not renamed", "Folder not deleted" }));
        ASSERT_EQ(list->folderList.size(), 1u);
        EXPECT_EQ(list->folderList[0]->name, "Trips");

        // Closing the second connection ends its open transaction and frees the file.
        holder.reset();
        // The clock has to pass the retry interval as well, since a file found held is not tried
        // again before then.
        advanceSeconds(store_file::kRetrySeconds);
        menu->actions[0].perform();
        settle();
        typeName("Party");
        ASSERT_TRUE(chooseAlertAction("Save"));
        EXPECT_EQ(database().getAllFolders().at(0)->name, "Party");
        // A change that goes through leaves no notice behind.
        EXPECT_TRUE(store_notices::take().empty());
    }

    TEST_F(FolderScreensTest, AddProjectsThroughThePickerThenTakeThemOut)
    {
        auto a = addProject(60, 60, 0.1);
        auto b = addProject(60, 90, 0.4);
        auto c = addProject(90, 60, 0.7);
        makeFolder("Trips");
        auto list = LMProjectsBaseVC::instantiate<LMFolderListVC>();
        show(list);
        // Item 2 is "Trips", the only folder, after the two fixed entries.
        tapItem(viewById<ui::CollectionView>(*list, "foldersCollectionView"), 2);
        auto folderScreen = pushedFolderScreen();
        ASSERT_NE(folderScreen, nullptr);
        EXPECT_EQ(viewById<ui::Label>(*folderScreen, "lblFolderTitle").text(), "Trips");
        EXPECT_TRUE(folderScreen->projectList.empty());
        EXPECT_FALSE(viewById<ui::View>(*folderScreen, "viewEmpty").isHidden());
        auto* more = &viewById<ui::Button>(*folderScreen, "btnMore");
        ASSERT_TRUE(more->menu().has_value());
        EXPECT_TRUE(more->showsMenuAsPrimaryAction());
        EXPECT_EQ(more->menu()->actions.at(0).title, "Add projects");
        EXPECT_EQ(more->menu()->actions.at(1).title, "Select projects...");

        more->menu()->actions[0].perform();
        settle();
        ASSERT_NE(picker(), nullptr);
        // Newest first, so item 0 is c, item 1 is b and item 2 is a. The taps below pick c and a
        // and leave b.
        EXPECT_EQ(projectIds(picker()->projectList), (std::vector<std::string> { c, b, a }));
        EXPECT_EQ(viewById<ui::Label>(*picker(), "lblTitle").text(), "Select Projects");
        EXPECT_FALSE(viewById<ui::Button>(*picker(), "btnAdd").isEnabled());
        // The disabled button is dimmed as well, so its state can be seen.
        EXPECT_DOUBLE_EQ(viewById<ui::Button>(*picker(), "btnAdd").alpha(), 0.6);
        tapItem(*picker()->projectsCollectionView.lock(), 0);
        EXPECT_EQ(viewById<ui::Label>(*picker(), "lblTitle").text(), "1 projects selected");
        tapItem(*picker()->projectsCollectionView.lock(), 2);
        tapView(viewById<ui::Button>(*picker(), "btnAdd"));
        // Adding closes the picker by itself.
        EXPECT_EQ(picker(), nullptr);
        EXPECT_EQ(projectIds(folderScreen->projectList).size(), 2u);
        EXPECT_TRUE(viewById<ui::View>(*folderScreen, "viewEmpty").isHidden());

        // The picker now offers only the project the folder does not list.
        folderScreen->showProjectPicker();
        settle();
        ASSERT_NE(picker(), nullptr);
        EXPECT_EQ(projectIds(picker()->projectList), (std::vector<std::string> { b }));
        picker()->onCancel();
        settle();

        // Several at once, after one confirmation.
        folderScreen->setSelectMode(true);
        // Select mode swaps the main bar for the one with the count, which shows a prompt until
        // something is picked.
        EXPECT_TRUE(folderScreen->bars.main.lock()->isHidden());
        EXPECT_EQ(folderScreen->bars.count.lock()->text(), "Select projects");
        tapItem(*folderScreen->projectsCollectionView.lock(), 0);
        tapItem(*folderScreen->projectsCollectionView.lock(), 1);
        EXPECT_EQ(folderScreen->bars.count.lock()->text(), "2 projects selected");
        tapView(*folderScreen->bars.remove.lock());
        EXPECT_EQ(presentedAlert()->alertTitle(), "Remove 2 projects from this folder? This can't be undo.");
        EXPECT_EQ(alertActionTitles(), (std::vector<std::string> { "Cancel", "Remove" }));
        ASSERT_TRUE(chooseAlertAction("Remove"));
        EXPECT_TRUE(folderScreen->projectList.empty());
        // Removing ends select mode without a further call, and the main bar comes back.
        EXPECT_FALSE(folderScreen->isSelectMode);
        EXPECT_FALSE(folderScreen->bars.main.lock()->isHidden());
        EXPECT_FALSE(viewById<ui::View>(*folderScreen, "viewEmpty").isHidden());
        // Projects are taken out of the folder only: the database still has all three.
        EXPECT_EQ(database().getAllProjects().size(), 3u);
    }

    TEST_F(FolderScreensTest, FolderSheetRemovesOrDeletesOneProject)
    {
        auto a = addProject(60, 60, 0.1);
        auto b = addProject(60, 90, 0.4);
        auto folder = makeFolder("Trips");
        database().addProjectsToFolder(folder, database().getAllProjects());
        // a is already in the folder from the line above, so it is now listed twice and b once.
        database().addProjectToFolder(folder, a, false);
        auto screen = LMProjectsBaseVC::instantiate<LMFolderProjectsVC>();
        // Set before show(), so the screen knows its folder when it loads its projects.
        screen->projectFolder = folder;
        show(screen);
        auto count = [&](const std::string& id) {
            return std::count_if(
                screen->projectList.begin(), screen->projectList.end(), [&](auto& p) { return p->projectId == id; });
        };
        EXPECT_EQ(count(a), 2);
        auto grid = screen->projectsCollectionView.lock();
        // Finds the cell of the first entry with this id, which matters for a, as it has two. Null
        // when the id is not listed.
        auto cellFor = [&](const std::string& id) -> LMProjectCell* {
            for (size_t i = 0; i < screen->projectList.size(); ++i)
                if (screen->projectList[i]->projectId == id)
                    return dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, i }));
            return nullptr;
        };
        ASSERT_NE(cellFor(a), nullptr);
        cellFor(a)->onMore();
        settle();
        EXPECT_EQ(alertActionTitles(),
            (std::vector<std::string> { "Open", "Favorite", "Remove from folder", "Delete", "Cancel" }));
        ASSERT_TRUE(chooseAlertAction("Remove from folder"));
        // One removal drops both entries of a, from 2 to 0, since it goes by project and not by
        // entry. The project itself stays in the database.
        EXPECT_EQ(count(a), 0);
        EXPECT_EQ(database().getAllProjects().size(), 2u);

        // Cleared so that the count at the end covers only the deletion.
        m_notifications.clear();
        ASSERT_NE(cellFor(b), nullptr);
        cellFor(b)->onMore();
        settle();
        ASSERT_TRUE(chooseAlertAction("Delete"));
        // Deleting from the sheet asks no second question. It takes the project out of the folder
        // and the database and removes its directory on disk, and the recent list is told once.
        EXPECT_EQ(presentedAlert(), nullptr);
        EXPECT_TRUE(screen->projectList.empty());
        EXPECT_EQ(database().getAllProjects().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(projectsFolder() / b));
        EXPECT_EQ(m_notifications.count(refreshRecentProjectsNotification), 1u);
    }

    TEST_F(FolderScreensTest, FavouritesFolderWorksOnTheFavouriteFlag)
    {
        // The last argument makes a a favourite from the start; the other two are not.
        auto a = addProject(60, 60, 0.1, true);
        auto b = addProject(60, 90, 0.4);
        auto c = addProject(90, 60, 0.7);
        auto list = LMProjectsBaseVC::instantiate<LMFolderListVC>();
        show(list);
        tapItem(viewById<ui::CollectionView>(*list, "foldersCollectionView"), 1);
        auto screen = pushedFolderScreen();
        ASSERT_NE(screen, nullptr);
        // No folder record stands behind this screen: its contents are the projects whose
        // favourite flag is set, so adding and removing here means changing the flag.
        EXPECT_TRUE(screen->isFavoriteFolder);
        EXPECT_EQ(viewById<ui::Label>(*screen, "lblFolderTitle").text(), "Favorites");
        EXPECT_EQ(projectIds(screen->projectList), (std::vector<std::string> { a }));

        screen->showProjectPicker();
        settle();
        ASSERT_NE(picker(), nullptr);
        // Only projects that are not favourites are offered, newest first, so item 1 is b.
        EXPECT_EQ(projectIds(picker()->projectList), (std::vector<std::string> { c, b }));
        tapItem(*picker()->projectsCollectionView.lock(), 1);
        picker()->addSelectedProjects();
        settle();
        EXPECT_EQ(projectIds(database().getFavoriteProjects()).size(), 2u);
        EXPECT_EQ(screen->projectList.size(), 2u);

        // Unfavourite keeps the entry (without its badge) until the next load; taking out drops it.
        auto entryA = screen->projectList[0]->projectId == a ? screen->projectList[0] : screen->projectList[1];
        // The entry object itself loses its flag, but the list is not loaded again, so it still
        // has two entries.
        screen->toggleFavorite(entryA);
        EXPECT_EQ(screen->projectList.size(), 2u);
        EXPECT_FALSE(entryA->isFavorite);
        // Picked by id, so the test does not depend on the order of the two entries.
        auto entryB = screen->projectList[0]->projectId == b ? screen->projectList[0] : screen->projectList[1];
        // Takes b out of the list at once, from 2 to 1. The entry left is a, whose flag is already
        // off, so the database has no favourites any more.
        screen->removeProject(entryB, true);
        EXPECT_EQ(screen->projectList.size(), 1u);
        EXPECT_TRUE(database().getFavoriteProjects().empty());
    }

    TEST_F(FolderScreensTest, PickerWithNothingToOfferShowsAnEmptyGrid)
    {
        auto picker = LMProjectsBaseVC::instantiate<LMProjectSelectVC>();
        // Set before show(), so the picker looks for projects that are not favourites. The test
        // adds no project, so there is nothing to find, and the screen must still open with its
        // title and a disabled button.
        picker->isFavoriteFolder = true;
        show(picker);
        EXPECT_TRUE(picker->projectList.empty());
        EXPECT_EQ(viewById<ui::Label>(*picker, "lblTitle").text(), "Select Projects");
        EXPECT_FALSE(viewById<ui::Button>(*picker, "btnAdd").isEnabled());
    }

} // namespace
} // namespace projects_test
