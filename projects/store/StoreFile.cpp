#include "projects/store/StoreFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/base/Date.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/PercentEncoding.h"
#include "platform/store/Database.h"
#include "platform/store/Statement.h"
#include "platform/store/Transaction.h"

namespace store_file {

namespace {

    constexpr std::string_view kSidecars[] = { "-wal", "-shm", "-journal" };

    enum class Kind {
        Missing,
        Link,
        // A folder, a pipe, a device: SQLite cannot keep a store in it.
        NotAFile,
        Other,
    };

    Kind kindOf(const std::filesystem::path& file)
    {
        struct stat status { };
        if (::lstat(file.c_str(), &status) != 0)
            return errno == ENOENT ? Kind::Missing : Kind::Other;
        if (S_ISLNK(status.st_mode))
            return Kind::Link;
        return S_ISREG(status.st_mode) ? Kind::Other : Kind::NotAFile;
    }

    std::optional<FileIdentity> identityOf(const std::filesystem::path& file)
    {
        struct stat status { };
        if (::stat(file.c_str(), &status) != 0)
            return std::nullopt;
        return FileIdentity { std::uint64_t(status.st_dev), std::uint64_t(status.st_ino) };
    }

    std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix)
    {
        return file.parent_path() / (file.filename().string() + std::string(suffix));
    }

    // Renames the file (a link as a link) to "<name>.<label>-<time>", or with "-2", "-3"... when that is taken, and
    // its sidecars beside it under the new name; the new name, or nothing when the file could not be moved.
    std::optional<std::filesystem::path> moveAside(
        const std::filesystem::path& file, std::string_view label, bool withSidecars)
    {
        std::string stem = file.filename().string() + "." + std::string(label) + "-"
            + std::to_string(base::Date::now().millisecondsSince1970());
        auto free = [&](const std::filesystem::path& candidate) {
            if (kindOf(candidate) != Kind::Missing)
                return false;
            for (auto sidecar : kSidecars) {
                if (kindOf(withSuffix(candidate, sidecar)) != Kind::Missing)
                    return false;
            }
            return true;
        };
        std::filesystem::path target = file.parent_path() / stem;
        for (int n = 2; !free(target); ++n)
            target = file.parent_path() / (stem + "-" + std::to_string(n));
        if (::rename(file.c_str(), target.c_str()) != 0) {
            base::log("cannot set ", file.string(), " aside: ", std::strerror(errno));
            return std::nullopt;
        }
        if (withSidecars) {
            for (auto sidecar : kSidecars) {
                auto from = withSuffix(file, sidecar);
                if (kindOf(from) != Kind::Missing && ::rename(from.c_str(), withSuffix(target, sidecar).c_str()) != 0)
                    base::log("cannot set ", from.string(), " aside: ", std::strerror(errno));
            }
        }
        base::log("set ", file.string(), " aside as ", target.string());
        return target;
    }

    // A "file:" URI naming the path, for SQLite's query parameters.
    std::string fileUri(const std::filesystem::path& file)
    {
        return "file:" + base::percentEncode(file.string(), base::UrlAllowed::Path);
    }

    std::string quotedName(std::string_view name)
    {
        std::string text = "\"";
        for (char c : name)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        return text + "\"";
    }

    struct Attempt {
        std::unique_ptr<store::Database> database;
        store::Fault fault { store::Fault::None };
        bool hasSchema { false };
        // The system's reason when the fault is neither busy nor damage.
        std::string failure;
    };

