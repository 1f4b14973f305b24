#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>

#include "platform/base/FileSystem.h"
#include "platform/store/Database.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "projects/store/LMRecentSticker.h"
#include "projects/store/StoreFile.h"
#include "projects/store/StoreNotices.h"
#include "tests/projects/support/ProjectStoreTest.h"
#include "tests/projects/support/SleeplessWaits.h"

namespace {

using namespace projects_test;

constexpr size_t kPageBytes = 4096;

// A home whose stores were used (three projects, one a favourite, one in a folder, a recent sticker) and closed, as
// the last session left them.
class StoreRecoveryTest : public ProjectStoreTest {
protected:
    StoreRecoveryTest()
    {
        store_notices::take();
        for (int i = 0; i < 3; ++i) {
            m_projectIds.push_back(saveEditorProject("", 0));
            advanceSeconds(1);
        }
        auto& manager = database();
        auto favourite = manager.getAllProjects().back();
        EXPECT_TRUE(manager.setFavorite(favourite));
        EXPECT_TRUE(manager.createFolder("Trips"));
        EXPECT_TRUE(manager.addProjectToFolder(manager.getAllFolders().at(0), m_projectIds[1], false));
        recent().addRecentSticker(bytesOf("sticker"), "https://cdn.example.com/s.png", false);
        m_rootPages = rootPages(documents() / "projects.sqlite");
        closeStores();
    }

    // Closing the last connection folds the write-ahead log into the file.
    void closeStores()
    {
        resetStores();
        EXPECT_FALSE(std::filesystem::exists(documents() / "projects.sqlite-wal"));
    }

    // The next start, as the app makes it: the project folders first, then the stores as the screens use them.
    void start()
    {
        resetStores();
        LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
        LMProjectManager::shared().setup();
        database();
        recent();
    }

    static std::map<std::string, std::int64_t> rootPages(const std::filesystem::path& file)
    {
        std::map<std::string, std::int64_t> pages;
        auto database = store::Database::open(file.string(), store::OpenMode::ReadOnly);
        auto rows = database.value()->query("SELECT name, rootpage FROM sqlite_master").value();
        for (const auto& row : rows)
            pages[row.value(0).asText().value_or("")] = row.value(1).asInt64().value_or(0);
        return pages;
    }

    // The files beside `file` set aside for `label` ("damaged", "link").
    std::vector<std::filesystem::path> setAside(const std::string& file, const std::string& label) const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& name : namesIn(documents())) {
            // Its log and index, when they held something, are kept beside it under its name.
            bool sidecar = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with(file + "." + label + "-") && !sidecar)
                found.push_back(documents() / name);
        }
        return found;
    }

    std::vector<std::string> m_projectIds;
    std::map<std::string, std::int64_t> m_rootPages;
};

std::string bytesAt(const std::filesystem::path& file)
{
    return base::readFile(file).value();
}

void overwrite(const std::filesystem::path& file, size_t offset, const std::string& bytes)
{
    std::string content = bytesAt(file);
    content.replace(offset, bytes.size(), bytes);
    writeText(file, content);
}

