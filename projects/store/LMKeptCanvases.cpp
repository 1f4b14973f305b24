/*
 * Finds, makes, lists and empties the folders where unsaved canvases wait for the next start. Each
 * call works out the candidate places afresh from the home, the environment and the user id, so
 * nothing is remembered between calls. A place is used only after it proves to be a private folder
 * of this user.
 */
#include "projects/store/LMKeptCanvases.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "projects/store/LMProjectManager.h"

namespace {

// The home's path as a short name, so that places shared by every home keep each home's canvases apart.
std::string homeKey()
{
    // This is 64-bit FNV-1a, which gives a home the same key at every start, as finding its
    // canvases again requires.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : base::Paths::home().string()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The folder, made private, when it is this user's own private folder (a shared temp folder may hold one that
// another user planted).
bool isPrivateFolder(const std::filesystem::path& folder, bool make)
{
    // A folder that exists already goes on to the checks below, while a missing parent makes this
    // fail.
    if (make && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status { };
    // Because lstat does not follow links, a link to a folder is refused. Mode 0700 passes, but
    // 0750 leaves 050 under the mask and is refused.
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & 077) == 0;
}

std::vector<std::filesystem::path> placesToTry()
{
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    auto tmp = base::Paths::tmp();
    if (std::filesystem::is_directory(tmp, error))
        folders.push_back(tmp / LMKeptCanvases::kFolderName);
    std::string name = "vantor-" + std::to_string(::geteuid()) + "-" + LMKeptCanvases::kFolderName + "-" + homeKey();
    // A relative path is ignored, since it would depend on the working directory.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        folders.push_back(std::filesystem::path(runtime) / name);
    auto temp = std::filesystem::temp_directory_path(error);
    folders.push_back((error ? std::filesystem::path("/tmp") : temp) / name);
    return folders;
}

bool isProjectName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<std::filesystem::path> LMKeptCanvases::places()
{
    return placesToTry();
}

bool LMKeptCanvases::prepare(const std::filesystem::path& place)
{
    return isPrivateFolder(place, true);
}

std::vector<std::filesystem::path> LMKeptCanvases::list()
{
    std::vector<std::filesystem::path> kept;
    for (const auto& place : placesToTry()) {
        if (!isPrivateFolder(place, false))
            continue;
        // Sweeping comes before listing, so that leftovers are not offered as canvases.
        LMProjectManager::shared().sweepLeftovers(place);
        auto names = base::listDirectory(place);
        if (!names.hasValue())
            continue;
        for (const auto& name : names.value()) {
            std::error_code error;
            auto folder = place / name;
            // Links are not followed here either, so a linked folder or a linked project file is
            // passed over.
            if (isProjectName(name) && std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))
                && std::filesystem::is_regular_file(
                    std::filesystem::symlink_status(folder / LMProjectManager::kProjectFile, error)))
                kept.push_back(folder);
        }
    }
    // Names compare as text, so newest first holds for numbers of equal length: "1700000002" comes
    // before "1700000001".
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.filename() > b.filename(); });
    return kept;
}

base::Expected<void> LMKeptCanvases::discard(const std::filesystem::path& folder)
{
    std::error_code error;
    // A folder that is already gone counts as removed.
    std::filesystem::remove_all(folder, error);
    if (error)
        return base::makeError(base::ErrorCode::Io, "cannot remove " + folder.string() + ": " + error.message());
    // A place in a shared folder is not left behind empty.
    ::rmdir(folder.parent_path().c_str());
    return {};
}
