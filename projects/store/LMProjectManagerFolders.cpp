// Project folders made, copied and removed whole: built aside under a hidden name and renamed in, renamed out of the
// way before they are emptied, and what a process ended midway left of either swept at set-up.

#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Date.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessFiles.h"
#include "platform/gfx/StickerCellCopy.h"
#include "projects/store/ProjectFolderFiles.h"

namespace project_files {

namespace {

    // The files the store replaces whole (and did: the former cell copy); each write goes through
    // ".<name>.XXXXXX" beside its target.
    constexpr std::string_view kAtomicallyWrittenFiles[] = { LMProjectManager::kProjectFile,
        LMProjectManager::kWebProjectFile, LMProjectManager::kThumbnailFile, LMProjectManager::kStickerFile,
        gfx::kStickerCellFile, kFormerStickerCellFile, LMProjectManager::kBaseVideoFile };

} // namespace

bool isLink(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
}

bool isTemporaryFileName(std::string_view name)
{
    constexpr size_t kRandomLength = 6;
    for (std::string_view file : kAtomicallyWrittenFiles) {
        if (name.size() != file.size() + 2 + kRandomLength || name[0] != '.' || name.substr(1, file.size()) != file
            || name[1 + file.size()] != '.')
            continue;
        std::string_view random = name.substr(name.size() - kRandomLength);
        return std::all_of(
            random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    }
    return false;
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder)
{
    auto names = base::listDirectory(folder);
    if (!names.hasValue())
        return;
    for (const std::string& name : names.value()) {
        if (!isTemporaryFileName(name))
            continue;
        std::error_code error;
        std::filesystem::remove(folder / name, error);
        if (error)
            base::log("cannot remove ", (folder / name).string(), ": ", error.message());
    }
}

void copyProjectTree(
    const std::filesystem::path& source, const std::filesystem::path& destination, std::error_code& error)
{
    std::filesystem::directory_iterator entries(source, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& from = entries->path();
        std::filesystem::path to = destination / from.filename();
        if (isTemporaryFileName(from.filename().string()))
            continue;
        std::filesystem::file_status status = entries->symlink_status(error);
        if (error)
            return;
        if (std::filesystem::is_symlink(status)) {
            std::filesystem::copy_symlink(from, to, error);
        } else if (std::filesystem::is_directory(status)) {
            if (std::filesystem::create_directory(to, error); !error)
                copyProjectTree(from, to, error);
        } else if (std::filesystem::is_regular_file(status)) {
            std::filesystem::copy_file(from, to, error);
        }
        if (error)
            return;
    }
}

std::error_code copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& destination)
{
    std::string temporary = (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return { errno, std::generic_category() };
    ::fchmod(fd, 0644);
    ::close(fd);
    std::error_code error;
    std::filesystem::copy_file(source, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (!error && ::rename(temporary.c_str(), destination.c_str()) != 0)
        error = { errno, std::generic_category() };
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return error;
}

} // namespace project_files

namespace {

using project_files::isLink;

// A project being built aside and one being removed are hidden folders named by their process, which the sweep
// leaves alone while that process lives.
constexpr std::string_view kSavingPrefix = ".saving-";
constexpr std::string_view kRemovingPrefix = ".removing-";

std::string hiddenFolderPattern(std::string_view prefix)
{
    return base::process_files::name(prefix, "XXXXXX");
}

// The hidden folder's process: nothing when the name is not one of ours.
std::optional<pid_t> processOfHiddenFolder(std::string_view name)
{
    for (std::string_view prefix : { kSavingPrefix, kRemovingPrefix }) {
        if (name.starts_with(prefix))
            return base::process_files::processOf(name, prefix);
    }
    return std::nullopt;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The rename of a folder into its root, which must not take the place of anything already there.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a folder renamed onto an empty one would take its place.
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ignored)))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void flushFolder(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

base::Error folderError(const std::string& what, const std::filesystem::path& path, int error)
{
    return base::makeError(base::ErrorCode::Io, what + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

void LMProjectManager::sweepLeftovers(const std::filesystem::path& root)
{
    auto names = base::listDirectory(root);
    if (!names.hasValue())
        return;
    std::vector<std::filesystem::path> ours;
    {
        std::lock_guard lock(m_asideMutex);
        for (const auto& [id, aside] : m_aside)
            ours.push_back(aside.folder);
    }
    for (const std::string& name : names.value()) {
        std::filesystem::path path = root / name;
        std::error_code error;
        if (auto pid = processOfHiddenFolder(name)) {
            if (std::find(ours.begin(), ours.end(), path) != ours.end()
                || (*pid != ::getpid() && base::process_files::processLives(*pid)))
                continue;
            std::filesystem::remove_all(path, error);
            if (error)
                base::log("cannot remove ", path.string(), ": ", error.message());
            continue;
        }
        if (name.starts_with('.') || !std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
            continue;
        project_files::removeStaleTemporaryFiles(path);
    }
}

base::Expected<std::string> LMProjectManager::beginNewProject(const std::optional<std::filesystem::path>& root)
{
    if (!root && !m_baseURL)
        return base::makeError(base::ErrorCode::NotFound, "there is no projects folder");
    std::filesystem::path into = root ? *root : *m_baseURL;
    std::string pattern = (into / hiddenFolderPattern(kSavingPrefix)).string();
    if (!::mkdtemp(pattern.data()))
        return folderError("cannot make a project folder in", into, errno);
    std::filesystem::path folder = pattern;
    // mkdtemp's folder is private; a project folder is not.
    ::chmod(folder.c_str(), 0755);
    if (::mkdir((folder / kDataFolder).c_str(), 0755) != 0) {
        int error = errno;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return folderError("cannot make", folder / kDataFolder, error);
    }
    std::lock_guard lock(m_asideMutex);
    for (std::int64_t milliseconds = base::Date::now().millisecondsSince1970();; ++milliseconds) {
        std::string projectId = std::to_string(milliseconds);
        std::error_code ignored;
        if (m_aside.contains(projectId)
            || std::filesystem::exists(std::filesystem::symlink_status(into / projectId, ignored)))
            continue;
        m_aside.emplace(projectId, AsideProject { folder, into });
        return projectId;
    }
}

bool LMProjectManager::isBuiltAside(const std::string& projectId) const
{
    std::lock_guard lock(m_asideMutex);
    return m_aside.contains(projectId);
}

base::Expected<std::string> LMProjectManager::publishProject(const std::string& projectId)
{
    AsideProject aside;
    {
        std::lock_guard lock(m_asideMutex);
        auto found = m_aside.find(projectId);
        if (found == m_aside.end())
            return projectId;
        aside = found->second;
    }
    std::string name = projectId;
    auto document = base::readJsonFile(aside.folder / kProjectFile);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Another project took the name since: the next millisecond, which the document then names.
        if (name != projectId && document.hasValue() && document.value().is_object()
            && document.value().contains("id")) {
            document.value()["id"] = name;
            if (auto written = base::writeJsonFileAtomically(aside.folder / kProjectFile, document.value());
                !written.hasValue())
                return written.error();
        }
        std::filesystem::path target = aside.root / name;
        int error = renameWithoutReplacing(aside.folder, target);
        if (error == 0) {
            flushFolder(aside.root);
            {
                std::lock_guard lock(m_asideMutex);
                m_aside.erase(projectId);
            }
            movedStoredEncodings(aside.folder, target);
            return name;
        }
        if ((error != EEXIST && error != ENOTEMPTY) || !allDigits(name))
            return folderError("cannot move the new project in as", target, error);
        std::int64_t next = 0;
        std::from_chars(name.data(), name.data() + name.size(), next);
        name = std::to_string(next + 1);
    }
    return base::makeError(base::ErrorCode::Io, "no free name for the new project in " + aside.root.string());
}

base::Expected<std::string> LMProjectManager::copyInAside(const std::filesystem::path& source)
{
    ASSIGN_OR_RETURN(std::string projectId, beginNewProject());
    auto discard = [&](base::Error error) -> base::Error {
        deleteProject(projectId);
        return error;
    };
    std::error_code error;
    project_files::copyProjectTree(source, *projectFolder(projectId), error);
    if (error)
        return discard(base::makeError(base::ErrorCode::Io, "cannot copy " + source.string() + ": " + error.message()));
    auto document = loadJSON(projectId, kProjectFile);
    if (!document)
        return discard(
            base::makeError(base::ErrorCode::Parse, "the document of " + source.string() + " cannot be read"));
    (*document)["created"] = base::Date::now().millisecondsSince1970();
    (*document)["id"] = projectId;
    if (!writeJSON(projectId, *document))
        return discard(base::makeError(base::ErrorCode::Io, "the copy's document cannot be written"));
    auto published = publishProject(projectId);
    if (!published.hasValue())
        return discard(published.error());
    return published;
}

std::optional<std::string> LMProjectManager::duplicateProject(const std::string& projectId)
{
    auto source = projectFolder(projectId);
    if (!source)
        return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_directory(*source, error))
        return std::nullopt;
    project_files::removeStaleTemporaryFiles(*source);
    auto copy = copyInAside(*source);
    if (!copy.hasValue()) {
        base::log("cannot duplicate project ", projectId, ": ", copy.error().toString());
        return std::nullopt;
    }
    return copy.value();
}

base::Expected<std::string> LMProjectManager::adoptProjectFolder(const std::filesystem::path& folder)
{
    if (isLink(folder) || isLink(folder / kProjectFile))
        return base::makeError(base::ErrorCode::InvalidArgument, folder.string() + " is a link");
    return copyInAside(folder);
}

bool LMProjectManager::deleteProject(const std::optional<std::string>& projectId)
{
    if (!projectId)
        return false;
    auto folder = projectFolder(*projectId);
    if (!folder)
        return false;
    std::error_code error;
    if (isBuiltAside(*projectId)) {
        std::filesystem::remove_all(*folder, error);
        std::lock_guard lock(m_asideMutex);
        m_aside.erase(*projectId);
        return !error;
    }
    if (!std::filesystem::exists(std::filesystem::symlink_status(*folder, error)))
        return true;
    // Out of the way first, so that a removal cut off midway leaves no half project under its name.
    std::string removing = (folder->parent_path() / hiddenFolderPattern(kRemovingPrefix)).string();
    bool made = ::mkdtemp(removing.data()) != nullptr;
    if (made && ::rename(folder->c_str(), removing.c_str()) == 0) {
        std::filesystem::remove_all(removing, error);
        if (error)
            base::log("cannot empty the removed project ", removing, ": ", error.message());
        return true;
    }
    if (made)
        ::rmdir(removing.c_str());
    std::filesystem::remove_all(*folder, error);
    return !error;
}