    // Opens the file, checks its pages and runs the schema; the fault that stopped it, if any.
    Attempt attempt(const std::filesystem::path& file, std::span<const std::string_view> schema, int busyWait)
    {
        Attempt result;
        auto opened = store::Database::open(file.string(), store::OpenMode::ReadWriteCreate, busyWait, result.fault);
        if (!opened.hasValue()) {
            result.failure = opened.error().message;
            return result;
        }
        auto database = std::move(opened).value();
        // A damaged file is kept as it was found: the last connection's close would fold its log into it.
        auto damaged = [&] {
            database->keepLogOnClose();
            result.fault = store::Fault::Damaged;
            return std::move(result);
        };
        // A damaged page would otherwise be met only by the query that reads it, midway through a session.
        auto check = database->scalar("PRAGMA quick_check");
        if (!check.hasValue()) {
            if (database->lastFault() == store::Fault::Damaged)
                return damaged();
            result.fault = database->lastFault();
            result.failure = check.error().message;
            return result;
        }
        if (check.value().asText().value_or("") != "ok") {
            base::log("the pages of ", file.string(), " do not check out: ", check.value().asText().value_or(""));
            return damaged();
        }
        database->setBusyTimeout(kBusyWaitMilliseconds);
        for (auto sql : schema) {
            if (auto made = database->execute(sql); !made.hasValue()) {
                if (database->lastFault() == store::Fault::Damaged)
                    return damaged();
                result.fault = database->lastFault();
                result.failure = made.error().message;
                if (result.fault != store::Fault::Busy)
                    result.database = std::move(database);
                return result;
            }
        }
        result.database = std::move(database);
        result.hasSchema = true;
        return result;
    }

    // A copy of a kept file and its log in the app's scratch folder, removed with this.
    struct ScratchCopy {
        std::filesystem::path file;
        ~ScratchCopy()
        {
            if (file.empty())
                return;
            std::error_code ignored;
            for (std::string_view suffix : { "", "-wal", "-shm" })
                std::filesystem::remove(withSuffix(file, suffix), ignored);
        }
    };

    // The kept file as its last commits left it. Rows committed to its log but not yet folded in are read through a
    // copy of the pair, since only a connection that may write folds a log in; otherwise the file itself is read
    // immutable: no lock, no "-shm". Neither writes to or beside the kept files.
    std::unique_ptr<store::Database> openForSalvage(const std::filesystem::path& setAside, ScratchCopy& scratch)
    {
        store::Fault fault = store::Fault::None;
        auto log = withSuffix(setAside, "-wal");
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(log, error))
            && std::filesystem::file_size(log, error) > 0) {
            scratch.file = base::Paths::tmp()
                / ("salvage-" + std::to_string(base::Date::now().millisecondsSince1970()) + "-"
                    + setAside.filename().string());
            bool copied = std::filesystem::copy_file(setAside, scratch.file, error)
                && std::filesystem::copy_file(log, withSuffix(scratch.file, "-wal"), error);
            if (copied) {
                auto copy = store::Database::open(scratch.file.string(), store::OpenMode::ReadWrite, 0, fault);
                if (copy.hasValue())
                    return std::move(copy).value();
            }
        }
        auto source = store::Database::open(fileUri(setAside) + "?immutable=1", store::OpenMode::ReadOnly, 0, fault);
        return source.hasValue() ? std::move(source).value() : nullptr;
    }

} // namespace

