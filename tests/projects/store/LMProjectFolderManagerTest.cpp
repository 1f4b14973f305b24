/*
 * Checks the project database from opening to recovery: where it is created, how projects are
 * saved, ordered, marked as favourites and deleted, and how project folders without a row are
 * given one at start. Most tests change data through the manager and then compare rows, lists and
 * posted notifications, as callers depend on all three. Time comes from the fixture's clock, which
 * fixes the order of lists. The last tests imitate a new launch by resetting the stores or
 * reopening the database, once after a child process was killed between publishing a project and
 * writing its row.
 */
#include "projects/store/LMProjectFolderManager.h"

#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/UserDefaults.h"
#include "platform/store/Database.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace {

using namespace projects_test;

class LMProjectFolderManagerTest : public ProjectStoreTest {
protected:
    // Needs an open database, since the pointer is dereferenced at once. The test with an
    // unopenable database asks dbConnection itself for that reason.
    store::Database& connection() { return *database().dbConnection(); }

    // Reads the stored columns as they are, before the manager turns them into a record, which
    // matters where the two differ. It expects exactly one row for the id.
    store::Row projectRow(const std::string& projectId)
    {
        auto rows = connection().query(R"(SELECT * FROM "projects" WHERE "project_id" = ?1)", { projectId });
        EXPECT_TRUE(rows.hasValue() && rows.value().size() == 1) << projectId;
        return rows.value().at(0);
    }

    // A row as a save makes it, at the current second, without touching the folder store.
    Ref<LMLocalProject> saveRow(const std::string& projectId, bool favorite = false)
    {
        // The last argument leaves out the projects refresh; the row gets a 300 by 200 thumbnail
        // size.
        return database().saveProject(projectId, { 300, 200 }, favorite, false);
    }

    // Reads the folders anew at each call, so the cover is the current one. Names may repeat, in
    // which case the first in the list is returned; null means that no folder has the name.
    Ref<LMFolder> folderNamed(const std::string& name)
    {
        for (const auto& folder : database().getAllFolders()) {
            if (folder->name == name)
                return folder;
        }
        return nullptr;
    }
};

TEST_F(LMProjectFolderManagerTest, OpensDatabaseInDocumentsWithThreeTables)
{
    ASSERT_TRUE(database().dbConnection());
    EXPECT_TRUE(database().isCreatedDBForTesting());
    EXPECT_TRUE(std::filesystem::exists(documents() / "projects.sqlite"));
    EXPECT_NE(
        log().find("Project database path: file://" + (documents() / "projects.sqlite").string()), std::string::npos)
        << log();
    // SQLite lists a table's columns in the order they were declared. A table name cannot be bound
    // as a parameter here, so it is joined into the text.
    auto columns = [&](const char* table) {
        std::vector<std::string> names;
        auto rows = connection().query(std::string("PRAGMA table_info(") + table + ")");
        for (const auto& row : rows.value())
            names.push_back(row.value("name").asText().value_or(""));
        return names;
    };
    // The comparison includes the order, so adding or moving a column in a table also needs a
    // change here.
    EXPECT_EQ(columns("projects"),
        (std::vector<std::string> {
            "project_id", "thumb_width", "thumb_height", "is_favorite", "updated_at", "created_at" }));
    EXPECT_EQ(columns("folders"), (std::vector<std::string> { "id", "name", "preview_project", "created_at" }));
    EXPECT_EQ(columns("folder_projects"), (std::vector<std::string> { "id", "folder_id", "project_id", "created_at" }));
}

