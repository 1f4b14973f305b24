#include "platform/store/Database.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "platform/base/PercentEncoding.h"
#include "platform/store/DatabaseError.h"
#include "platform/store/Statement.h"
#include "platform/store/Transaction.h"

namespace store {

namespace {

    int flagsFor(OpenMode mode)
    {
        switch (mode) {
        case OpenMode::ReadWriteCreate:
            return SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI | SQLITE_OPEN_NOFOLLOW;
        case OpenMode::ReadWrite:
            return SQLite::OPEN_READWRITE | SQLite::OPEN_URI | SQLITE_OPEN_NOFOLLOW;
        case OpenMode::ReadOnly:
            return SQLite::OPEN_READONLY | SQLite::OPEN_URI | SQLITE_OPEN_NOFOLLOW;
        }
        return SQLite::OPEN_READONLY | SQLITE_OPEN_NOFOLLOW;
    }

    // A file another process still holds (an instance that is ending closes its connections and checkpoints, a
    // writer commits) is waited for rather than skipped: a store that gave up at once would run without its
    // rows for the whole session. Its writes take milliseconds; the bound only ends a wait on a wedged holder.
    constexpr int kBusyTimeoutMilliseconds = 15000;

    // The folder as it is on disk, its links followed; the name itself unchanged. Nothing when it cannot be found.
    std::optional<std::string> folderResolved(const std::string& path)
    {
        auto slash = path.rfind('/');
        if (slash == std::string::npos)
            return std::nullopt;
        std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        char resolved[PATH_MAX];
        if (!::realpath(folder.c_str(), resolved))
            return std::nullopt;
        std::string name = path.substr(slash + 1);
        std::string real = resolved;
        return real == "/" ? "/" + name : real + "/" + name;
    }

    std::string percentDecoded(std::string_view text)
    {
        std::string decoded;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                decoded += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                decoded += text[i];
            }
        }
        return decoded;
    }

    // Links are refused anywhere in the path SQLite is given (SQLITE_OPEN_NOFOLLOW), but only the file's own name
    // must not be one: the folders above it are wherever the person keeps the data, a linked home among them. So
    // SQLite gets the folder as it is on disk; a plain path or a "file:" URI, its query kept.
    std::string withFolderResolved(const std::string& pathOrUri)
    {
        constexpr std::string_view kScheme = "file:";
        if (!pathOrUri.starts_with(kScheme)) {
            if (pathOrUri.empty() || pathOrUri == ":memory:")
                return pathOrUri;
            return folderResolved(pathOrUri).value_or(pathOrUri);
        }
        std::string_view rest = std::string_view(pathOrUri).substr(kScheme.size());
        std::string_view authority;
        if (rest.starts_with("//")) {
            auto end = rest.find('/', 2);
            if (end == std::string_view::npos)
                return pathOrUri;
            authority = rest.substr(0, end);
            rest = rest.substr(end);
        }
        auto pathEnd = rest.find_first_of("?#");
        std::string_view query = pathEnd == std::string_view::npos ? std::string_view() : rest.substr(pathEnd);
        auto resolved = folderResolved(percentDecoded(rest.substr(0, pathEnd)));
        if (!resolved)
            return pathOrUri;
        return std::string(kScheme) + std::string(authority) + base::percentEncode(*resolved, base::UrlAllowed::Path)
            + std::string(query);
    }

    int resultCodeOf(const std::exception& exception)
    {
        auto* failure = dynamic_cast<const SQLite::Exception*>(&exception);
        return failure ? failure->getErrorCode() : SQLITE_ERROR;
    }

} // namespace

Database::Database(std::string path, std::unique_ptr<SQLite::Database> database)
    : m_path(std::move(path))
    , m_database(std::move(database))
{
}

Database::~Database() = default;

base::Expected<std::unique_ptr<Database>> Database::open(const std::string& pathOrUri, OpenMode mode)
{
    Fault ignored = Fault::None;
    return open(pathOrUri, mode, kBusyTimeoutMilliseconds, ignored);
}

base::Expected<std::unique_ptr<Database>> Database::open(
    const std::string& pathOrUri, OpenMode mode, int busyWaitMilliseconds, Fault& fault)
{
    fault = Fault::None;
    std::unique_ptr<SQLite::Database> connection;
    try {
        // The timeout is set before the first statement, so even the first read of the file waits.
        connection
            = std::make_unique<SQLite::Database>(withFolderResolved(pathOrUri), flagsFor(mode), busyWaitMilliseconds);
    } catch (const std::exception& exception) {
        fault = faultOf(resultCodeOf(exception));
        return databaseError(exception.what(), "open " + pathOrUri);
    }
    auto database = std::unique_ptr<Database>(new Database(pathOrUri, std::move(connection)));
    // The first read of the file happens here, so a file that is not a database fails now rather than at
    // the first query.
    auto failed = [&](const base::Error& error) {
        fault = database->lastFault();
        // Left as it was found, for whoever keeps it.
        if (fault == Fault::Damaged)
            database->keepLogOnClose();
        return error;
    };
    if (mode == OpenMode::ReadOnly) {
        if (auto read = database->query("PRAGMA schema_version"); !read.hasValue())
            return failed(read.error());
    } else {
        if (auto read = database->query("PRAGMA journal_mode=WAL"); !read.hasValue())
            return failed(read.error());
        if (auto set = database->execute("PRAGMA synchronous=NORMAL"); !set.hasValue())
            return failed(set.error());
    }
    return database;
}

void Database::setBusyTimeout(int milliseconds)
{
    try {
        m_database->setBusyTimeout(milliseconds);
    } catch (const std::exception& exception) {
        m_lastFault = faultOf(resultCodeOf(exception));
        (void)databaseError(exception.what(), "busy timeout");
    }
}

void Database::keepLogOnClose()
{
    sqlite3_db_config(m_database->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

Fault Database::faultOf(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_OK:
        return Fault::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Fault::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Fault::Damaged;
    default:
        return Fault::Other;
    }
}

void Database::noteFailure(base::PassKey<Statement>, const std::exception& exception)
{
    m_lastFault = faultOf(resultCodeOf(exception));
}

base::Expected<void> Database::execute(std::string_view sql)
{
    m_lastFault = Fault::None;
    try {
        m_database->exec(std::string(sql));
    } catch (const std::exception& exception) {
        m_lastFault = faultOf(resultCodeOf(exception));
        return databaseError(exception.what(), sql);
    }
    return {};
}

base::Expected<Statement> Database::prepare(std::string_view sql)
{
    m_lastFault = Fault::None;
    try {
        auto statement = std::make_unique<SQLite::Statement>(*m_database, std::string(sql));
        return Statement(base::PassKey<Database>(), *this, std::move(statement));
    } catch (const std::exception& exception) {
        m_lastFault = faultOf(resultCodeOf(exception));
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
