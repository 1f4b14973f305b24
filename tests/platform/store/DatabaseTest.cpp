/*
 * Checks the SQLite wrapper against real database files: opening by plain path or file URI,
 * binding and reading values, and turning failures into returned errors. A test usually builds a
 * path inside its own temporary folder with pathOf, opens it through openOrFail, then writes and
 * reads back through run, execute and scalar. A connection closes when its unique_ptr goes out of
 * scope, so the inner blocks in several tests matter: they end one connection before the next one
 * opens the same file. Tests about refused files call Database::open directly, because there the
 * error is the expected result.
 */
#include "platform/store/Database.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Log.h"
#include "platform/store/Statement.h"
#include "tests/support/TempHome.h"

namespace {

using store::Database;
using store::OpenMode;
using store::Value;

// Records a failed open as a test failure and returns null for the caller to check. ADD_FAILURE is
// used because the fatal ASSERT macros only work in functions that return void.
std::unique_ptr<Database> openOrFail(const std::string& path, OpenMode mode = OpenMode::ReadWriteCreate)
{
    auto database = Database::open(path, mode);
    if (!database.hasValue()) {
        ADD_FAILURE() << "open " << path << ": " << database.error().toString();
        return nullptr;
    }
    return std::move(database).value();
}

// A folder where no file can be created, whoever runs the test: root ignores permission bits, so it gets a
// pseudo file system instead.
std::filesystem::path unwritableFolder(const std::filesystem::path& home)
{
    if (geteuid() == 0)
        return "/proc/self";
    auto folder = home / "locked";
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0555);
    return folder;
}

class DatabaseTest : public testing::Test {
protected:
    std::string pathOf(const std::string& name) const { return (m_home.path() / name).string(); }

    testing_support::TempHome m_home;
    std::string m_log;
    // Declared after m_log because its callback appends there: members are destroyed in reverse
    // order, so the capture ends while the string still exists.
    base::ScopedLogCapture m_logCapture { [this](std::string_view line) { m_log += std::string(line) + "\n"; } };
};

TEST_F(DatabaseTest, OpensNewFileInWalModeWithNormalSync)
{
    auto database = openOrFail(pathOf("projects.sqlite"));
    ASSERT_TRUE(database);
    EXPECT_TRUE(std::filesystem::exists(pathOf("projects.sqlite")));
    EXPECT_EQ(database->scalar("PRAGMA journal_mode").value(), Value("wal"));
    // synchronous: 1 is NORMAL.
    EXPECT_EQ(database->scalar("PRAGMA synchronous").value(), Value(1));
}

TEST_F(DatabaseTest, FileUriAndPlainPathOpenTheSameFile)
{
    {
        auto byUri = openOrFail("file://" + pathOf("bing_images.sqlite"));
        ASSERT_TRUE(byUri);
        ASSERT_TRUE(byUri->execute("CREATE TABLE t(x INTEGER)").hasValue());
        ASSERT_TRUE(byUri->run("INSERT INTO t(x) VALUES(?)", { 7 }).hasValue());
    }
    // If the URI had led to another file, this open would create an empty database and the SELECT
    // below would fail on a missing table.
    auto byPath = openOrFail(pathOf("bing_images.sqlite"));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->scalar("SELECT x FROM t").value(), Value(7));
}

TEST_F(DatabaseTest, DataSurvivesClosingAndReopening)
{
    {
        auto database = openOrFail(pathOf("a.sqlite"));
        ASSERT_TRUE(database->execute("CREATE TABLE t(name TEXT)").hasValue());
        ASSERT_TRUE(database->run("INSERT INTO t(name) VALUES(?)", { "kept" }).hasValue());
    }
    auto reopened = openOrFail(pathOf("a.sqlite"), OpenMode::ReadOnly);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->scalar("SELECT name FROM t").value(), Value("kept"));
}

