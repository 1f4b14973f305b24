/*
 * Keeps search answers in a small SQLite table, one row per search text. Opening the store creates
 * the folder and table if needed and deletes expired rows, after which lookups and inserts share
 * the one connection. Database errors are logged and turned into an ordinary miss or false, so
 * callers can carry on without the cache.
 */
#include "services/LMBingDB.h"

#include <chrono>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/store/Database.h"
#include "platform/store/Row.h"
#include "platform/store/Value.h"
#include "services/WebServiceEnvironment.h"

namespace services {

namespace {

    double secondsSince1970()
    {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }

    // Runs at each opening, hence IF NOT EXISTS. UNIQUE backs the rule of one row per word even if
    // the check in saveResponse were dropped.
    constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS \"search_results\" ("
                                         "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                         "\"search_word\" TEXT UNIQUE, "
                                         "\"response\" TEXT NOT NULL, "
                                         "\"expire_at\" INTEGER NOT NULL)";

} // namespace

std::shared_ptr<LMBingDB> LMBingDB::makeShared()
{
    return std::make_shared<LMBingDB>(WebServiceEnvironment::current().documents());
}

LMBingDB::LMBingDB(const std::filesystem::path& documentsFolder)
{
    // Without a folder the connection stays null, which both public operations test before using
    // it.
    if (documentsFolder.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(documentsFolder, ignored);
    auto uri = base::Url::fileUrl(documentsFolder / kDatabaseFile).absoluteString();
    auto opened = store::Database::open(uri, store::OpenMode::ReadWriteCreate);
    if (!opened.hasValue()) {
        base::log(opened.error().message);
        return;
    }
    dbConnection = std::move(opened.value());
    auto created = dbConnection->execute(kCreateTable);
    if (!created.hasValue()) {
        base::log(created.error().message);
        return;
    }
    // Expiry is compared only here, not in getResponse, so a row that runs out while the store is
    // open is still served until the next opening. A row expiring in this very second is kept.
    auto now = static_cast<std::int64_t>(std::trunc(secondsSince1970()));
    auto purged = dbConnection->run("DELETE FROM \"search_results\" WHERE \"expire_at\" < ?", { now });
    if (!purged.hasValue())
        base::log(purged.error().message);
}

// Defined here because the header only forward-declares the database type, and destroying the
// unique_ptr needs the complete one.
LMBingDB::~LMBingDB() = default;

bool LMBingDB::saveResponse(const std::string& searchWord, const std::string& response)
{
    if (searchWord.empty() || !dbConnection)
        return false;
    auto count = dbConnection->scalar(
        "SELECT count(*) FROM \"search_results\" WHERE \"search_word\" = ?", { std::string(searchWord) });
    if (!count.hasValue()) {
        base::log(count.error().message);
        return false;
    }
    // An existing row is neither replaced nor given a longer life; false here means "already
    // present" and is not logged.
    if (count.value().asInt64().value_or(0) != 0)
        return false;
    // Truncated to whole seconds for the integer column: a time of 1000.7 gives 2593000.
    auto expireAt = static_cast<std::int64_t>(std::trunc(secondsSince1970() + static_cast<double>(kLifetimeSeconds)));
    auto inserted = dbConnection->run(
        "INSERT INTO \"search_results\" (\"search_word\", \"response\", \"expire_at\") VALUES (?, ?, ?)",
        { std::string(searchWord), std::string(response), expireAt });
    if (!inserted.hasValue()) {
        base::log(inserted.error().message);
        return false;
    }
    return true;
}

// An empty word, a closed database, a failed query and an unknown word all give no value; only the
// failed query is logged.
std::optional<std::string> LMBingDB::getResponse(const std::string& searchWord)
{
    if (searchWord.empty() || !dbConnection)
        return std::nullopt;
    auto rows = dbConnection->query(
        "SELECT \"response\" FROM \"search_results\" WHERE \"search_word\" = ? LIMIT 1", { std::string(searchWord) });
    if (!rows.hasValue()) {
        base::log(rows.error().message);
        return std::nullopt;
    }
    if (rows.value().empty())
        return std::nullopt;
    // The query selects a single column, so the response is at index 0.
    return rows.value().front().value(0).asText();
}

} // namespace services
