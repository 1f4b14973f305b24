#include "editor/LMFolderCopy.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/window/Application.h"

namespace {

// Names tried when the copy's own name is taken, before the copy gives up.
constexpr int kMostNamesTried = 1000;

std::error_code lastError()
{
    return { errno, std::generic_category() };
}

// Closes the descriptor when it goes.
class OpenFile {
public:
    explicit OpenFile(int fd)
        : m_fd(fd)
    {
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // False when the close reports an error: written bytes may be lost.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

struct Entry {
    std::filesystem::path relative;
    bool isFolder { false };
    std::uint64_t bytes { 0 };
};

// The folders and regular files under `source`, each folder before what it holds. Links are left out, never
// followed, and so is anything else that is no plain file (a pipe would hold the copy up).
std::error_code listTree(const std::filesystem::path& source, std::vector<Entry>& entries)
{
    std::error_code error;
    auto status = std::filesystem::symlink_status(source, error);
    if (error)
        return error;
    if (!std::filesystem::is_directory(status))
        return std::make_error_code(std::errc::not_a_directory);
    std::filesystem::recursive_directory_iterator it(source, error), end;
    for (; !error && it != end; it.increment(error)) {
        auto entryStatus = it->symlink_status(error);
        if (error)
            return error;
        auto relative = it->path().lexically_relative(source);
        if (std::filesystem::is_directory(entryStatus)) {
            entries.push_back({ relative, true, 0 });
        } else if (std::filesystem::is_regular_file(entryStatus)) {
            auto bytes = it->file_size(error);
            if (error)
                return error;
            entries.push_back({ relative, false, bytes });
        } else {
            base::log("LMFolderCopy: not copied (no plain file): ", it->path().string());
        }
    }
    return error;
}

// The folder inside the target folder (open as `folder`) the copy is made in, made only for it: a name nobody else
// uses.
std::error_code makePartialFolder(int folder, const std::string& name, std::string& partial)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    for (int attempt = 0; attempt < kMostNamesTried; ++attempt) {
        partial = "." + name + LMFolderCopy::kPartialInfix;
        for (int i = 0; i < 6; ++i)
            partial += kLetters[pick(random)];
        // Readable as the folders the person makes.
        if (::mkdirat(folder, partial.c_str(), 0755) == 0)
            return {};
        if (errno != EEXIST)
            break;
    }
    auto error = lastError();
    partial.clear();
    return error;
}

// Removes the tree `name` in the folder open as `folder`, never following a link, whatever became of the folder's
// own name meanwhile.
void removeTreeAt(int folder, const std::string& name)
{
    int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* listing = ::fdopendir(fd)) {
            std::vector<std::string> names;
            while (auto* entry = ::readdir(listing)) {
                std::string_view entryName(entry->d_name);
                if (entryName != "." && entryName != "..")
                    names.emplace_back(entryName);
            }
            for (const auto& child : names) {
                if (::unlinkat(::dirfd(listing), child.c_str(), 0) != 0 && (errno == EISDIR || errno == EPERM))
                    removeTreeAt(::dirfd(listing), child);
            }
            ::closedir(listing);
        } else {
            ::close(fd);
        }
    }
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        base::log("LMFolderCopy: cannot remove ", name, ": ", lastError().message());
}

