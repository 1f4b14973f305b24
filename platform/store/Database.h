#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/store/Forward.h"
#include "platform/store/Row.h"
#include "platform/store/Value.h"

namespace SQLite {
class Database;
}

namespace store {

enum class OpenMode {
    ReadWriteCreate,
    ReadWrite,
    ReadOnly,
};

// What was wrong with the file when an operation failed: a store sets a damaged file aside, and tries again later
// one that another connection holds.
enum class Fault {
    None,
    // Another connection held a lock for longer than the connection waits.
    Busy,
    // Not a database, or a page of it that does not read as one.
    Damaged,
    Other,
};

// One connection to an SQLite file, standing in for the typed SQLite layer. Writable files run in WAL mode
// with synchronous=NORMAL, which makes the app's one-statement writes many times faster than the defaults
// while a crash can still only lose the last commits, never corrupt the file.
//
// Every failure comes back as a base::Error (code Database) and is also printed to the console, so the
// callers that swallow errors still leave a trace. A file is opened only under its own name: a path whose file
// is a symbolic link fails to open, so a link never takes rows (nor the "-wal" and "-shm" files beside it)
// elsewhere; the folders above it may be links. Owned by one store object and used on one thread.
class Database {
public:
    // Opens a plain path or a "file:" URI. ":memory:" gives a private in-memory database.
    static base::Expected<std::unique_ptr<Database>> open(
        const std::string& pathOrUri, OpenMode = OpenMode::ReadWriteCreate);
    // The same, waiting at most `busyWaitMilliseconds` for a file another connection holds (at the open and at
    // every statement after it), and telling in `fault` what was wrong with the file when it fails.
    static base::Expected<std::unique_ptr<Database>> open(
        const std::string& pathOrUri, OpenMode, int busyWaitMilliseconds, Fault& fault);
    ~Database();

    const std::string& path() const { return m_path; }

    // Runs SQL without parameters, such as schema statements; several statements may be separated by ';'.
    base::Expected<void> execute(std::string_view sql);

    // Statements must not outlive the database.
    base::Expected<Statement> prepare(std::string_view sql);

    // Prepares, binds the values to parameters 1..n and runs to the end; answers the rows changed.
    base::Expected<int> run(std::string_view sql, const std::vector<Value>& values = {});
    base::Expected<std::vector<Row>> query(std::string_view sql, const std::vector<Value>& values = {});
    // The first column of the first row; NULL when the query gives no row.
    base::Expected<Value> scalar(std::string_view sql, const std::vector<Value>& values = {});

    // Rows changed by the latest INSERT, UPDATE or DELETE.
    int changes() const;
    std::int64_t lastInsertRowId() const;
    // Rows changed since the connection was opened.
    int totalChanges() const;

    // Starts a transaction that rolls back unless committed. Transactions do not nest.
    base::Expected<Transaction> beginTransaction();
    bool isInTransaction() const;

    // How long each later statement waits for a file another connection holds.
    void setBusyTimeout(int milliseconds);
    // Closing, even as the last connection, leaves the write-ahead log as it is rather than fold it into the file:
    // for a file that is to be kept exactly as it was found.
    void keepLogOnClose();

    // What was wrong with the file when the latest statement (prepared or executed) failed; None when it did not.
    Fault lastFault() const { return m_lastFault; }
    // The fault an SQLite result code stands for.
    static Fault faultOf(int resultCode);
    // Statements tell their database of their failures.
    void noteFailure(base::PassKey<Statement>, const std::exception&);

private:
    Database(std::string path, std::unique_ptr<SQLite::Database>);

    std::string m_path;
    std::unique_ptr<SQLite::Database> m_database;
    Fault m_lastFault { Fault::None };
};

} // namespace store