TEST_F(LMProjectFolderManagerTest, MayHaveRowsOnlyWithTheDatabaseFileOrAFolderToImport)
{
    struct Case {
        const char* name;
        std::vector<const char*> folders;
        bool databaseFile;
        bool mayHaveRows;
    };
    const Case cases[] = {
        { "a fresh home", {}, false, false },
        { "only the design preview", { "design-preview-project" }, false, false },
        { "a project from before the database", { "1600000000000" }, false, true },
        { "the database without projects", {}, true, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from an empty projects folder and no database file, so nothing from the
        // case before can affect the answer.
        std::filesystem::remove_all(projectsFolder());
        std::filesystem::create_directories(projectsFolder());
        std::filesystem::remove(documents() / LMProjectFolderManager::kDatabaseFile);
        for (auto* folder : test.folders)
            std::filesystem::create_directories(projectsFolder() / folder);
        // An empty file will do, because its existence decides the answer and its contents are not
        // looked at.
        if (test.databaseFile) {
            std::filesystem::create_directories(documents());
            writeText(documents() / LMProjectFolderManager::kDatabaseFile, "");
        }
        // The question is answered from the file system alone. If asking opened the database, the
        // file would appear and a fresh home would answer yes from then on. The design preview
        // folder does not count as a project.
        EXPECT_EQ(LMProjectFolderManager::mayHaveRows(), test.mayHaveRows);
        EXPECT_EQ(std::filesystem::exists(documents() / LMProjectFolderManager::kDatabaseFile), test.databaseFile)
            << "asking opens nothing";
    }
}

// Goes through the operations with no database behind them. They have to fail quietly, with false,
// null or an empty list, and not touch the absent connection.
TEST_F(LMProjectFolderManagerTest, UnopenableDatabaseLeavesEveryOperationEmpty)
{
    // Drops the stores that may already be open, so the next access has to open the database under
    // the blocked path.
    resetStores();
    // No database can be made where the documents folder is a file. (A folder under the file's name is set aside.)
    std::filesystem::remove_all(documents());
    writeText(documents(), "not a folder");
    LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
    LMProjectManager::shared().setup();
    // Provides a project that an import could pick up, so the check on the import flag below means
    // something.
    saveEditorProject("", 0);
    m_notifications.clear();

    auto& manager = database();
    EXPECT_FALSE(manager.dbConnection());
    EXPECT_FALSE(manager.isCreatedDBForTesting());
    EXPECT_FALSE(base::UserDefaults::standard()->optionalBool(LMProjectFolderManager::kImportedProjects))
        << "the import waits for a launch with a database";
    auto project = base::makeRef<LMLocalProject>();
    project->projectId = "1";
    auto folder = base::makeRef<LMFolder>();
    // From here to the folder list, each operation has to report failure and post nothing.
    EXPECT_FALSE(manager.saveProject("1", { 1, 1 }, false, true));
    EXPECT_FALSE(manager.setFavorite(project));
    EXPECT_FALSE(manager.deleteProject("1"));
    EXPECT_TRUE(manager.getAllProjects().empty());
    EXPECT_FALSE(manager.getLatestFavoriteProject());
    EXPECT_FALSE(manager.createFolder("A"));
    EXPECT_FALSE(manager.renameFolder("B", *folder));
    EXPECT_FALSE(manager.addProjectToFolder(folder, "1", true));
    EXPECT_FALSE(manager.deleteFolder(1));
    EXPECT_FALSE(manager.removeProjectFromFolder(1, "1"));
    EXPECT_TRUE(manager.getAllFolders().empty());
    EXPECT_TRUE(m_notifications.posted().empty());

    // These two still announce their end.
    EXPECT_TRUE(manager.setFavoriteProjects({ project }));
    EXPECT_TRUE(manager.addProjectsToFolder(folder, { project }));
    // Both calls were given a non-empty list, so they reach their closing refresh and return true
    // although no row was written.
    EXPECT_EQ(m_notifications.names(),
        (std::vector<std::string> { refreshProjectsInFolderNotification, refreshProjectsInFolderNotification }));
    // A favourite that could not be stored must not be flipped on the object either.
    EXPECT_FALSE(project->isFavorite);
}

// Saves the same id twice to show which columns the second save may touch: thumbnail size and
// update time change, creation time and the favourite flag do not.
TEST_F(LMProjectFolderManagerTest, SaveInsertsThenUpdatesOnlySizeAndTime)
{
    setNow(kStart);
    auto inserted = database().saveProject("1700000000000", { 300.9, 200.2 }, true, false);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->projectId, "1700000000000");
    EXPECT_EQ(inserted->thumbSize, gfx::Size(300, 200)) << "cut toward zero";
    EXPECT_FALSE(inserted->isFavorite) << "the returned record never carries the flag";
    auto row = projectRow("1700000000000");
    EXPECT_EQ(row.value("thumb_width"), store::Value(300));
    EXPECT_EQ(row.value("thumb_height"), store::Value(200));
    EXPECT_EQ(row.value("is_favorite"), store::Value(1));
    EXPECT_EQ(row.value("created_at"), store::Value(std::int64_t(kStart)));
    EXPECT_EQ(row.value("updated_at"), store::Value(std::int64_t(kStart)));

    // Times are stored as whole seconds, so 60.7 seconds later is written as 60.
    setNow(kStart + 60.7);
    auto updated = database().saveProject("1700000000000", { 0, 500 }, false, false);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->thumbSize, gfx::Size(1, 1)) << "a side below 1 reads as 1 by 1";
    row = projectRow("1700000000000");
    // The row keeps the 0 and the 500 as given. The fallback to 1 by 1 is applied when a record is
    // made from them, and the list further down follows the same rule.
    EXPECT_EQ(row.value("thumb_width"), store::Value(0));
    EXPECT_EQ(row.value("thumb_height"), store::Value(500));
    EXPECT_EQ(row.value("is_favorite"), store::Value(1)) << "a favourite stays a favourite";
    EXPECT_EQ(row.value("created_at"), store::Value(std::int64_t(kStart)));
    EXPECT_EQ(row.value("updated_at"), store::Value(std::int64_t(kStart + 60)));
    EXPECT_EQ(database().getAllProjects().at(0)->thumbSize, gfx::Size(1, 1));
}

