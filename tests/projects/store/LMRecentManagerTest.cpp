/*
 * Exercises the store of recently used stickers, images and projects, checking its SQLite rows,
 * the files in the folder beside the database and the notifications posted. An item added with
 * bytes gets a file named from the clock in milliseconds and a row that names the file; using a
 * known sticker or project again renews the row's time, which puts it first in the list. The clock
 * stands still unless a test moves it, so names and times can be compared exactly. File names
 * passed to loads and deletes are relative to the folder and must not lead out of it.
 */
#include "projects/store/LMRecentManager.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "platform/gfx/ImageCodecs.h"
#include "platform/store/Database.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentImage.h"
#include "projects/store/LMRecentProject.h"
#include "projects/store/LMRecentSticker.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace {

using namespace projects_test;

// Its 10 by 6 size is what the image loading test expects back; the file extension test uses the
// text merely as bytes to store.
constexpr const char* kSvg
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="6"><rect width="10" height="6" fill="red"/></svg>)";

// Both helpers look behind the store's own calls: one at the files it writes, the other at its
// tables.
class LMRecentManagerTest : public ProjectStoreTest {
protected:
    std::filesystem::path folder() const { return documents() / "recent_assets"; }
    // Dereferences the connection unchecked, so it suits tests in which the store has opened its
    // database.
    store::Database& connection() { return *recent().dbConnection(); }
};

// Pins the layout on disk: the folder and the database file sit side by side in the documents
// directory, and a fresh store has its three tables, with no rows in them.
TEST_F(LMRecentManagerTest, OpensDatabaseAndFolderInDocuments)
{
    ASSERT_TRUE(recent().dbConnection());
    EXPECT_EQ(recent().baseURL(), folder());
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_TRUE(std::filesystem::exists(documents() / "recent_assets.sqlite"));
    struct Table {
        const char* name;
        std::vector<std::string> columns;
    } tables[] = {
        { "projects",
            { "id", "project_id", "file_name", "thumbnail", "thumb_width", "thumb_height", "is_emoji", "is_local",
                "created_at" } },
        { "stickers", { "id", "url", "file_name", "image_type", "is_basic_shape", "created_at" } },
        { "images", { "id", "url", "file_name", "thumb_width", "thumb_height", "created_at" } },
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.name);
        std::vector<std::string> columns;
        auto rows = connection().query(std::string("PRAGMA table_info(") + table.name + ")");
        for (const auto& row : rows.value())
            columns.push_back(row.value("name").asText().value_or(""));
        EXPECT_EQ(columns, table.columns);
    }
    EXPECT_FALSE(recent().stickersCount());
    EXPECT_FALSE(recent().imagesCount());
    EXPECT_FALSE(recent().projectsCount());
    EXPECT_TRUE(recent().getRecentStickers(20).empty());
}

// The address identifies a sticker. The cat is added at kStart and the dog at kStart + 5, so the
// dog leads; using the cat again at kStart + 10 puts it back in front without a third row or a
// third file.
TEST_F(LMRecentManagerTest, StickerUsedAgainOnlyMovesToTheFront)
{
    setNow(kStart);
    recent().addRecentSticker(bytesOf("first"), "https://cdn.example.com/stickers/cat.png", true);
    advanceSeconds(5);
    recent().addRecentSticker(bytesOf("dog"), "https://cdn.example.com/stickers/dog.png", false);
    auto stickers = recent().getRecentStickers(std::nullopt);
    ASSERT_EQ(stickers.size(), 2u);
    EXPECT_EQ(stickers[0]->url, "https://cdn.example.com/stickers/dog.png");
    std::string catFile = stickers[1]->fileName;
    // The name is the time of the add in milliseconds: kStart is 1700000000 seconds, hence
    // 1700000000000, followed by the extension from the address.
    EXPECT_EQ(catFile, "1700000000000.png");
    EXPECT_EQ(readText(folder() / catFile), "first");

    advanceSeconds(5);
    m_notifications.clear();
    // Passes other bytes and the opposite shape flag on purpose, so that anything overwritten
    // besides the time would show in the checks that follow.
    recent().addRecentSticker(bytesOf("second"), "https://cdn.example.com/stickers/cat.png", false);
    EXPECT_EQ(m_notifications.names(), std::vector<std::string> { refreshRecentStickersNotification });
    stickers = recent().getRecentStickers(std::nullopt);
    ASSERT_EQ(stickers.size(), 2u);
    const auto& cat = *stickers[0];
    EXPECT_EQ(cat.url, "https://cdn.example.com/stickers/cat.png");
    EXPECT_EQ(cat.createdAt, std::int64_t(kStart + 10));
    EXPECT_EQ(cat.fileName, catFile);
    EXPECT_TRUE(cat.isBasicShape) << "only the time is renewed";
    EXPECT_EQ(readText(folder() / catFile), "first") << "no bytes are written again";
    EXPECT_EQ(namesIn(folder()).size(), 2u);

    // Without bytes a known address is still renewed; an unknown one is not recorded.
    advanceSeconds(5);
    recent().addRecentSticker(std::nullopt, "https://cdn.example.com/stickers/dog.png", false);
    EXPECT_EQ(*recent().getRecentStickers(1).at(0)->url, "https://cdn.example.com/stickers/dog.png");
    m_notifications.clear();
    recent().addRecentSticker(std::nullopt, "https://cdn.example.com/stickers/new.png", false);
    EXPECT_EQ(recent().getRecentStickers(std::nullopt).size(), 2u);
    EXPECT_TRUE(m_notifications.posted().empty());
}

