// Store benchmarks: the app's write pattern (one INSERT per save, each its own commit), the same rows in one
// transaction, and the newest-first listing that the project screens run. bench/peers/store-peers.sh runs
// the same work through the sqlite3 command-line tool for comparison.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/ScratchFolder.h"
#include "platform/base/Log.h"
#include "platform/store/Database.h"
#include "platform/store/Statement.h"
#include "platform/store/Transaction.h"

namespace {

// The insert benchmarks share one loop, which hands a newly made database to a fill function:
// either the plain row loop or the same loop wrapped in a transaction. The listing benchmark fills
// its table once and then times only the query. A failed database step aborts the process, so no
// figure comes from a partly filled table.
constexpr int kRows = 10'000;

// The UNIQUE id gives SQLite an index to maintain on every insert, and makes a second fill of the
// same file fail, since the ids repeat from run to run.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS projects("
                                "project_id TEXT NOT NULL UNIQUE, thumb_width INTEGER NOT NULL DEFAULT 1, "
                                "thumb_height INTEGER NOT NULL DEFAULT 1, is_favorite INTEGER NOT NULL DEFAULT 0, "
                                "updated_at INTEGER NOT NULL, created_at INTEGER NOT NULL)";
constexpr const char* kInsert = "INSERT INTO projects(project_id, thumb_width, thumb_height, is_favorite, updated_at, "
                                "created_at) VALUES(?, ?, ?, ?, ?, ?)";

using benchsupport::ScratchFolder;

std::unique_ptr<store::Database> freshDatabase(const ScratchFolder& folder)
{
    std::error_code ignored;
    auto file = (folder.path() / "projects.sqlite").string();
    // The write-ahead log and shared-memory files belong to the old database and must go with it.
    // Errors are ignored because on the first call there is nothing to remove.
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(file + suffix, ignored);
    auto database = store::Database::open(file).value();
    if (!database->execute(kSchema).hasValue())
        std::abort();
    return database;
}

// With no transaction open, SQLite commits each INSERT on its own; inside a caller's transaction
// the same loop commits nothing itself.
void insertRows(store::Database& database, int count)
{
    auto insert = database.prepare(kInsert).value();
    for (int i = 0; i < count; ++i) {
        std::int64_t time = 1'700'000'000 + i;
        // Values follow the column order of kInsert. Row 9, for example, gets width 390 + 2 = 392,
        // height 844 - 4 = 840, and is a favorite because 9 divides by 3.
        if (!insert.bindAll({ std::to_string(1'700'000'000'000 + i), 390 + i % 7, 844 - i % 5, i % 3 == 0, time, time })
                 .hasValue()
            || !insert.execute().hasValue())
            std::abort();
        // SQLite refuses new bindings on a statement that has run until it is reset, so the one
        // prepared statement can serve every row.
        insert.reset();
    }
}

// The rows inserted in one transaction, committed once.
void insertRowsInOneTransaction(store::Database& database, int count)
{
    auto transaction = database.beginTransaction().value();
    insertRows(database, count);
    if (!transaction.commit().hasValue())
        std::abort();
}

// Each iteration fills a fresh database, made outside the timing, with kRows rows.
void fillFreshDatabases(benchmark::State& state, void (*fill)(store::Database&, int))
{
    ScratchFolder folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = freshDatabase(folder);
        state.ResumeTiming();
        // The database is destroyed at the end of this body with the timer running, so closing it
        // is part of the measured time.
        fill(*database, kRows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertEachCommitted(benchmark::State& state)
{
    fillFreshDatabases(state, insertRows);
}
BENCHMARK(BM_InsertEachCommitted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertInOneTransaction(benchmark::State& state)
{
    fillFreshDatabases(state, insertRowsInOneTransaction);
}
BENCHMARK(BM_InsertInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_NewestFirstListing(benchmark::State& state)
{
    ScratchFolder folder;
    auto database = freshDatabase(folder);
    insertRowsInOneTransaction(*database, kRows);
    for (auto _ : state) {
        // The table has no index on updated_at, so SQLite sorts all the rows on every run. They
        // were inserted oldest first, the reverse of the order asked for.
        auto rows = database->query("SELECT project_id, thumb_width, thumb_height, is_favorite, updated_at, created_at "
                                    "FROM projects ORDER BY updated_at DESC");
        if (!rows.hasValue() || rows.value().size() != static_cast<std::size_t>(kRows))
            std::abort();
        benchmark::DoNotOptimize(rows.value().data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_NewestFirstListing)->Unit(benchmark::kMillisecond);

} // namespace