Opened open(const std::filesystem::path& file, std::span<const std::string_view> schema, int busyWaitMilliseconds)
{
    Opened opened;
    if (auto kind = kindOf(file); kind == Kind::Link || kind == Kind::NotAFile) {
        // A link could put the rows, and the sidecars SQLite makes beside it, anywhere; in anything else that is no
        // file the store could never open.
        bool link = kind == Kind::Link;
        opened.setAside = moveAside(file, link ? "link" : "not-a-file", true);
        if (!opened.setAside) {
            opened.failure = std::string("it is ") + (link ? "a link" : "not a file") + " and cannot be moved aside";
            return opened;
        }
        opened.setAsideReason = link ? Unfit::Link : Unfit::NotAFile;
    }
    for (auto sidecar : kSidecars) {
        auto side = withSuffix(file, sidecar);
        auto kind = kindOf(side);
        if (kind != Kind::Link && kind != Kind::NotAFile)
            continue;
        bool link = kind == Kind::Link;
        auto kept = moveAside(side, link ? "link" : "not-a-file", false);
        if (!kept) {
            opened.failure = side.string() + " is " + (link ? "a link" : "not a file") + " and cannot be moved aside";
            return opened;
        }
        opened.sidecarsSetAside.push_back({ *kept, link ? Unfit::Link : Unfit::NotAFile });
    }
    bool hadLog = kindOf(withSuffix(file, "-wal")) != Kind::Missing;
    bool hadIndex = kindOf(withSuffix(file, "-shm")) != Kind::Missing;
    auto first = attempt(file, schema, busyWaitMilliseconds);
    if (first.fault == store::Fault::Busy) {
        opened.busy = true;
        return opened;
    }
    if (first.fault == store::Fault::Damaged) {
        first.database.reset();
        auto aside = moveAside(file, "damaged", true);
        if (!aside) {
            opened.failure = "it is damaged and cannot be moved aside";
            return opened;
        }
        // The attempt's own log and index, empty of anything the file held, do not stay beside it.
        std::error_code ignored;
        if (!hadLog)
            std::filesystem::remove(withSuffix(*aside, "-wal"), ignored);
        if (!hadIndex)
            std::filesystem::remove(withSuffix(*aside, "-shm"), ignored);
        opened.setAside = aside;
        opened.setAsideReason = Unfit::Damaged;
        first = attempt(file, schema, busyWaitMilliseconds);
        opened.busy = first.fault == store::Fault::Busy;
    }
    opened.database = std::move(first.database);
    opened.hasSchema = first.hasSchema;
    if (!opened.hasSchema && !opened.busy)
        opened.failure = first.failure.empty() ? std::string("the file cannot be opened") : first.failure;
    if (opened.hasSchema)
        opened.identity = identityOf(file);
    return opened;
}

bool stillServes(const std::filesystem::path& file, const FileIdentity& identity)
{
    if (kindOf(file) != Kind::Other || identityOf(file) != identity)
        return false;
    for (auto sidecar : kSidecars) {
        auto kind = kindOf(withSuffix(file, sidecar));
        if (kind == Kind::Link || kind == Kind::NotAFile)
            return false;
    }
    store::Fault fault = store::Fault::None;
    auto reader = store::Database::open(file.string(), store::OpenMode::ReadOnly, 0, fault);
    if (!reader.hasValue())
        return fault != store::Fault::Damaged;
    auto check = reader.value()->scalar("PRAGMA quick_check");
    // Nor may this reader's close fold a damaged log into the file.
    reader.value()->keepLogOnClose();
    if (!check.hasValue())
        return reader.value()->lastFault() != store::Fault::Damaged;
    if (check.value().asText().value_or("") != "ok") {
        base::log("the pages of ", file.string(), " do not check out: ", check.value().asText().value_or(""));
        return false;
    }
    return true;
}

int salvageRows(const std::filesystem::path& setAside, store::Database& into, std::span<const std::string_view> tables)
{
    ScratchCopy scratch;
    auto source = openForSalvage(setAside, scratch);
    if (!source)
        return 0;
    auto transaction = into.beginTransaction();
    if (!transaction.hasValue())
        return 0;
    int copied = 0;
    for (auto table : tables) {
        auto statement = source->prepare("SELECT * FROM " + quotedName(table));
        if (!statement.hasValue())
            continue;
        // As far as the table reads: the rows before a damaged page still count.
        while (true) {
            auto step = statement.value().step();
            if (!step.hasValue() || !step.value())
                break;
            auto row = statement.value().row();
            std::string columns;
            std::string parameters;
            for (std::size_t i = 0; i < row.columnCount(); ++i) {
                columns += (i ? ", " : "") + quotedName(row.columnName(i));
                parameters += (i ? ", ?" : "?") + std::to_string(i + 1);
            }
            auto inserted = into.run(
                "INSERT OR IGNORE INTO " + quotedName(table) + " (" + columns + ") VALUES (" + parameters + ")",
                row.values());
            if (inserted.hasValue())
                copied += inserted.value();
        }
    }
    if (!transaction.value().commit().hasValue())
        return 0;
    return copied;
}

} // namespace store_file