// Renames the whole copy into place under its name, or the first of "name (2)", "name (3)", ... that is free.
std::error_code renameIntoPlace(int folder, const std::string& partial, const std::string& name, std::string& into)
{
    for (int n = 1; n <= kMostNamesTried; ++n) {
        into = n == 1 ? name : name + " (" + std::to_string(n) + ")";
        if (::renameat2(folder, partial.c_str(), folder, into.c_str(), RENAME_NOREPLACE) == 0)
            return {};
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return lastError();
        // A file system without the flag: a folder renamed onto an empty one would take its place.
        struct stat status { };
        if (::fstatat(folder, into.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            continue;
        if (::renameat(folder, partial.c_str(), folder, into.c_str()) == 0)
            return {};
        return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

// Where the folder open as `folder` is now (it may have been renamed since it was chosen), else `chosen`.
std::filesystem::path whereNow(int folder, const std::filesystem::path& chosen)
{
    std::error_code error;
    auto now = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    return error || !now.is_absolute() ? chosen : now;
}

// The copies started and not yet told their end. Main thread.
std::vector<std::weak_ptr<LMFolderCopy>>& running()
{
    static std::vector<std::weak_ptr<LMFolderCopy>> copies;
    return copies;
}

} // namespace

LMFolderCopy::LMFolderCopy(
    std::filesystem::path source, std::filesystem::path folder, std::string name, std::unique_ptr<Observer> observer)
    : m_source(std::move(source))
    , m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_observer(std::move(observer))
{
}

base::Installed<LMFolderCopy::PieceWritten, std::mutex>& LMFolderCopy::pieceWrittenHook()
{
    static base::Installed<PieceWritten, std::mutex> hook;
    return hook;
}

Ref<LMFolderCopy> LMFolderCopy::start(
    std::filesystem::path source, std::filesystem::path folder, std::string name, std::unique_ptr<Observer> observer)
{
    auto copy = base::makeRef<LMFolderCopy>(std::move(source), std::move(folder), std::move(name), std::move(observer));
    // The app's end stops every copy, which then removes what it wrote: a copy of a gigabyte would outlast the
    // time the end waits for work, and the process going would leave the partial copy in the person's folder.
    static auto ending = base::NotificationCenter::defaultCenter().addObserver(
        ui::Application::kWillTerminateNotification, [](const base::Notification&) { cancelAll(); });
    (void)ending;
    std::erase_if(running(), [](const auto& weak) { return weak.expired(); });
    running().push_back(copy);
    base::DispatchQueue::global().async([copy] {
        auto copied = copy->run();
        base::DispatchQueue::main().async([copy, copied = std::move(copied)] {
            std::erase_if(running(), [&](const auto& weak) { return weak.expired() || weak.lock() == copy; });
            // Told once; what the observer holds (the caller's progress display) goes with it.
            if (auto observer = std::move(copy->m_observer))
                observer->folderCopyDidFinish(copied);
        });
    });
    return copy;
}

void LMFolderCopy::cancelAll()
{
    for (const auto& weak : running()) {
        if (auto copy = weak.lock())
            copy->cancel();
    }
}

void LMFolderCopy::tellProgress(std::uint64_t copied, std::uint64_t total)
{
    double done = total == 0 ? 1.0 : double(copied) / double(total);
    // Whole percents only, so a large copy does not flood the main queue.
    int percent = int(done * 100);
    if (m_toldPercent.exchange(percent) == percent)
        return;
    base::DispatchQueue::main().async([self = shared_from_this(), done] {
        if (self->m_observer)
            self->m_observer->folderCopyDidProgress(done);
    });
}

base::Expected<std::filesystem::path> LMFolderCopy::run()
{
    auto failed = [](std::error_code error) {
        return base::makeError(
            error == std::errc::operation_canceled ? base::ErrorCode::Cancelled : base::ErrorCode::Io, error.message());
    };
    std::vector<Entry> entries;
    if (auto error = listTree(m_source, entries))
        return failed(error);
    std::uint64_t total = 0;
    for (const auto& entry : entries)
        total += entry.bytes;

    auto pieceWritten = pieceWrittenHook().value();
    // Everything in the target folder is done through the folder as it was opened: renamed or remounted while the
    // copy runs, the copy still lands in it, or is removed from it.
    OpenFile folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return failed(lastError());
    std::string partial;
    if (auto error = makePartialFolder(folder.get(), m_name, partial))
        return failed(error);
    OpenFile partialFolder(::openat(folder.get(), partial.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Only where the kernel cannot copy between the two files.
    std::vector<char> buffer;
    std::uint64_t copied = 0;
    auto copyFile = [&](const Entry& entry) -> std::error_code {
        // Not blocking: a pipe put in the file's place meanwhile is refused below rather than waited on.
        OpenFile in(::open((m_source / entry.relative).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!in.isOpen())
            return lastError();
        struct stat status { };
        if (::fstat(in.get(), &status) != 0)
            return lastError();
        if (!S_ISREG(status.st_mode))
            return std::make_error_code(std::errc::invalid_argument);
        OpenFile out(::openat(
            partialFolder.get(), entry.relative.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!out.isOpen())
            return lastError();
        // The kernel copies without the bytes passing through here, where the file systems allow it.
        bool inKernel = true;
        for (;;) {
            if (m_cancelled)
                return std::make_error_code(std::errc::operation_canceled);
            ssize_t count = -1;
            if (inKernel) {
                count = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, kPieceBytes, 0);
                if (count < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                    inKernel = false;
                    buffer.resize(kPieceBytes);
                    continue;
                }
            } else {
                count = ::read(in.get(), buffer.data(), buffer.size());
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return lastError();
            if (count == 0)
                break;
            if (!inKernel && !base::writeAll(out.get(), std::string_view(buffer.data(), std::size_t(count))))
                return lastError();
            copied += std::uint64_t(count);
            tellProgress(copied, total);
            if (pieceWritten)
                pieceWritten(copied);
        }
        return out.close() ? std::error_code() : lastError();
    };
    std::error_code error = partialFolder.isOpen() ? std::error_code() : lastError();
    tellProgress(0, total);
    for (const auto& entry : entries) {
        if (error)
            break;
        if (m_cancelled) {
            error = std::make_error_code(std::errc::operation_canceled);
            break;
        }
        if (entry.isFolder)
            error = ::mkdirat(partialFolder.get(), entry.relative.c_str(), 0755) == 0 ? std::error_code() : lastError();
        else
            error = copyFile(entry);
        if (error)
            break;
    }
    std::string into;
    if (!error && m_cancelled)
        error = std::make_error_code(std::errc::operation_canceled);
    if (!error)
        error = renameIntoPlace(folder.get(), partial, m_name, into);
    if (error) {
        removeTreeAt(folder.get(), partial);
        return failed(error);
    }
    tellProgress(total, total);
    return whereNow(folder.get(), m_folder) / into;
}
