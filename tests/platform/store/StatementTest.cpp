/*
 * Runs the prepared-statement class through its cycle on an in-memory database: prepare, bind by
 * position or name, execute or step, then reset for another round. prepare and bind return results
 * that can hold an error, while rows are read either all at once with query and fetchAll or one at
 * a time with step and row.
 */
#include "platform/store/Statement.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/store/Database.h"

namespace {

using store::Database;
using store::Value;

// An in-memory database lives only as long as its connection, so each test starts from an empty
// recent table.
std::unique_ptr<Database> memoryDatabase()
{
    auto database = Database::open(":memory:").value();
    EXPECT_TRUE(
        database->execute("CREATE TABLE recent(id INTEGER PRIMARY KEY, name TEXT, created_at INTEGER)").hasValue());
    return database;
}

TEST(StatementTest, ReusedWithResetAndNewBindings)
{
    auto database = memoryDatabase();
    auto insert = database->prepare("INSERT INTO recent(name, created_at) VALUES(?1, ?2)");
    ASSERT_TRUE(insert.hasValue());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(insert.value().bindAll({ "item" + std::to_string(i), i * 10 }).hasValue());
        EXPECT_EQ(insert.value().execute().value(), 1);
        // SQLite refuses new bindings on a statement that has run until it is reset, so this must
        // come before the next bindAll.
        insert.value().reset();
    }

    auto rows = database->query("SELECT name, created_at AS time FROM recent ORDER BY created_at DESC");
    ASSERT_TRUE(rows.hasValue());
    ASSERT_EQ(rows.value().size(), 3u);
    EXPECT_EQ(rows.value()[0].value("name"), Value("item2")) << rows.value()[0].toString();
    EXPECT_EQ(rows.value()[0].value("time"), Value(20));
    EXPECT_EQ(rows.value()[2].value(std::size_t { 0 }), Value("item0"));
    EXPECT_TRUE(rows.value()[0].value("missing").isNull());
}

TEST(StatementTest, NamedParametersBindByName)
{
    auto database = memoryDatabase();
    auto insert = database->prepare("INSERT INTO recent(name, created_at) VALUES(:name, :time)");
    ASSERT_TRUE(insert.hasValue());
    ASSERT_TRUE(insert.value().bind(":time", 5).hasValue());
    ASSERT_TRUE(insert.value().bind(":name", "n").hasValue());
    ASSERT_TRUE(insert.value().execute().hasValue());
    EXPECT_EQ(database->scalar("SELECT created_at FROM recent WHERE name = ?", { "n" }).value(), Value(5));

    base::ScopedLogCapture quiet([](std::string_view) {});
    auto unknown = insert.value().bind(":nothing", 1);
    // Positions count from 1 and this statement has two parameters, so 3 is out of range.
    auto outOfRange = insert.value().bind(3, 1);
    EXPECT_FALSE(unknown.hasValue());
    EXPECT_FALSE(outOfRange.hasValue());
}

TEST(StatementTest, StepsThroughRowsOneByOne)
{
    auto database = memoryDatabase();
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(database->run("INSERT INTO recent(name) VALUES(?)", { std::to_string(i) }).hasValue());
    auto select = database->prepare("SELECT name FROM recent ORDER BY id");
    ASSERT_TRUE(select.hasValue());
    auto& statement = select.value();
    EXPECT_EQ(statement.parameterCount(), 0);
    EXPECT_TRUE(statement.step().value());
    EXPECT_EQ(statement.row().value(std::size_t { 0 }), Value("1"));
    EXPECT_TRUE(statement.step().value());
    EXPECT_EQ(statement.row().value(std::size_t { 0 }), Value("2"));
    EXPECT_FALSE(statement.step().value());
    // Once step has returned false there is no current row, so row() is empty; reset goes back to
    // the first row and fetchAll reads both again.
    EXPECT_EQ(statement.row().columnCount(), 0u);

    statement.reset();
    EXPECT_EQ(statement.fetchAll().value().size(), 2u);
}

} // namespace
