#pragma once

// Opening one of the stores' databases in the documents folder so that a file which cannot serve never keeps a
// store closed for good. For the stores' own source files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Forward.h"

namespace store_file {

// How long a store waits for a file another process holds, at its open and at each statement: an instance that
// is ending, or a writer, holds it for milliseconds; past this the store goes on without it and tries again.
inline constexpr int kBusyWaitMilliseconds = 1000;
// How often a store that could not have its file tries again.
inline constexpr double kRetrySeconds = 5;

// Which file a path named when it was opened, to tell a file put in its place later.
struct FileIdentity {
    std::uint64_t device { 0 };
    std::uint64_t inode { 0 };
    bool operator==(const FileIdentity&) const = default;
};

// Why a file, or something under one of its sidecars' names, could not serve and was moved aside.
enum class Unfit {
    // Not a database, or its pages do not check out.
    Damaged,
    // A link to another place.
    Link,
    // Something that is no file (a folder, a pipe).
    NotAFile,
};

// Something under one of the file's "-wal", "-shm" or "-journal" names that was moved aside.
struct SidecarSetAside {
    std::filesystem::path keptAs;
    // A link or not a file.
    Unfit reason { Unfit::Link };
};

struct Opened {
    // Null when the file is held by another process (busy) or could not be opened at all.
    std::unique_ptr<store::Database> database;
    bool busy { false };
    // Where a file that could not serve was moved, whole, before a new one was made.
    std::optional<std::filesystem::path> setAside;
    // Why it was, when it was.
    Unfit setAsideReason { Unfit::Damaged };
    std::vector<SidecarSetAside> sidecarsSetAside;
    // Whether every schema statement ran.
    bool hasSchema { false };
    // Why the file could not serve, when it is not busy and has no schema (a full disk: "disk I/O error").
    std::string failure;
    // The file opened, once it has its schema.
    std::optional<FileIdentity> identity;
};

// Opens `file` read-write, creating it, and runs `schema` (CREATE ... IF NOT EXISTS). The file must be a file of
// the folder: a link under its name, or under its "-wal", "-shm" or "-journal" name, is renamed aside (as a link)
// rather than followed, as is anything else there that is no file (a folder, a pipe). A file that is not a database or
// whose pages do not check out is renamed aside, with its "-wal" and "-shm", as "<name>.damaged-<time>" (never
// overwriting, never removed), and a new one is made. A file another process holds past `busyWaitMilliseconds` answers
// busy; an open connection waits kBusyWaitMilliseconds at each statement (a store stops waiting once a statement found
// the file held, until its retry finds it free).
Opened open(const std::filesystem::path& file, std::span<const std::string_view> schema,
    int busyWaitMilliseconds = kBusyWaitMilliseconds);

// Copies into `into` every row of the given tables that still reads in the set-aside file (with the commits still in
// its log), each table as far as it reads, the values as they were (ids too); rows that would clash with one there
// are left out. Reads the file without writing to it or beside it. Answers the rows copied.
int salvageRows(const std::filesystem::path& setAside, store::Database& into, std::span<const std::string_view> tables);

// Whether the file opened as `identity` still serves as it did: the same file under its name, nothing that is no
// file under its sidecars' names, and pages that check out as read by a connection of their own (the open one
// may answer from its cache). A file another process holds counts as serving: it is looked at again later.
bool stillServes(const std::filesystem::path& file, const FileIdentity& identity);

} // namespace store_file
