/*
 * Builds an output file under a temporary name and gives it its final name only once it is
 * finished. The path check runs before any work so that a bad destination fails early. The
 * temporary name lies in the destination's own folder because a rename cannot cross file systems.
 * The final move tests for an existing file again, since one may have appeared while the output
 * was being written.
 */
#include "platform/av/detail/FileCommit.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>

namespace av::detail {

base::Expected<void> checkNewOutputPath(const std::filesystem::path& finalPath)
{
    std::error_code error;
    if (finalPath.empty() || finalPath.filename().empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "no output file name");
    // This overload returns false on a failed lookup instead of throwing.
    if (std::filesystem::exists(finalPath, error))
        return base::makeError(base::ErrorCode::Io, "a file is already at " + finalPath.string());
    // A bare "movie.mp4" has an empty parent, which is not a directory to the file system, so it
    // is looked up as ".".
    std::filesystem::path folder = finalPath.parent_path().empty() ? "." : finalPath.parent_path();
    if (!std::filesystem::is_directory(folder, error))
        return base::makeError(base::ErrorCode::NotFound, "no folder for " + finalPath.string());
    return {};
}

std::filesystem::path temporaryPathBeside(const std::filesystem::path& finalPath)
{
    // The seed separates processes and the counter separates calls within one; with seed 0x1a2b,
    // the first name for out/movie.mp4 is out/.movie.mp4.00001a2b0000.part.
    static std::atomic<uint64_t> counter { 0 };
    static const uint64_t seed = std::random_device {}();
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "%08llx%04llx", static_cast<unsigned long long>(seed & 0xffffffff),
        static_cast<unsigned long long>(counter.fetch_add(1) & 0xffff));
    return finalPath.parent_path() / ("." + finalPath.filename().string() + "." + suffix + ".part");
}

base::Expected<void> moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // The kernel tests and renames in one step, so no other process can slip a file in between.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno == EEXIST)
        return base::makeError(base::ErrorCode::Io, "a file is already at " + to.string());
    // EINVAL means the file system rejects the flag and ENOSYS that the kernel lacks the call;
    // other errors are final.
    if (errno != EINVAL && errno != ENOSYS)
        return base::makeError(base::ErrorCode::Io, "cannot move the finished file to " + to.string());
    // File systems without no-replace renames: check, then rename.
    std::error_code error;
    if (std::filesystem::exists(to, error))
        return base::makeError(base::ErrorCode::Io, "a file is already at " + to.string());
    std::filesystem::rename(from, to, error);
    if (error)
        return base::makeError(base::ErrorCode::Io, "cannot move the finished file to " + to.string());
    return {};
}

} // namespace av::detail