// A damaged file, whatever the damage, is kept as it was and the list is made again from the project folders,
// with what still reads in the old file (favourites, folders) taken over; the person is told once.
TEST_F(StoreRecoveryTest, ADamagedProjectsFileIsSetAsideAndTheListRebuiltFromTheFolders)
{
    auto file = documents() / "projects.sqlite";
    std::string healthy = bytesAt(file);
    ASSERT_GE(healthy.size(), 4 * kPageBytes);
    std::int64_t membershipPage = m_rootPages.at("folder_projects");
    ASSERT_GT(membershipPage, 1);
    struct Case {
        const char* name;
        std::function<void()> damage;
        // Whether the old file's favourite and folder still read.
        bool favouriteKept;
        bool folderKept;
    };
    const Case cases[] = {
        { "bytes flipped past the header", [&] { overwrite(file, 100, std::string(200, '\x5a')); }, false, false },
        { "cut short", [&] { std::filesystem::resize_file(file, kPageBytes); }, false, false },
        { "a header of junk", [&] { overwrite(file, 0, "not a database, no"); }, false, false },
        // Met by no statement of the start but by the first query of the folder's projects.
        { "one page of the memberships damaged",
            [&] { overwrite(file, size_t(membershipPage - 1) * kPageBytes, std::string(12, '\xff')); }, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stores of the case before close first, or their last checkpoint would write over the damage.
        resetStores();
        for (const auto& old : setAside("projects.sqlite", "damaged"))
            std::filesystem::remove(old);
        writeText(file, healthy);
        c.damage();
        std::string damaged = bytesAt(file);
        m_notifications.clear();

        start();
        auto& manager = database();
        ASSERT_TRUE(manager.isCreatedDBForTesting()) << log();
        auto kept = setAside("projects.sqlite", "damaged");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(bytesAt(kept[0]), damaged) << "the file set aside is the file as it was";
        EXPECT_TRUE(std::filesystem::is_regular_file(file));

        auto ids = idsOf(manager.getAllProjects());
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()),
            std::set<std::string>(m_projectIds.begin(), m_projectIds.end()));
        EXPECT_EQ(ids.size(), m_projectIds.size());
        EXPECT_EQ(idsOf(manager.getFavoriteProjects()),
            c.favouriteKept ? std::vector<std::string> { m_projectIds[0] } : std::vector<std::string> {});
        auto folders = manager.getAllFolders();
        EXPECT_EQ(folders.size(), c.folderKept ? 1u : 0u);
        if (c.folderKept && !folders.empty()) {
            EXPECT_EQ(folders[0]->name, "Trips");
        }
        EXPECT_GE(m_notifications.count(refreshProjectsNotification), 1u);

        auto notices = store_notices::take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].store, StoreNotice::Store::Projects);
        EXPECT_EQ(notices[0].unfit, store_file::Unfit::Damaged);
        EXPECT_EQ(notices[0].setAsideAs, kept[0]);
        EXPECT_EQ(notices[0].rowsSaved > 0, c.favouriteKept);

        // Told once: the next start finds a sound file.
        start();
        EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size());
        EXPECT_TRUE(store_notices::take().empty());
    }
}

TEST_F(StoreRecoveryTest, ADamagedRecentItemsFileIsSetAsideAndTheRowsThatReadAreKept)
{
    auto file = documents() / "recent_assets.sqlite";
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool stickerKept;
    };
    const Case cases[] = {
        { "bytes flipped past the header", [&] { overwrite(file, 100, std::string(200, '\x5a')); }, false },
        { "cut short", [&] { std::filesystem::resize_file(file, kPageBytes); }, false },
        { "a header of junk", [&] { overwrite(file, 0, "not a database, no"); }, false },
        { "the projects' page damaged",
            [&] {
                auto page = rootPages(file).at("projects");
                overwrite(file, size_t(page - 1) * kPageBytes, std::string(12, '\xff'));
            },
            true },
    };
    std::string healthy = bytesAt(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetStores();
        for (const auto& old : setAside("recent_assets.sqlite", "damaged"))
            std::filesystem::remove(old);
        writeText(file, healthy);
        c.damage();
        std::string damaged = bytesAt(file);

        start();
        auto kept = setAside("recent_assets.sqlite", "damaged");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(bytesAt(kept[0]), damaged);
        ASSERT_TRUE(recent().dbConnection());
        auto stickers = recent().getRecentStickers(std::nullopt);
        EXPECT_EQ(stickers.size(), c.stickerKept ? 1u : 0u);
        if (c.stickerKept && !stickers.empty()) {
            EXPECT_EQ(base::readFile(recent().baseURL().value() / stickers[0]->fileName).value(), "sticker");
        }
        auto notices = store_notices::take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].store, StoreNotice::Store::RecentItems);
        // The new file takes new items.
        recent().addRecentProject(m_projectIds[2]);
        EXPECT_FALSE(recent().getRecentProjects(std::nullopt).empty());
    }
}

