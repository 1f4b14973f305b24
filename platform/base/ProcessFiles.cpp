/*
 * Builds and reads file names that carry a process id, and uses them to clear out what ended
 * processes left. removeLeftovers takes the id from each name with processOf and deletes the entry
 * only if processLives finds no such process.
 */
#include "platform/base/ProcessFiles.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <unistd.h>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"

namespace base::process_files {

std::string name(std::string_view prefix, std::string_view rest)
{
    return std::string(prefix) + std::to_string(::getpid()) + "-" + std::string(rest);
}

std::optional<pid_t> processOf(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // The digits must be followed by "-"; the end of the text is tested before *end is read.
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-')
        return std::nullopt;
    return pid;
}

bool processLives(pid_t pid)
{
    // Signal 0 only tests for the process, and EPERM means it exists under another user. Ids of 0
    // or less would address process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

void removeLeftovers(const std::filesystem::path& folder, std::string_view prefix)
{
    auto names = listDirectory(folder);
    if (!names.hasValue())
        return;
    for (const std::string& entry : names.value()) {
        auto pid = processOf(entry, prefix);
        if (!pid || *pid == ::getpid() || processLives(*pid))
            continue;
        std::filesystem::path path = folder / entry;
        std::error_code error;
        // symlink_status looks at the link itself, so a link to a folder is removed like a file.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
            continue;
        std::filesystem::remove(path, error);
        if (error)
            log("cannot remove ", path.string(), ": ", error.message());
    }
}

} // namespace base::process_files
