// Project folders made, copied and removed whole: built aside under a hidden name and renamed in, renamed out of the
// way before they are emptied, and what a process ended midway left of either swept at set-up.

#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Date.h"
#include "platform/base/DispatchQueue.h"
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
    // The link itself is examined, so one whose target is gone still counts. A path that cannot be
    // examined counts as no link.
    std::error_code ignored;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
}

// Recognises the names that copyFileAtomically makes for the listed files, such as
// ".sticker.png.aB3x9Z". "sticker.png" itself does not match, nor does ".notes.txt.aB3x9Z", whose
// middle is not in the list. A file that is to be written this way has to be listed above, or its
// leftovers are neither swept nor kept out of copies.
bool isTemporaryFileName(std::string_view name)
{
    constexpr size_t kRandomLength = 6;
    for (std::string_view file : kAtomicallyWrittenFiles) {
        // The length is compared first: the later tests index into the name and would reach past
        // the end of a short or empty one.
        if (name.size() != file.size() + 2 + kRandomLength || name[0] != '.' || name.substr(1, file.size()) != file
            || name[1 + file.size()] != '.')
            continue;
        std::string_view random = name.substr(name.size() - kRandomLength);
        return std::all_of(
            random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    }
    return false;
}

// Looks only at the folder's own entries, not inside its subfolders. It must not run while one of
// the listed files is being written there, as the temporary file of a running write looks just
// like a stale one. A file that cannot be removed is logged and the others are still tried.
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

// Copies the tree entry by entry and stops at the first error, leaving what was copied so far for
// the caller to discard. Links are copied as links, so nothing outside the source is pulled in.
// Entries that are no link, folder or regular file are passed over.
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
            // A folder that is there already is no error, so the "data" folder made by
            // beginNewProject is simply filled.
            if (std::filesystem::create_directory(to, error); !error)
                copyProjectTree(from, to, error);
        } else if (std::filesystem::is_regular_file(status)) {
            std::filesystem::copy_file(from, to, error);
        }
        if (error)
            return;
    }
}

namespace {

    // Folders deeper than this in a kept copy are no canvas's.
    constexpr int kDeepestFolder = 8;

    // What one copyPlainTree call carries through its recursion: the size limit, the bytes counted
    // beforehand, the bytes copied so far and whom to tell. `copied` points at the caller's
    // function, which must outlive the copy.
    struct PlainCopy {
        uint64_t largestFile;
        uint64_t total { 0 };
        uint64_t done { 0 };
        const std::function<void(double)>* copied { nullptr };
    };

    // The entry as it is, not where a link leads.
    std::optional<struct stat> entryStatus(const std::filesystem::path& path)
    {
        struct stat status { };
        if (::lstat(path.c_str(), &status) != 0)
            return std::nullopt;
        return status;
    }

    // A file of exactly largestFile bytes is still taken. The count, the walk and the opened file
    // are all judged by this one test.
    bool isPlainFile(const struct stat& status, uint64_t largestFile)
    {
        return S_ISREG(status.st_mode) && uint64_t(status.st_size) <= largestFile;
    }

    // The bytes of the files that will be copied.
    uint64_t plainBytes(const std::filesystem::path& folder, uint64_t largestFile, int depth)
    {
        // Serves the progress only, so a folder that cannot be read adds nothing here;
        // copyPlainFolder is what reports it as an error. The source is depth 0 and folders down
        // to depth 8 are counted, the same reach as the copy has.
        uint64_t total = 0;
        auto names = base::listDirectory(folder);
        if (!names.hasValue() || depth > kDeepestFolder)
            return 0;
        for (const auto& name : names.value()) {
            auto status = entryStatus(folder / name);
            if (status && S_ISDIR(status->st_mode))
                total += plainBytes(folder / name, largestFile, depth + 1);
            else if (status && isPlainFile(*status, largestFile))
                total += uint64_t(status->st_size);
        }
        return total;
    }