// The stores' files are opened only as files of the documents folder: a link under a store's name (or its log's) is
// kept aside as a link, what it leads to is left as it was, and nothing is written beside it.
TEST_F(StoreRecoveryTest, AStoreFileThatIsALinkIsSetAsideAndNothingIsWrittenWhereItLeads)
{
    auto outside = m_home.path() / "outside";
    std::filesystem::create_directories(outside);
    struct Case {
        const char* name;
        const char* storeFile;
        const char* linkName;
    };
    const Case cases[] = {
        { "the projects file", "projects.sqlite", "projects.sqlite" },
        { "the projects file's log", "projects.sqlite", "projects.sqlite-wal" },
        { "the recent-items file", "recent_assets.sqlite", "recent_assets.sqlite" },
        { "the recent-items file's shared memory", "recent_assets.sqlite", "recent_assets.sqlite-shm" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = outside / (std::string(c.linkName) + "-target");
        auto link = documents() / c.linkName;
        writeText(target, "somebody else's file");
        if (std::string(c.linkName) == c.storeFile)
            std::filesystem::rename(documents() / c.storeFile, documents() / (std::string(c.storeFile) + ".before"));
        std::filesystem::create_symlink(target, link);

        start();
        EXPECT_EQ(bytesAt(target), "somebody else's file");
        EXPECT_EQ(namesIn(outside).size(), 1u) << "nothing beside the target";
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        auto kept = setAside(c.linkName, "link");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(std::filesystem::is_symlink(kept[0]));
        EXPECT_EQ(std::filesystem::read_symlink(kept[0]), target);
        EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size()) << "the list is there or made again";
        ASSERT_TRUE(recent().dbConnection());
        // Told once, the store's file or what was under its sidecar's name.
        auto notices = store_notices::take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind,
            std::string(c.linkName) == c.storeFile ? StoreNotice::Kind::SetAside : StoreNotice::Kind::SidecarSetAside);
        EXPECT_EQ(notices[0].unfit, store_file::Unfit::Link);
        EXPECT_EQ(notices[0].setAsideAs, kept[0]);

        resetStores();
        std::filesystem::remove(kept[0]);
        std::filesystem::remove(target);
        if (std::string(c.linkName) == c.storeFile) {
            std::filesystem::rename(documents() / (std::string(c.storeFile) + ".before"), documents() / c.storeFile);
            std::filesystem::remove(documents() / (std::string(c.storeFile) + "-wal"));
            std::filesystem::remove(documents() / (std::string(c.storeFile) + "-shm"));
        }
    }
}

// Something that is no file under a store's name (or its log's) could never hold the store: it is kept aside as it
// is, whatever it holds, and the store starts a file of its own.
TEST_F(StoreRecoveryTest, SomethingThatIsNoFileUnderAStoreNameIsSetAside)
{
    enum class Thing { Folder, Pipe };
    struct Case {
        const char* name;
        const char* storeFile;
        const char* thingName;
        Thing thing;
    };
    const Case cases[] = {
        { "a folder at the projects file", "projects.sqlite", "projects.sqlite", Thing::Folder },
        { "a pipe at the projects file", "projects.sqlite", "projects.sqlite", Thing::Pipe },
        { "a folder at the projects file's log", "projects.sqlite", "projects.sqlite-wal", Thing::Folder },
        { "a pipe at the recent-items file", "recent_assets.sqlite", "recent_assets.sqlite", Thing::Pipe },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool main = std::string(c.thingName) == c.storeFile;
        auto storeFile = documents() / c.storeFile;
        auto before = documents() / (std::string(c.storeFile) + ".before");
        if (main)
            std::filesystem::rename(storeFile, before);
        auto thing = documents() / c.thingName;
        if (c.thing == Thing::Folder) {
            std::filesystem::create_directory(thing);
            writeText(thing / "inside", "kept");
        } else {
            ASSERT_EQ(::mkfifo(thing.c_str(), 0600), 0);
        }

        start();
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(storeFile)));
        auto type = std::filesystem::symlink_status(thing).type();
        EXPECT_TRUE(type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found);
        auto kept = setAside(c.thingName, "not-a-file");
        ASSERT_EQ(kept.size(), 1u);
        if (c.thing == Thing::Folder) {
            EXPECT_EQ(bytesAt(kept[0] / "inside"), "kept");
        } else {
            EXPECT_TRUE(std::filesystem::is_fifo(kept[0]));
        }
        EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size()) << "the list is there or made again";
        ASSERT_TRUE(database().dbConnection()) << log();
        ASSERT_TRUE(recent().dbConnection()) << log();
        auto notices = store_notices::take();
        ASSERT_EQ(notices.size(), 1u) << "told once, the store's file or what was under its log's name";
        EXPECT_EQ(notices[0].kind, main ? StoreNotice::Kind::SetAside : StoreNotice::Kind::SidecarSetAside);
        EXPECT_EQ(notices[0].unfit, store_file::Unfit::NotAFile);
        EXPECT_EQ(notices[0].setAsideAs, kept[0]);

        resetStores();
        std::filesystem::remove_all(kept[0]);
        if (main) {
            std::filesystem::rename(before, storeFile);
            std::filesystem::remove(documents() / (std::string(c.storeFile) + "-wal"));
            std::filesystem::remove(documents() / (std::string(c.storeFile) + "-shm"));
        }
    }
}

