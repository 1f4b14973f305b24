/*
 * Checks how the project store keeps folders: their order and names, the membership rows, the
 * cover each folder shows, and the notifications posted on the way. Tests act through the folder
 * manager and then look at the result from two sides, its own lists and the tables themselves.
 * Folder objects are snapshots, so covers are read again from the database after a change. The
 * clock is moved by hand between saves, because the lists are ordered by time.
 */
#include <gtest/gtest.h>

#include "platform/store/Database.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace {

using namespace projects_test;

// Makes bare records that carry an id and nothing else, which is enough for adding to a folder. An
// id without a project row can be passed as well.
std::vector<Ref<LMLocalProject>> records(std::initializer_list<const char*> projectIds)
{
    std::vector<Ref<LMLocalProject>> projects;
    for (const char* projectId : projectIds) {
        auto project = base::makeRef<LMLocalProject>();
        project->projectId = projectId;
        projects.push_back(project);
    }
    return projects;
}

class LMProjectFolderManagerFoldersTest : public ProjectStoreTest {
protected:
    // Opening the database may post notifications of its own. It is opened here and the list
    // cleared, so that a test counts from zero.
    LMProjectFolderManagerFoldersTest()
    {
        database();
        m_notifications.clear();
    }

    // A folder made a second after the previous one, read back from the database.
    Ref<LMFolder> makeFolder(const std::string& name)
    {
        // The list is newest first, so the later second puts the new folder at index 0. If nothing
        // was created in an empty database, at() throws.
        advanceSeconds(1);
        EXPECT_TRUE(database().createFolder(name));
        return database().getAllFolders().at(0);
    }

    // Project rows saved in the given order, one second apart.
    void saveRows(std::initializer_list<const char*> projectIds)
    {
        for (const char* projectId : projectIds) {
            advanceSeconds(1);
            database().saveProject(projectId, { 30, 20 }, false, false);
        }
    }

    // Reads the table directly, in the order the rows were inserted. The manager's own list is
    // sorted by save time and leaves out members without a project row, so it could show neither
    // the order of adding nor a leftover membership.
    std::vector<std::string> membersInRowOrder(std::int64_t folderId)
    {
        std::vector<std::string> ids;
        auto rows = database().dbConnection()->query(
            R"(SELECT "project_id" FROM "folder_projects" WHERE "folder_id" = ?1 ORDER BY "id")", { folderId });
        for (const auto& row : rows.value())
            ids.push_back(row.value(0).asText().value_or(""));
        return ids;
    }

    // Looks the folder up afresh, since an object held by the test keeps its old cover. The text
    // for an absent folder differs from the empty string, which means a folder without a cover.
    std::string coverOf(std::int64_t folderId)
    {
        for (const auto& folder : database().getAllFolders()) {
            if (folder->id == folderId)
                return folder->previewProjectId;
        }
        return "<no folder>";
    }
};

TEST_F(LMProjectFolderManagerFoldersTest, CreatedFoldersListNewestFirstWithNamesAsGiven)
{
    auto a = makeFolder("A");
    auto b = makeFolder("B");
    auto again = makeFolder("A");
    auto empty = makeFolder("");
    // One notification for each of the four creations, and none for the listing.
    EXPECT_EQ(m_notifications.names(), std::vector<std::string>(4, refreshProjectFoldersNotification));
    EXPECT_FALSE(m_notifications.posted()[0].object.has_value());

    auto folders = database().getAllFolders();
    ASSERT_EQ(folders.size(), 4u);
    std::vector<std::string> names;
    for (const auto& folder : folders) {
        names.push_back(folder->name);
        EXPECT_EQ(folder->previewProjectId, "");
    }
    EXPECT_EQ(names, (std::vector<std::string> { "", "A", "B", "A" }));
    // A repeated name makes a second folder with an id of its own, so the id and not the name
    // identifies a folder.
    EXPECT_NE(a->id, again->id);
    EXPECT_LT(a->id, b->id);
}

// The cases build on one another with a single folder. Renaming to the name it already has still
// succeeds, and after the row is deleted the rename fails and leaves the object's name alone.
TEST_F(LMProjectFolderManagerFoldersTest, RenameChangesRowAndObjectOnlyWhenRowExists)
{
    auto folder = makeFolder("Trips");
    m_notifications.clear();
    struct Case {
        const char* name;
        bool deleteFirst;
        bool renamed;
        const char* nameAfter;
    } cases[] = {
        { "Holidays", false, true, "Holidays" },
        { "Holidays", false, true, "Holidays" },
        { "Gone", true, false, "Holidays" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.deleteFirst) {
            ASSERT_TRUE(database().deleteFolder(folder->id));
        }
        EXPECT_EQ(database().renameFolder(c.name, *folder), c.renamed);
        EXPECT_EQ(folder->name, c.nameAfter);
    }
    // Neither renaming nor deleting a folder posts anything here, so a caller that needs a refresh
    // has to see to it.
    EXPECT_TRUE(m_notifications.posted().empty());
}