TEST_F(LMProjectFolderManagerTest, SaveRecordsRecentProjectAndNotifiesOnlyWhenAsked)
{
    std::string projectId = saveEditorProject("", 1);
    // Opens the database before clearing the notifications, so what opening itself posts is not
    // counted as coming from the save.
    database();
    m_notifications.clear();
    ASSERT_TRUE(database().saveProject(projectId, { 60, 60 }, false, false));
    EXPECT_EQ(m_notifications.names(), std::vector<std::string> { refreshRecentProjectsNotification })
        << "notify off still records the recent project";

    m_notifications.clear();
    ASSERT_TRUE(database().saveProject(projectId, { 60, 60 }, false, true));
    // The recent list is announced before the projects list, and the second notification carries
    // the id of the saved project.
    ASSERT_EQ(m_notifications.names(),
        (std::vector<std::string> { refreshRecentProjectsNotification, refreshProjectsNotification }));
    EXPECT_EQ(std::any_cast<std::string>(m_notifications.posted()[1].object), projectId);
    auto recentProjects = recent().getRecentProjects(std::nullopt);
    // The project was saved twice but is listed once, so a repeated save renews the entry.
    ASSERT_EQ(recentProjects.size(), 1u);
    EXPECT_EQ(recentProjects[0]->projectId, projectId);
    EXPECT_TRUE(recentProjects[0]->isLocal);
}

// An id also names a folder on disk. The empty string, the two dot names and a text with a slash
// would not name a single folder inside the projects folder, so both saving and deleting refuse
// them.
TEST_F(LMProjectFolderManagerTest, RefusedIdsGetNoRow)
{
    for (const char* projectId : { "", ".", "..", "a/b" }) {
        SCOPED_TRACE(projectId);
        EXPECT_FALSE(database().saveProject(projectId, { 1, 1 }, false, true));
        EXPECT_FALSE(database().deleteProject(projectId));
    }
    EXPECT_TRUE(database().getAllProjects().empty());
}

TEST_F(LMProjectFolderManagerTest, ListsAreNewestSaveFirstThenGreaterId)
{
    struct Save {
        const char* projectId;
        double second;
        bool favorite;
    } saves[] = {
        { "1700000000001", 10, false },
        { "1700000000003", 10, true },
        { "1700000000002", 10, false },
        { "1600000000000", 30, true },
        { "1650000000000", 20, false },
    };
    // The first three saves share second 10, so the greater id decides among them: 3, 2, 1. The
    // project with the smallest id is saved last, at second 30, and still comes first, which shows
    // that time outranks the id.
    for (const auto& save : saves) {
        setNow(kStart + save.second);
        saveRow(save.projectId, save.favorite);
    }
    EXPECT_EQ(idsOf(database().getAllProjects()),
        (std::vector<std::string> {
            "1600000000000", "1650000000000", "1700000000003", "1700000000002", "1700000000001" }));
    EXPECT_EQ(idsOf(database().getFavoriteProjects()), (std::vector<std::string> { "1600000000000", "1700000000003" }));
    EXPECT_EQ(idsOf(database().getNonFavoriteProjects()),
        (std::vector<std::string> { "1650000000000", "1700000000002", "1700000000001" }));
    ASSERT_TRUE(database().getLatestFavoriteProject());
    EXPECT_EQ(database().getLatestFavoriteProject()->projectId, "1600000000000");
    EXPECT_TRUE(database().getFavoriteProjects()[0]->isFavorite);

    // A new save moves a project to the front.
    setNow(kStart + 40);
    // At second 40 the project that was last in the list is saved again and leads it, ahead of the
    // one from second 30.
    saveRow("1700000000001");
    EXPECT_EQ(idsOf(database().getAllProjects()).front(), "1700000000001");
}