// Each value goes in through a parameter and must come back equal. SQLite has no boolean type:
// false and true are stored as the integers 0 and 1, so the two boolean cases also need a Value
// read back as 1 to equal Value(true).
TEST_F(DatabaseTest, BoundValuesRoundTripUnchanged)
{
    struct Case {
        const char* name;
        Value value;
    };
    // 9007199254740993 is 2^53 + 1, the first positive whole number a double cannot hold; a detour
    // through double would return 9007199254740992. Empty text and an empty blob must not turn
    // into null, and the last blob has zero bytes at positions 0 and 2, so its length must travel
    // with it rather than end at a zero.
    const Case cases[] = {
        { "null", Value() },
        { "false", Value(false) },
        { "true", Value(true) },
        { "large integer", Value(std::int64_t { 9'007'199'254'740'993 }) },
        { "negative integer", Value(std::int64_t { -42 }) },
        { "real", Value(0.1) },
        { "empty text", Value("") },
        { "text that looks like SQL", Value("x'); DROP TABLE t; --") },
        { "unicode text", Value("caf\xc3\xa9 \xf0\x9f\x98\x80") },
        { "empty blob", Value(store::Blob {}) },
        { "blob with zero bytes", Value(store::Blob { 0, 255, 0, 7 }) },
    };
    auto database = openOrFail(pathOf("values.sqlite"));
    // The column has no declared type, so SQLite applies no conversion on insert; a TEXT column,
    // for one, would turn -42 into text.
    ASSERT_TRUE(database->execute("CREATE TABLE t(v)").hasValue());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(database->run("DELETE FROM t").hasValue());
        ASSERT_TRUE(database->run("INSERT INTO t(v) VALUES(?)", { c.value }).hasValue());
        auto stored = database->scalar("SELECT v FROM t");
        ASSERT_TRUE(stored.hasValue());
        EXPECT_EQ(stored.value(), c.value) << stored.value().toString();
    }
    EXPECT_EQ(database->scalar("SELECT count(*) FROM sqlite_master WHERE name = 't'").value(), Value(1));
}

TEST_F(DatabaseTest, ChangesAndLastInsertRowIdFollowEachStatement)
{
    auto database = openOrFail(pathOf("c.sqlite"));
    ASSERT_TRUE(
        database->execute("CREATE TABLE folders(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name TEXT)").hasValue());
    for (const char* name : { "a", "b", "c" })
        ASSERT_TRUE(database->run("INSERT INTO folders(name) VALUES(?)", { name }).hasValue());
    EXPECT_EQ(database->lastInsertRowId(), 3);

    auto updated = database->run("UPDATE folders SET name = ? WHERE id >= ?", { "z", 2 });
    ASSERT_TRUE(updated.hasValue());
    EXPECT_EQ(updated.value(), 2);
    EXPECT_EQ(database->changes(), 2);

    auto noMatch = database->run("DELETE FROM folders WHERE id = ?", { 99 });
    ASSERT_TRUE(noMatch.hasValue());
    EXPECT_EQ(noMatch.value(), 0);

    // A query changes nothing, even right after a write.
    ASSERT_TRUE(database->run("DELETE FROM folders WHERE id = ?", { 1 }).hasValue());
    // SQLite's own change counter keeps the value of the last write, here 1 from the DELETE, and a
    // SELECT does not reset it. execute() therefore cannot pass that counter on for a query; it
    // has to answer 0.
    auto select = database->prepare("SELECT * FROM folders");
    ASSERT_TRUE(select.hasValue());
    EXPECT_EQ(select.value().execute().value(), 0);
}

// A query with no row gives a null Value, not an error, while count(*) always yields one row and
// so gives 0.
TEST_F(DatabaseTest, ScalarWithoutRowIsNull)
{
    auto database = openOrFail(pathOf("s.sqlite"));
    ASSERT_TRUE(database->execute("CREATE TABLE t(x)").hasValue());
    EXPECT_TRUE(database->scalar("SELECT x FROM t LIMIT 1").value().isNull());
    EXPECT_EQ(database->scalar("SELECT count(*) FROM t WHERE x = ?", { "a" }).value(), Value(0));
}

TEST_F(DatabaseTest, FailuresComeBackAsErrorsAndArePrinted)
{
    auto database = openOrFail(pathOf("e.sqlite"));
    ASSERT_TRUE(
        database->execute("CREATE TABLE projects(project_id TEXT NOT NULL UNIQUE, n INTEGER NOT NULL)").hasValue());
    ASSERT_TRUE(database->run("INSERT INTO projects VALUES(?, ?)", { "p1", 1 }).hasValue());

    struct Case {
        const char* name;
        std::string sql;
        std::vector<Value> values;
        const char* messagePart;
    };
    // The last case must be caught by comparing counts before the statement runs: SQLite treats an
    // unbound parameter as NULL, so the insert would otherwise fail with the NOT NULL message for
    // n.
    const Case cases[] = {
        { "unique constraint", "INSERT INTO projects VALUES(?, ?)", { "p1", 2 }, "UNIQUE constraint failed" },
        { "not-null constraint", "INSERT INTO projects VALUES(?, ?)", { Value(), 2 }, "NOT NULL constraint failed" },
        { "syntax error", "SELEC x FROM projects", {}, "syntax error" },
        { "missing table", "SELECT * FROM nowhere", {}, "no such table" },
        { "too few values", "INSERT INTO projects VALUES(?, ?)", { "p2" }, "takes 2 values, 1 were given" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        auto result = database->run(c.sql, c.values);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().code, base::ErrorCode::Database);
        EXPECT_NE(result.error().message.find(c.messagePart), std::string::npos) << result.error().toString();
        EXPECT_NE(m_log.find(c.messagePart), std::string::npos) << m_log;
    }
    EXPECT_EQ(database->scalar("SELECT count(*) FROM projects").value(), Value(1));
}

TEST_F(DatabaseTest, UnusableFilesFailToOpen)
{
    {
        std::ofstream garbage(pathOf("corrupt.sqlite"), std::ios::binary);
        // The bytes run 0, 37, 74 and so on, wrapping at 256, so the file does not begin with the
        // header text of an SQLite database.
        for (int i = 0; i < 4096; ++i)
            garbage.put(static_cast<char>(i * 37));
    }
    struct Case {
        const char* name;
        std::string path;
        OpenMode mode;
    };
    const Case cases[] = {
        { "corrupt file", pathOf("corrupt.sqlite"), OpenMode::ReadWriteCreate },
        { "corrupt file read-only", pathOf("corrupt.sqlite"), OpenMode::ReadOnly },
        { "unwritable folder", (unwritableFolder(m_home.path()) / "new.sqlite").string(), OpenMode::ReadWriteCreate },
        { "missing file without create", pathOf("missing.sqlite"), OpenMode::ReadWrite },
        { "missing folder", pathOf("no/such/folder/x.sqlite"), OpenMode::ReadWriteCreate },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SQLite itself opens files lazily and may accept a corrupt one until the first read, so a
        // failure at this point means that open has already read from that file.
        auto database = Database::open(c.path, c.mode);
        ASSERT_FALSE(database.hasValue());
        EXPECT_EQ(database.error().code, base::ErrorCode::Database);
        EXPECT_FALSE(database.error().message.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(pathOf("missing.sqlite")));
}

TEST_F(DatabaseTest, ReadOnlyConnectionRefusesWrites)
{
    {
        auto database = openOrFail(pathOf("r.sqlite"));
        ASSERT_TRUE(database->execute("CREATE TABLE t(x)").hasValue());
    }
    auto readOnly = openOrFail(pathOf("r.sqlite"), OpenMode::ReadOnly);
    ASSERT_TRUE(readOnly);
    auto result = readOnly->run("INSERT INTO t VALUES(?)", { 1 });
    ASSERT_FALSE(result.hasValue());
    EXPECT_NE(result.error().message.find("readonly"), std::string::npos) << result.error().toString();
}

// A store must tell a file it should set aside from one another connection holds for a moment.
TEST_F(DatabaseTest, FailuresTellWhatWasWrongWithTheFile)
{
    {
        std::ofstream junk(pathOf("junk.sqlite"), std::ios::binary);
        junk << std::string(8192, 'j');
    }
    auto held = openOrFail(pathOf("held.sqlite"));
    ASSERT_TRUE(held->execute("CREATE TABLE t(x); PRAGMA locking_mode=EXCLUSIVE; INSERT INTO t VALUES(1)").hasValue());
    struct Case {
        const char* name;
        std::string path;
        store::Fault fault;
    };
    const Case cases[] = {
        { "not a database", pathOf("junk.sqlite"), store::Fault::Damaged },
        { "held by another connection", pathOf("held.sqlite"), store::Fault::Busy },
        { "missing folder", pathOf("no/such/folder/x.sqlite"), store::Fault::Other },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as None, which no case expects, so a matching value must have been written by
        // open.
        store::Fault fault = store::Fault::None;
        auto database = Database::open(c.path, OpenMode::ReadWriteCreate, 0, fault);
        ASSERT_FALSE(database.hasValue());
        EXPECT_EQ(fault, c.fault);
    }

    // A statement that fails tells its fault too; one that succeeds clears it.
    auto writer = openOrFail(pathOf("w.sqlite"));
    ASSERT_TRUE(writer->execute("CREATE TABLE t(x)").hasValue());
    auto other = openOrFail(pathOf("w.sqlite"));
    other->setBusyTimeout(0);
    // IMMEDIATE takes the write lock right away; a plain BEGIN would wait for the first write and
    // leave other free to insert.
    ASSERT_TRUE(writer->execute("BEGIN IMMEDIATE").hasValue());
    EXPECT_FALSE(other->run("INSERT INTO t VALUES(?)", { 1 }).hasValue());
    EXPECT_EQ(other->lastFault(), store::Fault::Busy);
    ASSERT_TRUE(writer->execute("COMMIT").hasValue());
    // The COMMIT has released the lock, so the same insert now works and resets the fault from
    // Busy to None.
    EXPECT_TRUE(other->run("INSERT INTO t VALUES(?)", { 1 }).hasValue());
    EXPECT_EQ(other->lastFault(), store::Fault::None);
}

// A name that is a link would take the rows, and the "-wal" and "-shm" files, to wherever it leads.
TEST_F(DatabaseTest, ANameThatIsALinkIsNotOpened)
{
    std::filesystem::create_directories(m_home.path() / "elsewhere");
    auto target = m_home.path() / "elsewhere" / "target.sqlite";
    // The temporary connection closes at the end of this statement. Closing the last connection
    // also removes the -wal and -shm files, so only target.sqlite is left in the folder before the
    // links are tried.
    ASSERT_TRUE(openOrFail(target.string())->execute("CREATE TABLE t(x)").hasValue());
    std::filesystem::create_symlink(target, pathOf("link.sqlite"));
    std::filesystem::create_symlink(m_home.path() / "elsewhere" / "new.sqlite", pathOf("dangling.sqlite"));
    for (const char* name : { "link.sqlite", "dangling.sqlite" }) {
        SCOPED_TRACE(name);
        for (auto mode : { OpenMode::ReadWriteCreate, OpenMode::ReadOnly }) {
            auto database = Database::open(pathOf(name), mode);
            EXPECT_FALSE(database.hasValue());
        }
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_home.path() / "elsewhere"))
        names.push_back(entry.path().filename().string());
    // A refused open must leave no trace: neither new.sqlite nor a -wal or -shm file beside
    // target.sqlite.
    EXPECT_EQ(names, std::vector<std::string> { "target.sqlite" });
}

// Only the file's own name must not be a link: the folders above it are wherever the person keeps the data, a
// linked home or a data folder moved to another disk among them.
TEST_F(DatabaseTest, AFolderReachedThroughALinkOpensItsFiles)
{
    auto real = m_home.path() / "real";
    std::filesystem::create_directories(real / "inner");
    std::filesystem::create_directory_symlink(real, m_home.path() / "linked");
    // inner-link goes through linked again, so linked/inner-link/deep.sqlite resolves to
    // real/inner-link, then linked/inner, and ends as real/inner/deep.sqlite.
    std::filesystem::create_directory_symlink(m_home.path() / "linked" / "inner", real / "inner-link");
    auto linked = m_home.path() / "linked";
    struct Case {
        const char* name;
        std::string pathOrUri;
        std::filesystem::path file;
    };
    // The last field is where the database must really end up. In the URI, %20 stands for a space
    // and the part from the question mark on does not belong to the name, which gives "by
    // uri.sqlite".
    const Case cases[] = {
        { "a plain path", (linked / "plain.sqlite").string(), real / "plain.sqlite" },
        { "a file URI with an escaped name and a query", "file://" + linked.string() + "/by%20uri.sqlite?cache=private",
            real / "by uri.sqlite" },
        { "two links deep", (linked / "inner-link" / "deep.sqlite").string(), real / "inner" / "deep.sqlite" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto database = openOrFail(c.pathOrUri);
            ASSERT_TRUE(database);
            ASSERT_TRUE(database->execute("CREATE TABLE t(x)").hasValue());
            ASSERT_TRUE(database->run("INSERT INTO t VALUES(?)", { 5 }).hasValue());
            // symlink_status does not follow a final link, so this proves a regular file at the
            // resolved place. It runs while the database is open, because the -wal file normally
            // disappears with the last connection.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.file)));
            auto log = c.file;
            log += "-wal";
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(log)));
        }
        auto reader = openOrFail(c.pathOrUri, OpenMode::ReadOnly);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->scalar("SELECT x FROM t").value(), Value(5));
    }

    // A name that is a link stays refused inside a linked folder.
    std::filesystem::create_symlink(real / "plain.sqlite", real / "named.sqlite");
    // The folder link is allowed, but named.sqlite is itself a link to plain.sqlite, so path and
    // URI are both refused even though the target is a valid database.
    EXPECT_FALSE(Database::open((linked / "named.sqlite").string()).hasValue());
    EXPECT_FALSE(Database::open("file://" + (linked / "named.sqlite").string()).hasValue());
}

} // namespace