TEST_F(LMProjectFolderManagerFoldersTest, AddingProjectsWritesRowsInOrderAndCoversWithTheLast)
{
    saveRows({ "P1", "P2", "P3" });
    auto folder = makeFolder("F");
    m_notifications.clear();
    // An empty selection is reported as false and announces nothing.
    EXPECT_FALSE(database().addProjectsToFolder(folder, {}));
    EXPECT_TRUE(m_notifications.posted().empty());

    ASSERT_TRUE(database().addProjectsToFolder(folder, records({ "P1", "P2", "P3" })));
    EXPECT_EQ(membersInRowOrder(folder->id), (std::vector<std::string> { "P1", "P2", "P3" }));
    EXPECT_EQ(coverOf(folder->id), "P3");
    EXPECT_EQ(folder->previewProjectId, "") << "the object is a snapshot";
    // Each added project becomes the cover in turn, which posts three folder refreshes. The
    // refresh of the folder's contents follows once, after the last row.
    EXPECT_EQ(m_notifications.names(),
        (std::vector<std::string> { refreshProjectFoldersNotification, refreshProjectFoldersNotification,
            refreshProjectFoldersNotification, refreshProjectsInFolderNotification }));
    // The object has to be stored as exactly this reference type, or the cast throws. Comparing
    // references shows that the caller's own folder is passed on.
    EXPECT_EQ(std::any_cast<Ref<LMFolder>>(m_notifications.posted()[3].object), folder);
}

// Adds the same project twice. The second add also succeeds and renews the cover, so a folder may
// hold a project more than once.
TEST_F(LMProjectFolderManagerFoldersTest, SingleAddNotifiesFolderOnlyWhenAsked)
{
    saveRows({ "P1" });
    auto folder = makeFolder("F");
    struct Case {
        bool notify;
        std::vector<std::string> names;
    } cases[] = {
        { false, { refreshProjectFoldersNotification } },
        { true, { refreshProjectFoldersNotification, refreshProjectsInFolderNotification } },
    };
    for (const auto& c : cases) {
        m_notifications.clear();
        EXPECT_TRUE(database().addProjectToFolder(folder, "P1", c.notify));
        EXPECT_EQ(m_notifications.names(), c.names);
    }
}

// The order comes from when a project was last saved and not from when it was added. P1, P2 and P3
// are saved in turn and then P1 again, which gives P1, P3, P2; P1 appears twice because it has two
// memberships.
TEST_F(LMProjectFolderManagerFoldersTest, ProjectsInFolderAreMostRecentlySavedFirstAndOncePerMembership)
{
    saveRows({ "P1", "P2", "P3" });
    auto folder = makeFolder("F");
    auto other = makeFolder("Other");
    database().addProjectsToFolder(folder, records({ "P3", "P1", "P2", "P1", "missing" }));
    database().addProjectsToFolder(other, records({ "P2" }));
    // Saving again moves P1 to the front.
    saveRows({ "P1" });

    auto projects = database().getProjectsInFolder(*folder);
    EXPECT_EQ(idsOf(projects), (std::vector<std::string> { "P1", "P1", "P3", "P2" }))
        << "a membership without a project row is not listed";
    EXPECT_EQ(projects[2]->thumbSize, gfx::Size(30, 20));

    // The stored width of 30 is still there, but a side of 0 makes the whole size read as 1 by 1.
    ASSERT_TRUE(database().dbConnection()->run(R"(UPDATE "projects" SET "thumb_height" = 0)").hasValue());
    EXPECT_EQ(database().getProjectsInFolder(*other).at(0)->thumbSize, gfx::Size(1, 1));
}