// A home reached through a link (a linked /home, a data folder moved to another disk) is the person's own: its
// stores open there as they are, and nothing is set aside.
TEST_F(StoreRecoveryTest, AHomeReachedThroughALinkKeepsItsStores)
{
    // Inside the home, so it goes with it.
    auto linked = m_home.path() / "through-a-link";
    std::filesystem::create_directory_symlink(m_home.path(), linked);
    ASSERT_EQ(setenv("VANTOR_HOME", linked.c_str(), 1), 0);
    start();
    EXPECT_TRUE(database().dbConnection()) << log();
    auto ids = idsOf(database().getAllProjects());
    EXPECT_EQ(
        std::set<std::string>(ids.begin(), ids.end()), std::set<std::string>(m_projectIds.begin(), m_projectIds.end()));
    EXPECT_EQ(idsOf(database().getFavoriteProjects()), std::vector<std::string> { m_projectIds[0] });
    ASSERT_TRUE(recent().dbConnection()) << log();
    EXPECT_EQ(recent().getRecentStickers(std::nullopt).size(), 1u);
    EXPECT_TRUE(store_notices::take().empty());
    EXPECT_TRUE(setAside("projects.sqlite", "link").empty());
    EXPECT_TRUE(setAside("projects.sqlite", "damaged").empty());
    resetStores();
    setenv("VANTOR_HOME", m_home.path().c_str(), 1);
    std::filesystem::remove(linked);
}

} // namespace

namespace {

// The ways another process holds a store's file: from before the start, or from a save on.
struct HeldStore {
    const char* name;
    // What the other connection runs to hold the file: every read and write, or only writes.
    const char* hold;
    bool heldAtStart;
};
const HeldStore kHeldStores[] = {
    { "held at the start", "PRAGMA locking_mode=EXCLUSIVE; UPDATE \"projects\" SET \"created_at\" = \"created_at\"",
        true },
    { "held at a save", "BEGIN IMMEDIATE", false },
};

} // namespace

// Another process holds the stores' files: the start goes on without them rather than wait, the canvas saved
// meanwhile gets its rows once the files free, within the session, and the lists are told to read again.
TEST_F(StoreRecoveryTest, AHeldStoreIsTriedAgainAndTheRowsItMissedAreWrittenOnceItFrees)
{
    ScopedSleeplessWaits sleepless;
    for (const auto& c : kHeldStores) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<store::Database>> holders;
        auto hold = [&] {
            for (const char* file : { "projects.sqlite", "recent_assets.sqlite" }) {
                holders.push_back(store::Database::open((documents() / file).string()).value());
                ASSERT_TRUE(holders.back()->execute(c.hold).hasValue());
            }
        };
        if (c.heldAtStart)
            hold();
        int sleepsBefore = ScopedSleeplessWaits::sleeps();
        start();
        if (c.heldAtStart) {
            EXPECT_FALSE(database().dbConnection()) << "the start goes on without the held file";
            EXPECT_FALSE(recent().dbConnection());
            EXPECT_GT(ScopedSleeplessWaits::sleeps(), sleepsBefore) << "it waited for it first";
            EXPECT_NE(log().find("held by another process"), std::string::npos) << log();
        } else {
            ASSERT_TRUE(database().dbConnection());
            hold();
        }
        std::size_t before = m_projectIds.size();
        advanceSeconds(10);
        std::string saved = saveEditorProject("", 0);
        ASSERT_FALSE(saved.empty());
        EXPECT_FALSE(database().saveProject(saved, { 60, 60 }, false, true)) << "no row while the file is held";
        recent().addRecentSticker(bytesOf("later"), "https://cdn.example.com/later.png", false);

        holders.clear();
        m_notifications.clear();
        m_loop.advance(5);
        auto ids = idsOf(database().getAllProjects());
        EXPECT_EQ(ids.size(), before + 1);
        EXPECT_TRUE(!ids.empty() && ids[0] == saved) << "the canvas saved while the file was held";
        EXPECT_GE(m_notifications.count(refreshProjectsNotification), 1u);
        auto recentProjects = recent().getRecentProjects(std::nullopt);
        EXPECT_TRUE(!recentProjects.empty() && recentProjects[0]->projectId == saved);
        auto stickers = recent().getRecentStickers(std::nullopt);
        EXPECT_TRUE(!stickers.empty() && stickers[0]->url == "https://cdn.example.com/later.png");
        EXPECT_TRUE(store_notices::take().empty()) << "a held file is not set aside";
        EXPECT_TRUE(setAside("projects.sqlite", "damaged").empty());
        m_projectIds.push_back(saved);
    }
}

