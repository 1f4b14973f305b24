#pragma once

// Opening one of the stores' databases in the documents folder so that a file which cannot serve never keeps a
// store closed for good. For the stores' own source files.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/store/Forward.h"

namespace store_file {

// How long a store waits for a file another process holds, at its open and at each statement: an instance that
// is ending, or a writer, holds it for milliseconds; past this the store goes on without it and tries again.
inline constexpr int kBusyWaitMilliseconds = 1000;
// How often a store that could not have its file tries again.
inline constexpr double kRetrySeconds = 5;

struct Opened {
    // Null when the file is held by another process (busy) or could not be opened at all.
    std::unique_ptr<store::Database> database;
    bool busy { false };
    // Where a file that could not serve was moved, whole, before a new one was made.
    std::optional<std::filesystem::path> setAside;
    // Why it was: "damaged", "a link" or "not a file".
    std::string setAsideReason;
    // Whether every schema statement ran.
    bool hasSchema { false };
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

// Runs `retry` on the main queue kRetrySeconds from now: once however often it is asked before then (`scheduled`
// says whether it is due, and belongs to the store that `lifetime` stands for), and not at all once that store is
// gone.
void scheduleRetry(bool& scheduled, std::weak_ptr<int> lifetime, std::function<void()> retry);

} // namespace store_file