// The call takes no value: it flips what is there, in the row and in the object together. Three
// rounds with the same object would reveal the two drifting apart.
TEST_F(LMProjectFolderManagerTest, SetFavoriteToggles)
{
    saveRow("1700000000000");
    auto project = database().getAllProjects().at(0);
    struct Step {
        bool expectedFlag;
    } steps[] = { { true }, { false }, { true } };
    for (const auto& step : steps) {
        m_notifications.clear();
        ASSERT_TRUE(database().setFavorite(project));
        EXPECT_EQ(project->isFavorite, step.expectedFlag);
        EXPECT_EQ(projectRow("1700000000000").value("is_favorite"), store::Value(step.expectedFlag));
        ASSERT_EQ(m_notifications.names(), std::vector<std::string> { didUpdateFavoriteInProjectNotification });
        // Compares references, so listeners receive the very object that was toggled.
        EXPECT_EQ(std::any_cast<Ref<LMLocalProject>>(m_notifications.posted()[0].object), project);
    }

    // Without a row there is nothing to toggle, so the object keeps its flag and nobody is
    // notified.
    auto stranger = base::makeRef<LMLocalProject>();
    stranger->projectId = "no-row";
    m_notifications.clear();
    EXPECT_FALSE(database().setFavorite(stranger));
    EXPECT_FALSE(stranger->isFavorite);
    EXPECT_TRUE(m_notifications.posted().empty());
}

// The favourites picker hands over its selection, so each record is toggled: a favourite in the list stops
// being one.
TEST_F(LMProjectFolderManagerTest, SetFavoriteProjectsTogglesEachThenNotifiesOnce)
{
    saveRow("1700000000001");
    saveRow("1700000000002", true);
    auto all = database().getAllProjects();
    auto stranger = base::makeRef<LMLocalProject>();
    stranger->projectId = "no-row";
    // Holds one favourite, one that is not, and a record without a row, so that a single call
    // shows all three outcomes.
    std::vector<Ref<LMLocalProject>> selection = { all[0], all[1], stranger };

    m_notifications.clear();
    EXPECT_FALSE(database().setFavoriteProjects({}));
    EXPECT_TRUE(m_notifications.posted().empty());

    // The record without a row is passed over and does not make the call fail. The two real ones
    // post their own update, and the closing refresh brings the total to three.
    ASSERT_TRUE(database().setFavoriteProjects(selection));
    EXPECT_EQ(m_notifications.names(),
        (std::vector<std::string> { didUpdateFavoriteInProjectNotification, didUpdateFavoriteInProjectNotification,
            refreshProjectsInFolderNotification }));
    EXPECT_FALSE(m_notifications.posted()[2].object.has_value());
    // The two projects have swapped places: the former favourite is out of the list and the other
    // one is in.
    EXPECT_EQ(idsOf(database().getFavoriteProjects()), std::vector<std::string> { "1700000000001" });
}

