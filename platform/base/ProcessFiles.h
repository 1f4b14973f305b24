#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace base {

// Files and folders that belong to the process that made them while it runs: their names are a prefix, the
// process id, a "-" and the rest, so that a later start can tell what a process that ended midway left.
namespace process_files {

    // prefix + this process's id + "-" + rest.
    std::string name(std::string_view prefix, std::string_view rest);
    // The process a name made by name() with that prefix belongs to; none for any other name.
    std::optional<pid_t> processOf(std::string_view name, std::string_view prefix);
    // Whether the process still runs (as another user's, too).
    bool processLives(pid_t);
    // Removes the files in the folder named with that prefix whose process has ended. Links are removed, never
    // followed; folders are left alone.
    void removeLeftovers(const std::filesystem::path& folder, std::string_view prefix);

} // namespace process_files

} // namespace base