    // The file opened without following a link or waiting on a pipe, and copied as far as the size it had when it
    // was listed allowed; a file that turned into something else since is left behind.
    std::error_code copyPlainFile(const std::filesystem::path& from, const std::filesystem::path& to, PlainCopy& copy)
    {
        int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        // A file that cannot be opened is left out without failing the copy of the others.
        if (in < 0)
            return {};
        struct stat status { };
        // Judged again on the open descriptor, because the name may have come to stand for
        // something else since it was listed.
        if (::fstat(in, &status) != 0 || !isPlainFile(status, copy.largestFile)) {
            ::close(in);
            return {};
        }
        int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0) {
            // Kept before close, which may set errno anew.
            int error = errno;
            ::close(in);
            return { error, std::generic_category() };
        }
        std::error_code failure;
        std::vector<char> buffer(size_t(1) << 20);
        // Bounds the copy by the size just checked, so a file that grows meanwhile cannot exceed
        // the limit. A file of 2.5 MiB is read in pieces of at most 1 MiB; one that became shorter
        // ends the loop at a read of 0, which is no error.
        uint64_t left = uint64_t(status.st_size);
        while (left > 0) {
            ssize_t count = ::read(in, buffer.data(), size_t(std::min<uint64_t>(left, buffer.size())));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                if (count < 0)
                    failure = { errno, std::generic_category() };
                break;
            }
            // A write may take only part of the buffer, so it goes on from where the last one
            // stopped.
            for (ssize_t written = 0; written < count;) {
                ssize_t step = ::write(out, buffer.data() + written, size_t(count - written));
                if (step < 0 && errno == EINTR)
                    continue;
                if (step < 0) {
                    failure = { errno, std::generic_category() };
                    break;
                }
                written += step;
            }
            if (failure)
                break;
            left -= uint64_t(count);
            copy.done += uint64_t(count);
            // Capped, since files that grew after the count can bring more bytes than the total.
            // With a total of 0 there is nothing to divide by, and copyPlainTree's closing call
            // tells the end.
            if (copy.total > 0)
                (*copy.copied)(std::min(1.0, double(copy.done) / double(copy.total)));
        }
        ::close(in);
        // Some file systems report a failed write only at close. An earlier failure is the one
        // kept.
        if (::close(out) != 0 && !failure)
            failure = { errno, std::generic_category() };
        return failure;
    }

    // Walks one folder level and calls itself for the next. An entry that vanished since the
    // listing is skipped and a folder below depth 8 is not entered, while a folder that cannot be
    // listed or made, or a file that fails midway, ends the whole copy. What was written until
    // then stays for the caller to remove.
    std::error_code copyPlainFolder(
        const std::filesystem::path& source, const std::filesystem::path& destination, PlainCopy& copy, int depth)
    {
        auto names = base::listDirectory(source);
        if (!names.hasValue())
            return std::make_error_code(std::errc::io_error);
        for (const auto& name : names.value()) {
            if (isTemporaryFileName(name))
                continue;
            auto from = source / name, to = destination / name;
            auto status = entryStatus(from);
            if (!status)
                continue;
            std::error_code error;
            if (S_ISDIR(status->st_mode) && depth < kDeepestFolder) {
                // The new project's own folders (its data folder) are there already.
                if (::mkdir(to.c_str(), 0755) != 0 && errno != EEXIST)
                    return { errno, std::generic_category() };
                error = copyPlainFolder(from, to, copy, depth + 1);
            } else if (isPlainFile(*status, copy.largestFile)) {
                error = copyPlainFile(from, to, copy);
            } else if (!S_ISDIR(status->st_mode)) {
                base::log("not taken into the project: ", from.string());
            }
            if (error)
                return error;
        }
        return {};
    }

} // namespace

// Walks the source twice, first to add up the bytes and then to copy them, so that `copied` can be
// told a part of the whole. It is called on the thread that copies, and with 1 at the end only
// when the copy succeeded, even for a source without any bytes.
std::error_code copyPlainTree(const std::filesystem::path& source, const std::filesystem::path& destination,
    uint64_t largestFile, const std::function<void(double)>& copied)
{
    PlainCopy copy { largestFile, plainBytes(source, largestFile, 0), 0, &copied };
    auto error = copyPlainFolder(source, destination, copy, 0);
    if (!error)
        copied(1);
    return error;
}