// Deleting a project takes it out of its folders, and a folder that showed it as cover falls back
// to its earliest remaining member. With P1, P2 and X, deleting X leaves P1 as cover. Two folders
// losing their cover still lead to a single notification.
TEST_F(LMProjectFolderManagerTest, DeleteProjectRepairsCoversOfFolders)
{
    struct Case {
        const char* name;
        // Members added one minute apart, in order; the cover is the last added.
        std::vector<std::vector<std::string>> folders;
        std::vector<std::string> coversAfter;
        size_t foldersNotifications;
    } cases[] = {
        { "cover with earlier members", { { "P1", "P2", "X" } }, { "P1" }, 1 },
        { "only member", { { "X" } }, { "" }, 1 },
        { "member but not cover", { { "X", "P1" } }, { "P1" }, 0 },
        { "cover of two folders", { { "P1", "X" }, { "P2", "P3", "X" } }, { "P1", "P2" }, 1 },
        { "in no folder", { { "P1" } }, { "P1" }, 0 },
        { "added twice", { { "X", "P1", "X" } }, { "P1" }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same project ids and folder names, so the tables are emptied first;
        // otherwise a lookup by name could find a folder of an earlier case.
        ASSERT_TRUE(connection()
                        .execute(R"(DELETE FROM "projects"; DELETE FROM "folders"; DELETE FROM "folder_projects")")
                        .hasValue());
        for (const char* projectId : { "P1", "P2", "P3", "X" })
            saveRow(projectId);
        std::vector<Ref<LMFolder>> folders;
        for (size_t i = 0; i < c.folders.size(); ++i) {
            advanceSeconds(1);
            ASSERT_TRUE(database().createFolder("F" + std::to_string(i)));
            folders.push_back(folderNamed("F" + std::to_string(i)));
            for (const auto& member : c.folders[i]) {
                // The minute between members makes their order by time unambiguous for the choice
                // of the next cover.
                advanceSeconds(60);
                database().addProjectToFolder(folders.back(), member, false);
            }
        }
        m_notifications.clear();
        EXPECT_TRUE(database().deleteProject("X"));
        EXPECT_EQ(m_notifications.count(refreshProjectFoldersNotification), c.foldersNotifications);
        // No other notification is posted, so deleting a project does not itself announce a change
        // of the projects list.
        EXPECT_EQ(m_notifications.posted().size(), c.foldersNotifications);
        for (size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(folderNamed("F" + std::to_string(i))->previewProjectId, c.coversAfter[i]);
            for (const auto& project : database().getProjectsInFolder(*folders[i]))
                EXPECT_NE(project->projectId, "X");
        }
        // The tables are counted directly, because a list of a folder's projects leaves out
        // memberships without a project row and would not reveal one left behind.
        EXPECT_EQ(connection().scalar(R"(SELECT count(*) FROM "projects" WHERE "project_id" = 'X')").value(),
            store::Value(0));
        EXPECT_EQ(connection().scalar(R"(SELECT count(*) FROM "folder_projects" WHERE "project_id" = 'X')").value(),
            store::Value(0));
    }
}

// X is the cover of the folder, so deleting it needs a new cover as well. When that update is
// refused, the project row, both memberships and the old cover must all still be there.
TEST_F(LMProjectFolderManagerTest, DeleteProjectIsAllOrNothing)
{
    saveRow("P1");
    saveRow("X");
    database().createFolder("F");
    auto folder = folderNamed("F");
    database().addProjectToFolder(folder, "P1", false);
    database().addProjectToFolder(folder, "X", false);
    // A failing cover update half-way must not leave the project's row gone and its membership kept.
    ASSERT_TRUE(connection()
                    .execute(R"(CREATE TRIGGER "refuse_cover" BEFORE UPDATE OF "preview_project" ON "folders"
                        BEGIN SELECT RAISE(ABORT, 'refused'); END)")
                    .hasValue());
    m_notifications.clear();
    EXPECT_FALSE(database().deleteProject("X"));
    EXPECT_EQ(idsOf(database().getAllProjects()).size(), 2u);
    EXPECT_EQ(idsOf(database().getProjectsInFolder(*folder)).size(), 2u);
    EXPECT_EQ(folderNamed("F")->previewProjectId, "X");
    EXPECT_TRUE(m_notifications.posted().empty());
}

// Goes through several launches: a first one with folders but no rows, one after an incomplete
// folder was completed, and one with a new folder after the import was marked as done.
TEST_F(LMProjectFolderManagerTest, ReconciliationAddsRowsForFoldersWithout)
{
    // Puts the stores back to an unopened state and forgets the import flag, so the next opening
    // behaves like the first one on a device that has only folders.
    resetStores();
    base::UserDefaults::standard()->removeObject(LMProjectFolderManager::kImportedProjects);
    LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
    LMProjectManager::shared().setup();
    // Three folders from before the database: one without a thumbnail, and the design preview.
    auto& store = LMProjectManager::shared();
    for (const char* projectId : { "1600000000000", "1600000000001", "1600000000002", "design-preview-project" }) {
        store.createProjectFolder(projectId);
        store.saveProject(projectId, { { "id", projectId } }, makeImage(30, 20));
    }
    // A row made from a folder takes the time of the folder's document.
    auto editedAt = [&](const char* projectId, double seconds) {
        auto document = projectsFolder() / projectId / LMProjectManager::kProjectFile;
        // The two entries are the access and the modification time, in seconds and microseconds.
        // Setting them makes the expected order independent of how fast the test runs.
        timeval times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
        // The assertion leaves only the lambda when it fails, so the test body would go on.
        ASSERT_EQ(::utimes(document.c_str(), times), 0);
    };
    for (const char* projectId : { "1600000000000", "1600000000001", "1600000000002" })
        editedAt(projectId, kStart);
    // A folder without its thumbnail is passed over for now, and the loose text file next to the
    // folders is no project.
    std::filesystem::remove(projectsFolder() / "1600000000001" / "thumbnail.png");
    writeText(projectsFolder() / "stray.txt", "not a project");
    m_notifications.clear();

    // The shared manager is taken directly so that its list can be read before the loop has had a
    // turn.
    auto& manager = LMProjectFolderManager::shared();
    EXPECT_TRUE(manager.getAllProjects().empty()) << "the reconciliation waits for the main loop";
    m_loop.runUntilIdle();
    // Both documents have the same time, so the greater id comes first. The design preview, the
    // folder without a thumbnail and the loose file have no row.
    EXPECT_EQ(idsOf(manager.getAllProjects()), (std::vector<std::string> { "1600000000002", "1600000000000" }));
    EXPECT_EQ(manager.getAllProjects()[0]->thumbSize, gfx::Size(30, 20));
    // Two rows were added, but the lists are told once, and without an object because no single
    // project is meant.
    EXPECT_EQ(m_notifications.count(refreshProjectsNotification), 1u);
    EXPECT_FALSE(m_notifications.posted().back().object.has_value());
    EXPECT_EQ(recent().getRecentProjects(std::nullopt).size(), 2u);
    EXPECT_FALSE(base::UserDefaults::standard()->boolValue(LMProjectFolderManager::kImportedProjects))
        << "a skipped folder keeps the reconciliation going";

    // The next launch: existing rows are left as they are, the folder that gained a thumbnail gets its row.
    manager.setFavorite(manager.getAllProjects()[0]);
    // Saving again gives the skipped folder its thumbnail. Its document time is then set 100
    // seconds later than the others, which should place it first.
    store.saveProject("1600000000001", { { "id", "1600000000001" } }, makeImage(8, 8));
    editedAt("1600000000001", kStart + 100);
    advanceSeconds(100);
    // Stands for the next launch: the database is opened again over the same files, with the rows
    // of the first run in place.
    reopenFolderDatabase();
    m_notifications.clear();
    auto& next = database();
    auto rows = next.getAllProjects();
    EXPECT_EQ(idsOf(rows), (std::vector<std::string> { "1600000000001", "1600000000002", "1600000000000" }));
    // The favourite flag was set after the first run, so finding it here shows that the existing
    // row was kept and not made anew.
    EXPECT_TRUE(rows[1]->isFavorite);
    EXPECT_EQ(next.getAllProjects()[1]->thumbSize, gfx::Size(30, 20));
    EXPECT_EQ(projectRow("1600000000002").value("updated_at"), store::Value(std::int64_t(kStart)))
        << "existing rows are not saved again";
    EXPECT_EQ(m_notifications.count(refreshProjectsNotification), 1u);
    // No folder was skipped this time, so the flag is set. The design preview has no row and does
    // not hold it back.
    EXPECT_TRUE(base::UserDefaults::standard()->boolValue(LMProjectFolderManager::kImportedProjects));

    // Every later start looks again: a whole folder that came without its row gets one.
    store.createProjectFolder("1700000000000");
    // The flag is already set at this point, so a row for this folder shows that the flag does not
    // stop later starts from looking.
    store.saveProject("1700000000000", { { "id", "1700000000000" } }, makeImage(8, 8));
    editedAt("1700000000000", kStart + 200);
    reopenFolderDatabase();
    EXPECT_EQ(idsOf(database().getAllProjects()),
        (std::vector<std::string> { "1700000000000", "1600000000001", "1600000000002", "1600000000000" }));
}

// A process killed after a new project's folder went in whole and before its row was written (the editor writes
// the row one loop turn later): the next start lists it, although the one-time import was done long before.
TEST_F(LMProjectFolderManagerTest, AProjectWhoseProcessWasKilledBeforeItsRowIsListedAtTheNextStart)
{
    // The first access opens the database and completes the import of an empty store, which sets
    // the flag checked next. Without that, the test would only repeat the first import.
    ASSERT_TRUE(database().getAllProjects().empty());
    ASSERT_TRUE(base::UserDefaults::standard()->boolValue(LMProjectFolderManager::kImportedProjects));
    // A complete project, with both row and folder, that has to come through the restart
    // unchanged.
    auto kept = saveRow("1500000000000");
    ASSERT_TRUE(kept);
    ASSERT_TRUE(projects().createProjectFolder("1500000000000"));
    ASSERT_TRUE(projects().saveProject("1500000000000", { { "id", "1500000000000" } }, makeImage(20, 10)));

    // Built aside here; the process that is killed only moves it in (it starts no pool worker of its own).
    auto begun = projects().beginNewProject();
    ASSERT_TRUE(begun.hasValue()) << begun.error().toString();
    ASSERT_TRUE(projects().saveProject(begun.value(), { { "id", begun.value() } }, makeImage(30, 20)));
    // The pipe carries the id of the published project from the child to the parent, which has no
    // other way to learn it or to know that publishing is over.
    int published[2];
    ASSERT_EQ(::pipe(published), 0);
    pid_t saving = ::fork();
    ASSERT_GE(saving, 0);
    // The child publishes, reports and then waits to be killed. It must not leave this block, or a
    // second process would carry on with the rest of the test.
    if (saving == 0) {
        ::close(published[0]);
        // Publishing moves the finished folder to its place and yields the id it has there. The
        // child stops short of writing the database row.
        auto in = LMProjectManager::shared().publishProject(begun.value());
        // The line break marks the end of the id. If publishing failed, the line break is sent
        // alone, so the parent ends up with an empty id and fails at its assertion.
        std::string projectId = (in.hasValue() ? in.value() : std::string()) + '\n';
        (void)!::write(published[1], projectId.data(), projectId.size());
        // Killed here, its row not written.
        for (;;)
            ::pause();
    }
    ::close(published[1]);
    // The parent has closed its own writing end by now, so it reads end of file if the child dies
    // early and does not wait for bytes that cannot come.
    std::string projectId;
    pollfd waitFor { published[0], POLLIN, 0 };
    // Reads a byte at a time until the line break. It also stops at end of file, on an error, or
    // when 30 seconds pass without a byte, so a stuck child cannot hang the test.
    for (char byte = 0; ::poll(&waitFor, 1, 30'000) == 1 && ::read(published[0], &byte, 1) == 1 && byte != '\n';)
        projectId += byte;
    ::close(published[0]);
    ::kill(saving, SIGKILL);
    // Waits until the killed child is gone, so it cannot touch the files while the stores are
    // opened again.
    ASSERT_EQ(::waitpid(saving, nullptr, 0), saving);
    ASSERT_FALSE(projectId.empty()) << "the killed process published no project";
    // Confirms the state under test: the folder is in place, so only its row is lacking.
    ASSERT_TRUE(std::filesystem::exists(folderOf(projectId) / "project.lumetto"));

    // The parent still holds stores from before the kill. Dropping them and setting up the project
    // manager again makes the next access behave like a start of the app.
    resetStores();
    LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
    LMProjectManager::shared().setup();
    m_notifications.clear();
    auto rows = database().getAllProjects();
    // The recovered project is listed ahead of the older one, which has kept its single row.
    EXPECT_EQ(idsOf(rows), (std::vector<std::string> { projectId, "1500000000000" }));
    // The size is that of the 30 by 20 picture saved with the project. The check for an empty list
    // keeps a failed recovery from being indexed, so it is reported as a mismatch.
    EXPECT_EQ(rows.empty() ? gfx::Size() : rows[0]->thumbSize, gfx::Size(30, 20));
    EXPECT_EQ(m_notifications.count(refreshProjectsNotification), 1u);
    auto recentProjects = recent().getRecentProjects(std::nullopt);
    EXPECT_TRUE(!recentProjects.empty() && recentProjects[0]->projectId == projectId) << "it is a recent project too";
}

} // namespace