// Saves made while another process holds the file are written, each with its own time and size, once it frees: a
// project saved again moves to the front, a later save is not written over by an earlier kept one, and a project
// deleted meanwhile does not come back.
TEST_F(StoreRecoveryTest, SavesWhileAStoreIsHeldAreWrittenWithTheirOwnTimeOnceItFrees)
{
    ScopedSleeplessWaits sleepless;
    for (const auto& c : kHeldStores) {
        SCOPED_TRACE(c.name);
        start();
        m_loop.advance(0);
        std::vector<std::string> ids;
        for (int i = 0; i < 3; ++i) {
            advanceSeconds(1);
            ids.push_back(saveEditorProject("", 0));
        }
        const std::string& first = ids[0];
        const std::string& second = ids[1];
        const std::string& gone = ids[2];
        resetStores();

        std::unique_ptr<store::Database> holder;
        auto hold = [&] {
            holder = store::Database::open((documents() / "projects.sqlite").string()).value();
            ASSERT_TRUE(holder->execute(c.hold).hasValue());
        };
        if (c.heldAtStart)
            hold();
        start();
        if (!c.heldAtStart)
            hold();
        advanceSeconds(10);
        EXPECT_FALSE(database().saveProject(first, { 80, 40 }, false, true));
        advanceSeconds(1);
        EXPECT_FALSE(database().saveProject(gone, { 20, 20 }, false, false));
        advanceSeconds(1);
        EXPECT_FALSE(database().saveProject(second, { 30, 90 }, false, false));

        holder.reset();
        advanceSeconds(1);
        // Before the store tries again: written at once where the connection is open, else kept in place of the
        // earlier one.
        bool savedNow = bool(database().saveProject(first, { 50, 50 }, false, false));
        EXPECT_EQ(savedNow, !c.heldAtStart);
        bool deleted = database().deleteProject(gone) && projects().deleteProject(gone);
        EXPECT_EQ(deleted, !c.heldAtStart);
        m_notifications.clear();
        m_loop.advance(5);

        auto projects = database().getAllProjects();
        ASSERT_GE(projects.size(), 3u);
        EXPECT_EQ(projects[0]->projectId, first);
        EXPECT_EQ(projects[0]->thumbSize, gfx::Size(50, 50));
        EXPECT_EQ(projects[1]->projectId, second);
        EXPECT_EQ(projects[1]->thumbSize, gfx::Size(30, 90));
        auto listed = idsOf(projects);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), gone), deleted ? 0 : 1);
        EXPECT_GE(m_notifications.count(refreshProjectsNotification), 1u);
        auto recentProjects = recent().getRecentProjects(std::nullopt);
        EXPECT_TRUE(!recentProjects.empty() && recentProjects[0]->projectId == first);
    }
}