// When the cover is removed, the earliest remaining member takes over: with P1, P2 and P3,
// removing P3 makes P1 the cover and not P2. The folders are announced only when a cover changes,
// and removing a project that is no member still counts as success.
TEST_F(LMProjectFolderManagerFoldersTest, RemovingProjectRemovesAllItsMembershipsAndRepairsCover)
{
    struct Case {
        const char* name;
        std::vector<const char*> members;
        const char* removed;
        std::vector<std::string> membersAfter;
        std::string coverAfter;
        size_t foldersNotifications;
    } cases[] = {
        { "the cover, earlier members left", { "P1", "P2", "P3" }, "P3", { "P1", "P2" }, "P1", 1 },
        { "the only member", { "P1" }, "P1", {}, "", 1 },
        { "not the cover", { "P1", "P2", "P3" }, "P1", { "P2", "P3" }, "P3", 0 },
        { "added twice", { "P2", "P1", "P2" }, "P2", { "P1" }, "P1", 1 },
        { "not a member", { "P1" }, "P3", { "P1" }, "P1", 0 },
    };
    saveRows({ "P1", "P2", "P3" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so the project rows can be shared and the
        // memberships of earlier cases do not interfere.
        auto folder = makeFolder(c.name);
        for (const char* member : c.members) {
            // Spaces the memberships a minute apart, so it is clear which one is the earliest.
            advanceSeconds(60);
            database().addProjectToFolder(folder, member, false);
        }
        m_notifications.clear();
        EXPECT_TRUE(database().removeProjectFromFolder(folder->id, c.removed));
        EXPECT_EQ(membersInRowOrder(folder->id), c.membersAfter);
        EXPECT_EQ(coverOf(folder->id), c.coverAfter);
        EXPECT_EQ(m_notifications.count(refreshProjectFoldersNotification), c.foldersNotifications);
        // The total equals the count of folder refreshes, so nothing else was posted.
        EXPECT_EQ(m_notifications.posted().size(), c.foldersNotifications);
    }
    EXPECT_FALSE(database().removeProjectFromFolder(1, "")) << "refused id";
}

// P1 belongs to both folders, so the check on the kept one shows that memberships are deleted by
// folder and not by project.
TEST_F(LMProjectFolderManagerFoldersTest, DeleteFolderTakesItsMembershipsAlong)
{
    saveRows({ "P1", "P2" });
    auto kept = makeFolder("Kept");
    auto doomed = makeFolder("Doomed");
    database().addProjectsToFolder(kept, records({ "P1" }));
    database().addProjectsToFolder(doomed, records({ "P1", "P2" }));
    m_notifications.clear();

    EXPECT_TRUE(database().deleteFolder(doomed->id));
    EXPECT_TRUE(m_notifications.posted().empty());
    ASSERT_EQ(database().getAllFolders().size(), 1u);
    EXPECT_EQ(database().getAllFolders()[0]->name, "Kept");
    EXPECT_TRUE(membersInRowOrder(doomed->id).empty());
    EXPECT_EQ(membersInRowOrder(kept->id), std::vector<std::string> { "P1" });

    // Memberships that outlived their folder are removed by a delete of the id as well.
    database().addProjectToFolder(doomed, "P2", true);
    // The folder's own row is already gone at this point, yet the call succeeds and clears the
    // membership that was added afterwards.
    EXPECT_TRUE(database().deleteFolder(doomed->id));
    EXPECT_TRUE(membersInRowOrder(doomed->id).empty());
}

// The add writes a membership without asking whether the folder exists. No folder row takes a
// cover, so the folder refresh is absent and only the contents refresh is posted.
TEST_F(LMProjectFolderManagerFoldersTest, AddingToDeletedFolderChangesNoCoverButStillAnnounces)
{
    saveRows({ "P1" });
    auto folder = makeFolder("F");
    database().deleteFolder(folder->id);
    m_notifications.clear();
    EXPECT_TRUE(database().addProjectsToFolder(folder, records({ "P1" })));
    EXPECT_EQ(m_notifications.names(), std::vector<std::string> { refreshProjectsInFolderNotification });
    EXPECT_EQ(database().getProjectsInFolder(*folder).size(), 1u)
        << "the membership row exists, though no folder lists it";
    EXPECT_TRUE(database().getAllFolders().empty());
}

TEST_F(LMProjectFolderManagerFoldersTest, DeleteFolderIsAllOrNothing)
{
    saveRows({ "P1" });
    auto folder = makeFolder("F");
    database().addProjectsToFolder(folder, records({ "P1" }));
    // The trigger makes SQLite refuse the deletion of memberships. The folder's row and its
    // memberships go together, so with one half refused the other must not stay done.
    ASSERT_TRUE(database()
                    .dbConnection()
                    ->execute(R"(CREATE TRIGGER "refuse" BEFORE DELETE ON "folder_projects"
                        BEGIN SELECT RAISE(ABORT, 'refused'); END)")
                    .hasValue());
    EXPECT_FALSE(database().deleteFolder(folder->id));
    EXPECT_EQ(database().getAllFolders().size(), 1u) << "the folder stays with its memberships";
}

} // namespace