std::error_code copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& destination)
{
    // The temporary file lies beside its target because rename cannot cross file systems, and its
    // name has the form isTemporaryFileName knows, so that a copy cut off midway is swept later.
    std::string temporary = (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return { errno, std::generic_category() };
    ::fchmod(fd, 0644);
    ::close(fd);
    std::error_code error;
    // mkstemp has already made the file, hence the overwriting. Until the rename below the former
    // destination is untouched, and it stays so when the copy fails.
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

// The six X at the end are the part mkdtemp replaces, in place, so callers hand it a string of
// their own and read the folder's name from it afterwards.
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

// Empty text is refused as well. publishProject relies on this before it reads a name as a number.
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
    // The entry itself is looked at, so even a link that leads nowhere counts as taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ignored)))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Syncing the parent folder makes the rename itself last through a power loss, not only the files
// inside. A failure is not reported, as the project is in place by then.
void flushFolder(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Takes the errno value as an argument, because later calls may change errno before the message is
// built.
base::Error folderError(const std::string& what, const std::filesystem::path& path, int error)
{
    return base::makeError(base::ErrorCode::Io, what + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

// Handles two kinds of entry: hidden folders of saves and removals, which are removed whole, and
// project folders, from which only stale temporary files go. Failures are logged and the sweep
// goes on with the next name.
void LMProjectManager::sweepLeftovers(const std::filesystem::path& root)
{
    auto names = base::listDirectory(root);
    if (!names.hasValue())
        return;
    std::vector<std::filesystem::path> ours;
    {
        // Held only while the paths are copied, so that removing large folders does not block
        // other users of m_aside.
        std::lock_guard lock(m_asideMutex);
        for (const auto& [id, aside] : m_aside)
            ours.push_back(aside.folder);
    }
    for (const std::string& name : names.value()) {
        std::filesystem::path path = root / name;
        std::error_code error;
        if (auto pid = processOfHiddenFolder(name)) {
            // A folder bearing our own process number but absent from m_aside is removed too,
            // since numbers are reused and an earlier process may have left it. If we are process
            // 412, an unknown ".saving-412-aB3x9Z" goes, while one of process 500 stays as long as
            // 500 runs.
            if (std::find(ours.begin(), ours.end(), path) != ours.end()
                || (*pid != ::getpid() && base::process_files::processLives(*pid)))
                continue;
            std::filesystem::remove_all(path, error);
            if (error)
                base::log("cannot remove ", path.string(), ": ", error.message());
            continue;
        }
        // Links are passed over, so that no file is removed from a place outside the root.
        if (name.starts_with('.') || !std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
            continue;
        project_files::removeStaleTemporaryFiles(path);
    }
}

// Makes the hidden folder with its "data" folder first and reserves an id for it last, so a
// failure leaves no entry in m_aside. The id is not part of the hidden folder's name; m_aside
// alone connects the two until publishProject renames the folder.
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
    // Held from the search to the entry, so two threads beginning projects in the same millisecond
    // cannot get the same id.
    std::lock_guard lock(m_asideMutex);
    // Counts up from now past ids reserved in m_aside and names present in the root. If
    // 1700000000000 is reserved and 1700000000001 exists, the answer is 1700000000002. Nothing is
    // made on disk under that name, which is why publishProject may find it taken later.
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

// Tries to rename the hidden folder to its id and moves on to the next millisecond while that name
// is taken, for at most 1000 tries. The entry in m_aside is dropped only after a successful
// rename, so after a failure the id still leads to the hidden folder and deleteProject can remove
// it. Callers must go on with the id answered here.
base::Expected<std::string> LMProjectManager::publishProject(const std::string& projectId)
{
    AsideProject aside;
    {
        std::lock_guard lock(m_asideMutex);
        auto found = m_aside.find(projectId);
        if (found == m_aside.end())
            return projectId;
        // Copied out, so the lock is not held during the file work below.
        aside = found->second;
    }
    std::string name = projectId;
    auto document = base::readJsonFile(aside.folder / kProjectFile);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Another project took the name since: the next millisecond, which the document then names.
        if (name != projectId && document.hasValue() && document.value().is_object()
            && document.value().contains("id")) {
            // Written while the folder is still hidden, so a project never appears under one name
            // with a document that gives another. A document that is missing, unreadable or
            // without an "id" is left as it is.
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
            // Pictures remember the file that holds their bytes by its path, and those paths have
            // just changed.
            movedStoredEncodings(aside.folder, target);
            return name;
        }
        // ENOTEMPTY is what a plain rename says of a folder with something in it. Any other error
        // would come again under the next name, and a name that is not all digits has no next one.
        if ((error != EEXIST && error != ENOTEMPTY) || !allDigits(name))
            return folderError("cannot move the new project in as", target, error);
        // "1700000000000" is followed by "1700000000001".
        std::int64_t next = 0;
        std::from_chars(name.data(), name.data() + name.size(), next);
        name = std::to_string(next + 1);
    }
    return base::makeError(base::ErrorCode::Io, "no free name for the new project in " + aside.root.string());
}

// The source is only read. The copy stays hidden until finishCopyIn has given it a document of its
// own, and a failed copy is removed together with its reserved id.
base::Expected<std::string> LMProjectManager::copyInAside(const std::filesystem::path& source)
{
    ASSIGN_OR_RETURN(std::string projectId, beginNewProject());
    std::error_code error;
    project_files::copyProjectTree(source, *projectFolder(projectId), error);
    if (error) {
        deleteProject(projectId);
        return base::makeError(base::ErrorCode::Io, "cannot copy " + source.string() + ": " + error.message());
    }
    return finishCopyIn(projectId, source);
}

// The common end of duplicateProject and adoptProjectFolder, for a project whose files are already
// copied in aside. The document must be rewritten before publishing, or the copy would appear
// under its source's id. The answer may differ from projectId when that name was taken meanwhile,
// and every failure removes the copy.
base::Expected<std::string> LMProjectManager::finishCopyIn(
    const std::string& projectId, const std::filesystem::path& source)
{
    auto discard = [&](base::Error error) -> base::Error {
        deleteProject(projectId);
        return error;
    };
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

// Changes nothing in the source but its stale temporary files, which are removed first. The reason
// for a failure goes to the log, as the caller only gets an empty answer.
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

void LMProjectManager::adoptProjectFolder(const std::filesystem::path& folder, std::function<void(double)> progress,
    std::function<void(base::Expected<std::string>)> completion)
{
    auto& main = base::DispatchQueue::main();
    // Early failures take this way too, so the completion does not run before adoptProjectFolder
    // has returned.
    auto answer = [&main, completion](base::Expected<std::string> adopted) {
        main.async([completion, adopted = std::move(adopted)] { completion(adopted); });
    };
    // Tested before a project is begun, so there is nothing to undo. Links deeper in the folder
    // are left behind by the copy itself.
    if (isLink(folder) || isLink(folder / kProjectFile))
        return answer(base::makeError(base::ErrorCode::InvalidArgument, folder.string() + " is a link"));
    auto begun = beginNewProject();
    if (!begun.hasValue())
        return answer(begun.error());
    std::string projectId = begun.value();
    // Looked up here, so the background work needs only paths and does not call into the store.
    auto target = *projectFolder(projectId);
    // The copy may be large: it is made off the main thread, where only the files are touched; the store takes the
    // project in on the main thread again.
    base::DispatchQueue::global().async([this, &main, folder, target, projectId, progress, completion] {
        // The last percent told; -1 lets 0 percent through as well.
        auto told = std::make_shared<std::atomic<int>>(-1);
        auto error
            = project_files::copyPlainTree(folder, target, kKeptFileByteLimit, [&main, progress, told](double done) {
                  // Whole percents only, so a large copy does not flood the main queue.
                  int percent = int(done * 100);
                  // With 0.421 followed by 0.428 both are 42 percent, and only the first is sent
                  // on.
                  if (told->exchange(percent) != percent)
                      main.async([progress, done] { progress(done); });
              });
        main.async([this, folder, projectId, completion, error] {
            if (error) {
                deleteProject(projectId);
                completion(
                    base::makeError(base::ErrorCode::Io, "cannot copy " + folder.string() + ": " + error.message()));
                return;
            }
            completion(finishCopyIn(projectId, folder));
        });
    });
}

// A project in place is renamed to a hidden name and then emptied; one still aside is hidden
// already and is emptied where it is. An absent id or one that projectFolder refuses gives false,
// while a folder that is not there counts as removed.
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
        // Forgotten even when the removal failed: sweepLeftovers spares the folders listed in
        // m_aside and can take what is left only once the entry is gone.
        m_aside.erase(*projectId);
        return !error;
    }
    if (!std::filesystem::exists(std::filesystem::symlink_status(*folder, error)))
        return true;
    // Out of the way first, so that a removal cut off midway leaves no half project under its name.
    std::string removing = (folder->parent_path() / hiddenFolderPattern(kRemovingPrefix)).string();
    // Makes an empty folder with a free name, and rename may put a folder in the place of an empty
    // one.
    bool made = ::mkdtemp(removing.data()) != nullptr;
    if (made && ::rename(folder->c_str(), removing.c_str()) == 0) {
        std::filesystem::remove_all(removing, error);
        if (error)
            base::log("cannot empty the removed project ", removing, ": ", error.message());
        // True even when emptying failed, as the project's own name is free. The rest lies under
        // the removing prefix, where a later sweep finds it.
        return true;
    }
    if (made)
        ::rmdir(removing.c_str());
    // When the folder could not be moved out of the way it is emptied in place, and here the
    // result does depend on the removal.
    std::filesystem::remove_all(*folder, error);
    return !error;
}