// A file another process takes in the middle of a session is waited for once by each store, not at every statement
// while it stays held; once free, a writer holding it for a moment is waited for again.
TEST_F(StoreRecoveryTest, AFileHeldMidSessionIsWaitedForOnceNotAtEveryStatement)
{
    ScopedSleeplessWaits sleepless;
    start();
    m_loop.advance(0);
    ASSERT_TRUE(database().dbConnection());
    ASSERT_TRUE(recent().dbConnection());
    std::vector<std::unique_ptr<store::Database>> holders;
    auto hold = [&](const char* sql) {
        for (const char* file : { "projects.sqlite", "recent_assets.sqlite" }) {
            holders.push_back(store::Database::open((documents() / file).string()).value());
            ASSERT_TRUE(holders.back()->execute(sql).hasValue());
        }
    };
    // Another writer: the stores' connections still read.
    hold("BEGIN IMMEDIATE");

    int before = ScopedSleeplessWaits::sleeps();
    EXPECT_FALSE(database().saveProject(m_projectIds[0], { 60, 60 }, false, true));
    int waitedByProjects = ScopedSleeplessWaits::sleeps();
    EXPECT_GT(waitedByProjects, before);
    recent().addRecentSticker(bytesOf("a"), "https://cdn.example.com/a.png", false);
    int waitedByBoth = ScopedSleeplessWaits::sleeps();
    EXPECT_GT(waitedByBoth, waitedByProjects);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size());
        EXPECT_FALSE(database().saveProject(m_projectIds[1], { 60, 60 }, false, true));
        EXPECT_EQ(recent().getRecentStickers(std::nullopt).size(), 1u);
        recent().addRecentSticker(bytesOf("b"), "https://cdn.example.com/b.png", false);
        EXPECT_EQ(ScopedSleeplessWaits::sleeps(), waitedByBoth) << "not waited for again while held";
    }

    holders.clear();
    m_loop.advance(5);
    EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size());
    EXPECT_EQ(recent().getRecentStickers(std::nullopt).size(), 3u);
    hold("BEGIN IMMEDIATE");
    int free = ScopedSleeplessWaits::sleeps();
    EXPECT_FALSE(database().saveProject(m_projectIds[2], { 60, 60 }, false, true));
    EXPECT_GT(ScopedSleeplessWaits::sleeps(), free) << "free again, a writer is waited for";
}

// A session that ended midway leaves its last commits in the log, not yet folded into the file: when the file is
// damaged, what the log holds is taken over too, and neither kept file is changed by the reading.
TEST_F(StoreRecoveryTest, RowsStillInTheDamagedFilesLogAreTakenOver)
{
    auto file = documents() / "projects.sqlite";
    auto logFile = documents() / "projects.sqlite-wal";
    std::string fileBytes;
    std::string logBytes;
    {
        auto session = store::Database::open(file.string()).value();
        ASSERT_TRUE(session->execute("PRAGMA wal_autocheckpoint=0").hasValue());
        ASSERT_TRUE(
            session->run(R"(UPDATE "projects" SET "is_favorite" = 1 WHERE "project_id" = ?1)", { m_projectIds[2] })
                .hasValue());
        ASSERT_TRUE(session->run(R"(INSERT INTO "folders" ("name", "created_at") VALUES ('Later', 1))").hasValue());
        fileBytes = bytesAt(file);
        logBytes = bytesAt(logFile);
    }
    // The files as the session's end left them, then a page of the memberships damaged.
    writeText(file, fileBytes);
    overwrite(file, size_t(m_rootPages.at("folder_projects") - 1) * kPageBytes, std::string(12, '\xff'));
    writeText(logFile, logBytes);
    std::filesystem::remove(documents() / "projects.sqlite-shm");
    std::string damaged = bytesAt(file);

    start();
    auto kept = setAside("projects.sqlite", "damaged");
    ASSERT_EQ(kept.size(), 1u) << log();
    EXPECT_TRUE(bytesAt(kept[0]) == damaged) << "the file is kept as it was, its log not folded in";
    auto keptLog = kept[0].string() + "-wal";
    ASSERT_TRUE(std::filesystem::exists(keptLog));
    EXPECT_TRUE(bytesAt(keptLog) == logBytes) << "and its log beside it";
    auto favourites = idsOf(database().getFavoriteProjects());
    EXPECT_EQ(std::set<std::string>(favourites.begin(), favourites.end()),
        (std::set<std::string> { m_projectIds[0], m_projectIds[2] }));
    std::set<std::string> folders;
    for (const auto& folder : database().getAllFolders())
        folders.insert(folder->name);
    EXPECT_EQ(folders, (std::set<std::string> { "Later", "Trips" }));
    EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size());
    for (const auto& name : namesIn(m_home.path() / "tmp"))
        EXPECT_FALSE(name.starts_with("salvage-")) << "the copy read is removed";
}

