#include "platform/store/Database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "platform/store/DatabaseError.h"
#include "platform/store/Statement.h"
#include "platform/store/Transaction.h"

namespace store {

namespace {

    int flagsFor(OpenMode mode)
    {
        switch (mode) {
        case OpenMode::ReadWriteCreate:
            return SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI;
        case OpenMode::ReadWrite:
            return SQLite::OPEN_READWRITE | SQLite::OPEN_URI;
        case OpenMode::ReadOnly:
            return SQLite::OPEN_READONLY | SQLite::OPEN_URI;
        }
        return SQLite::OPEN_READONLY;
    }

    // A file another process still holds (an instance that is ending closes its connections and checkpoints, a
    // writer commits) is waited for rather than skipped: a store that gave up at once would run without its
    // rows for the whole session. Its writes take milliseconds; the bound only ends a wait on a wedged holder.
    constexpr int kBusyTimeoutMilliseconds = 15000;

} // namespace

Database::Database(std::string path, std::unique_ptr<SQLite::Database> database)
    : m_path(std::move(path))
    , m_database(std::move(database))
{
}

Database::~Database() = default;

base::Expected<std::unique_ptr<Database>> Database::open(const std::string& pathOrUri, OpenMode mode)
{
    std::unique_ptr<SQLite::Database> connection;
    try {
        // The timeout is set before the first statement, so even the first read of the file waits.
        connection = std::make_unique<SQLite::Database>(pathOrUri, flagsFor(mode), kBusyTimeoutMilliseconds);
    } catch (const std::exception& exception) {
        return databaseError(exception.what(), "open " + pathOrUri);
    }
    auto database = std::unique_ptr<Database>(new Database(pathOrUri, std::move(connection)));
    // The first read of the file happens here, so a file that is not a database fails now rather than at
    // the first query.
    if (mode == OpenMode::ReadOnly) {
        RETURN_IF_ERROR(database->query("PRAGMA schema_version"));
    } else {
        RETURN_IF_ERROR(database->query("PRAGMA journal_mode=WAL"));
        RETURN_IF_ERROR(database->execute("PRAGMA synchronous=NORMAL"));
    }
    return database;
}

base::Expected<void> Database::execute(std::string_view sql)
{
    try {
        m_database->exec(std::string(sql));
    } catch (const std::exception& exception) {
        return databaseError(exception.what(), sql);
    }
    return {};
}

base::Expected<Statement> Database::prepare(std::string_view sql)
{
    try {
        auto statement = std::make_unique<SQLite::Statement>(*m_database, std::string(sql));
        return Statement(base::PassKey<Database>(), *this, std::move(statement));
    } catch (const std::exception& exception) {
        return databaseError(exception.what(), sql);
    }
}

base::Expected<int> Database::run(std::string_view sql, const std::vector<Value>& values)
{
    ASSIGN_OR_RETURN(auto statement, prepare(sql));
    RETURN_IF_ERROR(statement.bindAll(values));
    return statement.execute();
}

base::Expected<std::vector<Row>> Database::query(std::string_view sql, const std::vector<Value>& values)
{
    ASSIGN_OR_RETURN(auto statement, prepare(sql));
    RETURN_IF_ERROR(statement.bindAll(values));
    return statement.fetchAll();
}

base::Expected<Value> Database::scalar(std::string_view sql, const std::vector<Value>& values)
{
    ASSIGN_OR_RETURN(auto statement, prepare(sql));
    RETURN_IF_ERROR(statement.bindAll(values));
    ASSIGN_OR_RETURN(bool hasRow, statement.step());
    if (!hasRow)
        return Value();
    return statement.row().value(0);
}

int Database::changes() const
{
    return m_database->getChanges();
}

int Database::totalChanges() const
{
    return m_database->getTotalChanges();
}

std::int64_t Database::lastInsertRowId() const
{
    return m_database->getLastInsertRowid();
}

base::Expected<Transaction> Database::beginTransaction()
{
    RETURN_IF_ERROR(execute("BEGIN"));
    return Transaction(base::PassKey<Database>(), *this);
}

bool Database::isInTransaction() const
{
    return sqlite3_get_autocommit(m_database->getHandle()) == 0;
}

} // namespace store