// Without an address there is nothing to recognise a sticker by, so two adds give two rows. An
// empty address counts as none here, although it is stored differently from a missing one.
TEST_F(LMRecentManagerTest, StickersWithoutAddressAreAddedEveryTime)
{
    struct Case {
        const char* name;
        std::optional<std::string> url;
    } cases[] = { { "no address", std::nullopt }, { "empty address", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rows directly in SQL, which leaves the first case's files in the folder, so
        // the second case also has to find names that are still free.
        ASSERT_TRUE(connection().execute(R"(DELETE FROM "stickers")").hasValue());
        recent().addRecentSticker(bytesOf("a"), c.url, false);
        recent().addRecentSticker(bytesOf("b"), c.url, false);
        auto stickers = recent().getRecentStickers(std::nullopt);
        ASSERT_EQ(stickers.size(), 2u);
        for (const auto& sticker : stickers) {
            EXPECT_EQ(sticker->url, c.url);
            EXPECT_EQ(sticker->imageType, "png");
            EXPECT_TRUE(sticker->fileName.ends_with(".png"));
        }
        // Both adds happen at the same clock time, so the time alone would give them one name and
        // the second would overwrite the first.
        EXPECT_NE(stickers[0]->fileName, stickers[1]->fileName);
    }
    // Reads what the last case left behind, so the case with the empty address must stay last in
    // the table above.
    EXPECT_TRUE(
        connection().scalar(R"(SELECT "url" FROM "stickers" ORDER BY "id" LIMIT 1)").value().asText().has_value())
        << "the empty address is stored as text, the missing one as NULL";
}

// The address comes from the network, so only a short run of letters and digits becomes the extension.
TEST_F(LMRecentManagerTest, FileExtensionComesFromAddressWhenItIsShortAlphanumeric)
{
    // Eight characters are still accepted and nine fall back to png. Query and fragment are not
    // part of the extension, capitals become lower case, and a dot in a directory name does not
    // count.
    struct Case {
        const char* url;
        const char* ext;
    } cases[] = {
        { "https://cdn.example.com/a.png", "png" },
        { "https://cdn.example.com/a.svg", "svg" },
        { "https://cdn.example.com/a.SVG", "svg" },
        { "https://cdn.example.com/a.jpeg?w=200#top", "jpeg" },
        { "https://cdn.example.com/archive.tar.gz", "gz" },
        { "https://cdn.example.com/a.abcdefgh", "abcdefgh" },
        { "https://cdn.example.com/a.abcdefghi", "png" },
        { "https://cdn.example.com/a.p-g", "png" },
        { "https://cdn.example.com/a.%2F..%2Fx", "png" },
        { "https://cdn.example.com/folder.d/file", "png" },
        { "https://cdn.example.com/", "png" },
        { "not an address", "png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Moves the clock so that this sticker is the newest, which the lookup with limit 1 relies
        // on, and so that its file name is free: the first case gets 1700000001000, the next
        // 1700000002000.
        advanceSeconds(1);
        recent().addRecentSticker(bytesOf(kSvg), c.url, false);
        auto sticker = recent().getRecentStickers(1).at(0);
        // The address is kept as given even when no extension could be taken from it.
        EXPECT_EQ(sticker->url, c.url);
        EXPECT_EQ(sticker->imageType, c.ext);
        EXPECT_EQ(sticker->fileName, std::to_string(std::int64_t(now() * 1000)) + "." + c.ext);
        EXPECT_TRUE(std::filesystem::exists(folder() / sticker->fileName));
    }
    // Twelve cases must leave twelve files directly in the folder; a name that led elsewhere would
    // lower the count.
    EXPECT_EQ(namesIn(folder()).size(), std::size(cases)) << "nothing is written outside the folder";
}

// When the name for the current millisecond is taken, the number goes up until one is free. With
// 1700000000000 already on disk, the two images get the numbers ending in 1 and 2.
TEST_F(LMRecentManagerTest, ItemsSavedWithinOneMillisecondGetSeparateFiles)
{
    // This file has no row in the database, so the check for a free name has to look at the folder
    // and not at the table.
    writeText(folder() / "1700000000000.png", "an older file");
    recent().addRecentImage(bytesOf("one"), "https://example.com/1.png", 10, 10);
    recent().addRecentImage(bytesOf("two"), "https://example.com/2.png", 10, 10);
    auto images = recent().getRecentImages(std::nullopt);
    ASSERT_EQ(images.size(), 2u);
    // Compared as a set because both rows carry the same time, and the test does not depend on
    // which is listed first.
    std::set<std::string> files = { images[0]->fileName, images[1]->fileName };
    EXPECT_EQ(files, (std::set<std::string> { "1700000000001.png", "1700000000002.png" }));
    EXPECT_EQ(readText(folder() / "1700000000000.png"), "an older file");
    for (const auto& image : images)
        EXPECT_EQ(readText(folder() / image->fileName), image->url == "https://example.com/1.png" ? "one" : "two");
}

// A row must not name a file that was never written, so a failed write leaves no row behind and
// posts nothing.
TEST_F(LMRecentManagerTest, FailedFileWriteRecordsNothing)
{
    // A plain file in place of the folder makes writes beneath it fail whatever rights the test
    // runs with, which changed permissions would not do for root.
    std::filesystem::remove_all(folder());
    writeText(folder(), "a file where the folder should be");
    m_notifications.clear();
    recent().addRecentSticker(bytesOf("x"), "https://example.com/a.png", false);
    recent().addRecentImage(bytesOf("x"), "https://example.com/a.png", 1, 1);
    // The document bytes matter here: a project saved without them needs no file, so the blocked
    // folder would not stop it.
    recent().saveRecentProject("", bytesOf("{}"), "https://example.com/t.png", 1, 1, false, false);
    EXPECT_FALSE(recent().stickersCount());
    EXPECT_FALSE(recent().imagesCount());
    EXPECT_FALSE(recent().projectsCount());
    EXPECT_TRUE(m_notifications.posted().empty());
}

TEST_F(LMRecentManagerTest, ListsAreNewestFirstUpToTheLimit)
{
    // One second apart, so that the order by time is unambiguous: image 24 is the newest, and a
    // limit of 20 ends at image 5.
    for (int i = 0; i < 25; ++i) {
        setNow(kStart + i);
        recent().addRecentImage(bytesOf("image"), "https://example.com/" + std::to_string(i) + ".jpg", 300.9, 200.5);
    }
    auto newest = recent().getRecentImages(20);
    ASSERT_EQ(newest.size(), 20u);
    for (size_t i = 0; i < newest.size(); ++i)
        EXPECT_EQ(newest[i]->url, "https://example.com/" + std::to_string(24 - i) + ".jpg");
    // Fractions are cut off, not rounded: 300.9 is stored as 300.
    EXPECT_EQ(newest[0]->thumbWidth, 300);
    EXPECT_EQ(newest[0]->thumbHeight, 200);
    EXPECT_EQ(newest[0]->createdAt, std::int64_t(kStart + 24));
    EXPECT_EQ(recent().getRecentImages(std::nullopt).size(), 25u);
    // The limit applies to the reading alone; the older five keep their rows and files.
    EXPECT_EQ(namesIn(folder()).size(), 25u) << "nothing is pruned";
    EXPECT_TRUE(recent().imagesCount());
}

// A local project is recorded by its id and the path of its thumbnail, so it has no file of its
// own in the folder. Recording it again renews the time of the one row.
TEST_F(LMRecentManagerTest, LocalProjectIsRecordedByItsThumbnailOnce)
{
    m_notifications.clear();
    recent().addRecentProject("1700000000000");
    EXPECT_FALSE(recent().projectsCount()) << "no thumbnail, no record";

    std::string projectId = *projects().createNewProjectFolderForTesting();
    // An image of 30 by 20 at scale 2 has 60 by 40 pixels, and the pixel size is what the row
    // records.
    projects().saveProject(projectId, { { "id", projectId } }, makeImage(30, 20, 2));
    recent().addRecentProject(projectId);
    auto rows = recent().getRecentProjects(std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->projectId, projectId);
    EXPECT_EQ(rows[0]->thumbnail, (projectsFolder() / projectId / "thumbnail.png").string());
    EXPECT_EQ(rows[0]->thumbWidth, 60);
    EXPECT_EQ(rows[0]->thumbHeight, 40);
    EXPECT_TRUE(rows[0]->isLocal);
    EXPECT_FALSE(rows[0]->isEmoji);
    EXPECT_EQ(rows[0]->fileName, "");

    advanceSeconds(30);
    // Replaces the thumbnail with one of another size, to show that a repeated use does not
    // measure it again.
    projects().saveProject(projectId, { { "id", projectId } }, makeImage(10, 10));
    recent().addRecentProject(projectId);
    rows = recent().getRecentProjects(std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->createdAt, std::int64_t(kStart + 30));
    EXPECT_EQ(rows[0]->thumbWidth, 60) << "the size stays as first recorded";
    // Counted since the clear at the start, so the call refused for lack of a thumbnail is covered
    // too.
    EXPECT_EQ(m_notifications.count(refreshRecentProjectsNotification), 2u);

    // Moving a listed project to the front needs nothing of its thumbnail but that there is one.
    advanceSeconds(30);
    // The file still exists but can no longer be decoded, so this call would fail if it read the
    // image before renewing the row.
    std::ofstream(projectsFolder() / projectId / "thumbnail.png", std::ios::binary | std::ios::trunc) << "not a png";
    recent().addRecentProject(projectId);
    rows = recent().getRecentProjects(std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->createdAt, std::int64_t(kStart + 60));
    EXPECT_EQ(rows[0]->thumbWidth, 60);
    EXPECT_EQ(m_notifications.count(refreshRecentProjectsNotification), 3u);
}

// A web project can carry a copy of its document, kept as a .json file in the folder. Without a
// copy the file name stays empty.
TEST_F(LMRecentManagerTest, ProjectsKnownByDocumentCopy)
{
    std::string document = R"({"id": "web-1", "stage": {}})";
    recent().saveRecentProject("", bytesOf(document), "https://cdn.example.com/t.jpg", 320.5, 240, true, false);
    recent().saveRecentProject("", std::nullopt, "http://cdn.example.com/t.jpg", 1, 1, false, false);
    auto rows = recent().getRecentProjects(std::nullopt);
    ASSERT_EQ(rows.size(), 2u) << "an empty project id always adds a row";
    // Both rows have the same time, so they are told apart by the file name and not by their
    // position.
    auto withCopy = rows[0]->fileName.empty() ? rows[1] : rows[0];
    auto plain = rows[0]->fileName.empty() ? rows[0] : rows[1];
    EXPECT_TRUE(withCopy->fileName.ends_with(".json"));
    EXPECT_EQ(recent().loadJSON(withCopy->fileName), base::parseJson(document));
    EXPECT_EQ(withCopy->thumbnail, "https://cdn.example.com/t.jpg");
    EXPECT_EQ(withCopy->thumbWidth, 320);
    EXPECT_TRUE(withCopy->isEmoji);
    EXPECT_FALSE(withCopy->isLocal);
    EXPECT_EQ(plain->thumbnail, "") << "a web thumbnail is taken only over https";

    // The empty id equals the id of both rows, so they survive because they are not local.
    EXPECT_TRUE(recent().deleteRecentProjects("")) << "true although no local row matched";
    EXPECT_EQ(recent().getRecentProjects(std::nullopt).size(), 2u);
}

// P and Q differ in the local flag, which decides what is deleted. The result is true for both, so
// it does not tell whether a row went, and this call posts no notification.
TEST_F(LMRecentManagerTest, DeleteRecentProjectsRemovesOnlyLocalRows)
{
    recent().saveRecentProject("P", std::nullopt, "/thumb.png", 1, 1, false, true);
    advanceSeconds(1);
    recent().saveRecentProject("Q", std::nullopt, "https://example.com/t.png", 1, 1, false, false);
    m_notifications.clear();
    EXPECT_TRUE(recent().deleteRecentProjects("P"));
    EXPECT_TRUE(recent().deleteRecentProjects("Q"));
    auto rows = recent().getRecentProjects(std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->projectId, "Q");
    EXPECT_TRUE(m_notifications.posted().empty());
}

// A start while the instance before it is still ending: that process holds the database (here with a lock kept
// for a moment, as its last commit and checkpoint hold it), and the new store waits for it rather than run the
// whole session without its rows.
// While installed, the default way SQLite reaches files is the one it had, except that the first time a connection
// sleeps before it tries a busy file again, `onFirstWait` runs first.
class ScopedWaitWatch {
public:
    // Copies the default VFS, the layer through which SQLite reaches files, and replaces just its
    // sleep function. The copy needs a name of its own to be registered beside the original.
    // Making it the default affects connections opened from then on without naming a VFS, so the
    // watch must exist before the connection it is to observe.
    explicit ScopedWaitWatch(std::function<void()> onFirstWait)
    {
        s_original = sqlite3_vfs_find(nullptr);
        s_watching = *s_original;
        s_watching.zName = "vantor-wait-watch";
        s_watching.xSleep = [](sqlite3_vfs*, int microseconds) {
            // Taking the callback out before calling it makes it run once, however many sleeps
            // follow.
            if (auto onFirstWait = std::exchange(s_onFirstWait, nullptr))
                onFirstWait();
            // Sleeps for real through the original, so the wait for the lock lasts as long as it
            // would without the watch.
            return s_original->xSleep(s_original, microseconds);
        };
        s_onFirstWait = std::move(onFirstWait);
        sqlite3_vfs_register(&s_watching, 1);
    }
    ~ScopedWaitWatch()
    {
        // Connections opened meanwhile keep using the copy, which stays.
        sqlite3_vfs_register(s_original, 1);
        // Comes after the original is made the default again; if the default itself were
        // unregistered, SQLite would pick a replacement arbitrarily.
        sqlite3_vfs_unregister(&s_watching);
        s_onFirstWait = nullptr;
    }
    ScopedWaitWatch(const ScopedWaitWatch&) = delete;
    ScopedWaitWatch& operator=(const ScopedWaitWatch&) = delete;

private:
    // The members are static because a sleep function without captures has no other way to reach
    // them. For the same reason there can be just one watch at a time.
    static inline sqlite3_vfs* s_original { nullptr };
    // Open connections hold a pointer to this struct, so it must outlive the watch that filled it
    // in.
    static inline sqlite3_vfs s_watching {};
    static inline std::function<void()> s_onFirstWait;
};

// The child records project P, locks the database and reports through one pipe. The parent then
// opens its store, and the first sleep on the busy file releases the child through the other pipe.
// The child exits, its lock goes with it, and the parent must find P.
TEST_F(LMRecentManagerTest, StartWaitsForAnEndingProcessThatHoldsTheDatabase)
{
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // This test first uses its own store after the fork, since an SQLite connection must not be
    // carried into a child process.
    pid_t ending = ::fork();
    ASSERT_GE(ending, 0);
    // The child leaves through _exit, so the test runner's cleanup and the fixture's teardown do
    // not run a second time in it.
    if (ending == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        auto& held = LMRecentManager::shared();
        // Saved before locking, so the row is committed by the time the parent looks for it.
        held.saveRecentProject("P", std::nullopt, "https://cdn.example.com/p.png", 30, 20, false, false);
        // The lock is taken at the next write and kept until the process ends.
        bool locked = held.dbConnection() && held.dbConnection()->execute("PRAGMA locking_mode=EXCLUSIVE").hasValue()
            && held.dbConnection()->execute(R"(UPDATE "projects" SET "created_at" = "created_at")").hasValue();
        // In exclusive mode SQLite keeps the lock after the update has committed, so '1' tells the
        // parent that the database is now held.
        char byte = locked ? '1' : '0';
        (void)!::write(ready[1], &byte, 1);
        // Ends once the parent's start waits for the lock, or gives up and says so in its status.
        pollfd waitFor { release[0], POLLIN, 0 };
        ::_exit(::poll(&waitFor, 1, 30'000) == 1 ? 0 : 2);
    }
    ::close(ready[1]);
    ::close(release[0]);
    pollfd waitFor { ready[0], POLLIN, 0 };
    char byte = 0;
    // The parent has closed its copy of the write end, so a child that dies early ends the poll at
    // once; the read then gives 0 bytes and counts as no answer.
    bool answered = ::poll(&waitFor, 1, 30'000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // Not fatal, so that the child is still released and collected below.
    EXPECT_TRUE(answered && byte == '1') << "the ending process did not take its lock";

    bool waited = false;
    auto releaseTheHolder = [&] { (void)!::write(release[1], "1", 1); };
    bool opened = false;
    std::vector<Ref<LMRecentProject>> projects;
    {
        // Releasing from inside the first sleep proves that the store met the lock; a release
        // after a fixed delay could come before the store even tried.
        ScopedWaitWatch watch([&] {
            waited = true;
            releaseTheHolder();
        });
        opened = recent().dbConnection() != nullptr;
        projects = recent().getRecentProjects(std::nullopt);
    }
    // If the store never slept, the child is still waiting, and without this byte it could sit out
    // its 30 seconds.
    if (!waited)
        releaseTheHolder();
    ::close(release[1]);
    int status = 0;
    // Collected before the fatal checks on the store, so a failure there leaves no child process
    // behind. Status 2 means that its wait ran out.
    ASSERT_EQ(::waitpid(ending, &status, 0), ending);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the ending process was never released";
    EXPECT_TRUE(waited) << "the start did not wait for the held database";
    ASSERT_TRUE(opened) << "the start gave up on the held database:\n" << log();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]->projectId, "P");
}

// Deleting by row also removes the file the row names, and the flag decides whether the matching
// refresh is posted.
TEST_F(LMRecentManagerTest, RowDeletesRemoveTheirFileAndNotifyWhenAsked)
{
    recent().addRecentSticker(bytesOf("s"), "https://example.com/s.png", false);
    recent().addRecentImage(bytesOf("i"), "https://example.com/i.png", 1, 1);
    recent().saveRecentProject("", bytesOf("{}"), "https://example.com/t.png", 1, 1, false, false);
    // Puts L one second later, so it is at index 0 and the project with a copy at index 1, as the
    // table below expects.
    advanceSeconds(1);
    recent().saveRecentProject("L", std::nullopt, "/t.png", 1, 1, false, true);
    auto sticker = recent().getRecentStickers(std::nullopt).at(0);
    auto image = recent().getRecentImages(std::nullopt).at(0);
    auto recentProjects = recent().getRecentProjects(std::nullopt);
    ASSERT_EQ(recentProjects.size(), 2u);
    ASSERT_EQ(recentProjects[0]->projectId, "L");
    // Three files for four rows, because L was saved without a document.
    ASSERT_EQ(namesIn(folder()).size(), 3u);

    struct Case {
        const char* name;
        std::function<bool(bool notify)> remove;
        const char* notification;
    } cases[] = {
        { "sticker", [&](bool notify) { return recent().deleteRecentSticker(*sticker, notify); },
            refreshRecentStickersNotification },
        { "image", [&](bool notify) { return recent().deleteRecentImage(*image, notify); },
            refreshRecentImagesNotification },
        { "project with copy", [&](bool notify) { return recent().deleteRecentProject(*recentProjects[1], notify); },
            refreshRecentProjectsNotification },
        // A row without a file touches no file; the folder stays.
        { "project without file", [&](bool notify) { return recent().deleteRecentProject(*recentProjects[0], notify); },
            refreshRecentProjectsNotification },
    };
    // Alternates over the cases: the sticker and the project with a copy are deleted with a
    // notification, the image and the project without a file silently.
    bool notify = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_notifications.clear();
        EXPECT_TRUE(c.remove(notify));
        EXPECT_EQ(m_notifications.names(),
            notify ? std::vector<std::string> { c.notification } : std::vector<std::string> {});
        notify = !notify;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_TRUE(namesIn(folder()).empty());
    EXPECT_FALSE(recent().stickersCount() || recent().imagesCount() || recent().projectsCount());
}

// The kind of file is taken from the given type or from the extension, in either case of letters,
// and not from the content: the same drawing in a .bin file loads as "svg" but not without a type.
TEST_F(LMRecentManagerTest, LoadImageRendersSvgAndDecodesBitmaps)
{
    auto png = gfx::encodePng(*makeImage(7, 5)).value();
    writeText(folder() / "bitmap.png", std::string(png.begin(), png.end()));
    writeText(folder() / "drawing.svg", kSvg);
    writeText(folder() / "DRAWING.SVG", kSvg);
    writeText(folder() / "drawing.bin", kSvg);
    struct Case {
        const char* fileName;
        std::optional<std::string> imageType;
        std::optional<gfx::Size> size;
    } cases[] = {
        { "bitmap.png", std::nullopt, gfx::Size(7, 5) },
        { "drawing.svg", std::nullopt, gfx::Size(10, 6) },
        { "DRAWING.SVG", std::nullopt, gfx::Size(10, 6) },
        { "drawing.bin", "svg", gfx::Size(10, 6) },
        { "drawing.bin", std::nullopt, std::nullopt },
        { "missing.png", std::nullopt, std::nullopt },
        { "../recent_assets.sqlite", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        auto image = recent().loadImage(std::string(c.fileName), c.imageType);
        // An image that could not be loaded becomes an empty optional, so one comparison covers
        // the cases that succeed and those that must fail.
        EXPECT_EQ(image ? std::optional(image->size()) : std::nullopt, c.size);
    }
    EXPECT_FALSE(recent().loadImage(std::nullopt, "svg"));
}

// A document need not be an object; a bare string is accepted as well. Broken text, a missing
// file, a path out of the folder and no name at all give no value.
TEST_F(LMRecentManagerTest, LoadJsonTakesAnyValue)
{
    writeText(folder() / "string.json", R"("just text")");
    writeText(folder() / "broken.json", R"({"a": )");
    // Valid JSON on purpose, so that its place outside the folder is the one reason to refuse it.
    writeText(documents() / "outside.json", R"({"secret": 1})");
    EXPECT_EQ(recent().loadJSON(std::string("string.json")), base::Json("just text"));
    EXPECT_FALSE(recent().loadJSON(std::string("broken.json")));
    EXPECT_FALSE(recent().loadJSON(std::string("missing.json")));
    EXPECT_FALSE(recent().loadJSON(std::string("../outside.json")));
    EXPECT_FALSE(recent().loadJSON(std::nullopt));
}

// The result tells whether the name was acceptable and the file is gone, so a missing file gives
// true and a path out of the folder gives false.
TEST_F(LMRecentManagerTest, DeleteFileStaysInsideTheFolder)
{
    writeText(documents() / "keep.txt", "keep");
    writeText(folder() / "item.png", "x");
    // An empty name joined to the folder would mean the folder itself, so it has to count as
    // nothing to delete. Rows without a file have such a name.
    EXPECT_TRUE(recent().deleteFile(""));
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_FALSE(recent().deleteFile("../keep.txt"));
    EXPECT_EQ(readText(documents() / "keep.txt"), "keep");
    EXPECT_TRUE(recent().deleteFile("missing.png"));
    EXPECT_TRUE(recent().deleteFile("item.png"));
    EXPECT_FALSE(std::filesystem::exists(folder() / "item.png"));
}

} // namespace