// A full disk at the start: neither store can open its file. The person is told once, each store tries again, and
// the list is made once there is space again, without another word.
TEST_F(StoreRecoveryTest, AStoreThatCannotBeOpenedIsToldOfOnceAndTriedAgainUntilItOpens)
{
    {
        ScopedFileSizeLimit full(0);
        start();
        EXPECT_TRUE(database().getAllProjects().empty());
        auto notices = store_notices::take();
        ASSERT_EQ(notices.size(), 2u) << log();
        std::set<StoreNotice::Store> told;
        for (const auto& notice : notices) {
            EXPECT_EQ(notice.kind, StoreNotice::Kind::CannotOpen);
            EXPECT_FALSE(notice.failure.empty());
            EXPECT_EQ(notice.storeFile.parent_path(), documents());
            told.insert(notice.store);
        }
        EXPECT_EQ(told, (std::set { StoreNotice::Store::Projects, StoreNotice::Store::RecentItems }));
        // Still full at the next try: not told again.
        m_loop.advance(store_file::kRetrySeconds);
        EXPECT_TRUE(store_notices::take().empty());
        EXPECT_TRUE(database().getAllProjects().empty());
    }
    m_notifications.clear();
    m_loop.advance(store_file::kRetrySeconds);
    auto ids = idsOf(database().getAllProjects());
    EXPECT_EQ(
        std::set<std::string>(ids.begin(), ids.end()), std::set<std::string>(m_projectIds.begin(), m_projectIds.end()));
    EXPECT_EQ(idsOf(database().getFavoriteProjects()).size(), 1u) << "the file is the one of before";
    EXPECT_GE(m_notifications.count(refreshProjectsNotification), 1u) << "the list shows them";
    EXPECT_TRUE(recent().dbConnection());
    EXPECT_EQ(recent().getRecentProjects(std::nullopt).size(), m_projectIds.size());
    EXPECT_TRUE(store_notices::take().empty());
}

// Damage, or something put in a file's place, while the app runs is found when the app comes to the front again:
// set aside, told once as at a start, and the list made again.
TEST_F(StoreRecoveryTest, AStoreFileDamagedWhileTheAppRunsIsFoundWhenItComesBack)
{
    auto outside = m_home.path() / "outside";
    std::filesystem::create_directories(outside);
    auto file = documents() / "projects.sqlite";
    struct Case {
        const char* name;
        std::function<void()> damage;
        StoreNotice::Kind kind;
        store_file::Unfit unfit;
        const char* keptName;
        const char* label;
    };
    const Case cases[] = {
        { "bytes flipped past the header", [&] { overwrite(file, 100, std::string(200, '\x5a')); },
            StoreNotice::Kind::SetAside, store_file::Unfit::Damaged, "projects.sqlite", "damaged" },
        { "a link put in its place",
            [&] {
                std::filesystem::rename(file, outside / "moved.sqlite");
                std::filesystem::create_symlink(outside / "moved.sqlite", file);
            },
            StoreNotice::Kind::SetAside, store_file::Unfit::Link, "projects.sqlite", "link" },
        { "a link under its journal's name",
            [&] { std::filesystem::create_symlink(outside / "elsewhere", documents() / "projects.sqlite-journal"); },
            StoreNotice::Kind::SidecarSetAside, store_file::Unfit::Link, "projects.sqlite-journal", "link" },
    };
    std::string healthy = bytesAt(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetStores();
        for (const auto& name : namesIn(documents())) {
            if (name.starts_with("projects.sqlite"))
                std::filesystem::remove(documents() / name);
        }
        writeText(file, healthy);
        start();
        ASSERT_EQ(database().getAllProjects().size(), m_projectIds.size());
        LMProjectFolderManager::checkFileIfOpen();
        EXPECT_TRUE(store_notices::take().empty()) << "a sound file is left as it is";

        c.damage();
        m_notifications.clear();
        LMProjectFolderManager::checkFileIfOpen();
        LMRecentManager::checkFileIfOpen();
        auto kept = setAside(c.keptName, c.label);
        ASSERT_EQ(kept.size(), 1u) << log();
        auto notices = store_notices::take();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, c.kind);
        EXPECT_EQ(notices[0].store, StoreNotice::Store::Projects);
        EXPECT_EQ(notices[0].unfit, c.unfit);
        EXPECT_EQ(notices[0].setAsideAs, kept[0]);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
        EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size()) << "the list is there or made again";
        EXPECT_GE(m_notifications.count(refreshProjectsNotification), 1u);

        LMProjectFolderManager::checkFileIfOpen();
        EXPECT_TRUE(store_notices::take().empty()) << "told once";
        std::filesystem::remove(kept[0]);
        std::filesystem::remove(outside / "moved.sqlite");
    }
}

// A list made again from the project folders takes each project's time from its own files, so the projects and
// the recent items keep the order of their last edits.
TEST_F(StoreRecoveryTest, ARebuiltListKeepsTheOrderOfTheLastEdits)
{
    // Edited in another order than made: the first project last.
    const std::int64_t edited[]
        = { std::int64_t(kStart) + 300, std::int64_t(kStart) + 100, std::int64_t(kStart) + 200 };
    for (size_t i = 0; i < m_projectIds.size(); ++i) {
        auto document = folderOf(m_projectIds[i]) / LMProjectManager::kProjectFile;
        timeval times[2] = { { edited[i], 0 }, { edited[i], 0 } };
        ASSERT_EQ(::utimes(document.c_str(), times), 0);
    }
    for (const char* name : { "projects.sqlite", "recent_assets.sqlite" })
        overwrite(documents() / name, 0, "not a database, no");
    advanceSeconds(1000);

    start();
    const std::vector<std::string> newestFirst { m_projectIds[0], m_projectIds[2], m_projectIds[1] };
    EXPECT_EQ(idsOf(database().getAllProjects()), newestFirst);
    std::vector<std::string> recentIds;
    std::vector<std::int64_t> recentTimes;
    for (const auto& project : recent().getRecentProjects(std::nullopt)) {
        recentIds.push_back(project->projectId);
        recentTimes.push_back(project->createdAt);
    }
    EXPECT_EQ(recentIds, newestFirst);
    EXPECT_EQ(recentTimes, (std::vector<std::int64_t> { edited[0], edited[2], edited[1] }));
}

// A delete the projects file refuses (another program writes to it) leaves the project, and the person is told
// once, however many were asked at once; once the file frees, the delete goes through.
TEST_F(StoreRecoveryTest, ADeleteTheHeldFileRefusesIsTold)
{
    ScopedSleeplessWaits sleepless;
    start();
    ASSERT_EQ(database().getAllProjects().size(), m_projectIds.size());
    auto holder = store::Database::open((documents() / "projects.sqlite").string()).value();
    ASSERT_TRUE(holder->execute("BEGIN EXCLUSIVE").hasValue());

    EXPECT_FALSE(projectscreens::deleteLocalProject(m_projectIds[0]));
    EXPECT_FALSE(projectscreens::deleteLocalProject(m_projectIds[1]));
    EXPECT_TRUE(std::filesystem::is_directory(folderOf(m_projectIds[0]))) << "the project stays";
    EXPECT_TRUE(std::filesystem::is_directory(folderOf(m_projectIds[1])));
    auto notices = store_notices::take();
    ASSERT_EQ(notices.size(), 1u) << "told once";
    EXPECT_EQ(notices[0].kind, StoreNotice::Kind::DeleteRefused);
    EXPECT_EQ(notices[0].refusal, StoreNotice::Refusal::Held);
    EXPECT_EQ(notices[0].storeFile, documents() / "projects.sqlite");

    holder.reset();
    m_loop.advance(store_file::kRetrySeconds);
    EXPECT_TRUE(projectscreens::deleteLocalProject(m_projectIds[0]));
    EXPECT_FALSE(std::filesystem::exists(folderOf(m_projectIds[0])));
    EXPECT_EQ(database().getAllProjects().size(), m_projectIds.size() - 1);
    EXPECT_TRUE(store_notices::take().empty());
}
