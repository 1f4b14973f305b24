#include "editor/LMFolderCopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"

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

// The folder under `folder` the copy is made in, made only for it: a name nobody else uses.
std::error_code makePartialFolder(const std::filesystem::path& folder, const std::string& name, std::string& partial)
{
    partial = (folder / ("." + name + LMFolderCopy::kPartialInfix + "XXXXXX")).string();
    if (!::mkdtemp(partial.data())) {
        auto error = lastError();
        partial.clear();
        return error;
    }
    // Readable as the folders the person makes; mkdtemp makes it private.
    ::chmod(partial.c_str(), 0755);
    return {};
}

// Renames the whole copy into place under its name, or the first of "name (2)", "name (3)", ... that is free.
std::error_code renameIntoPlace(const std::string& partial, const std::filesystem::path& folder,
    const std::string& name, std::filesystem::path& into)
{
    for (int n = 1; n <= kMostNamesTried; ++n) {
        into = folder / (n == 1 ? name : name + " (" + std::to_string(n) + ")");
        if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, into.c_str(), RENAME_NOREPLACE) == 0)
            return {};
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return lastError();
        // A file system without the flag: a folder renamed onto an empty one would take its place.
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::symlink_status(into, ignored)))
            continue;
        if (::rename(partial.c_str(), into.c_str()) == 0)
            return {};
        return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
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
    base::DispatchQueue::global().async([copy] {
        auto copied = copy->run();
        base::DispatchQueue::main().async([copy, copied = std::move(copied)] {
            // Told once; what the observer holds (the caller's progress display) goes with it.
            if (auto observer = std::move(copy->m_observer))
                observer->folderCopyDidFinish(copied);
        });
    });
    return copy;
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
    std::string partial;
    if (auto error = makePartialFolder(m_folder, m_name, partial))
        return failed(error);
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
        auto to = std::filesystem::path(partial) / entry.relative;
        OpenFile out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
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
    std::error_code error;
    tellProgress(0, total);
    for (const auto& entry : entries) {
        if (m_cancelled) {
            error = std::make_error_code(std::errc::operation_canceled);
            break;
        }
        if (entry.isFolder)
            error = ::mkdir((std::filesystem::path(partial) / entry.relative).c_str(), 0755) == 0 ? std::error_code()
                                                                                                  : lastError();
        else
            error = copyFile(entry);
        if (error)
            break;
    }
    std::filesystem::path into;
    if (!error && m_cancelled)
        error = std::make_error_code(std::errc::operation_canceled);
    if (!error)
        error = renameIntoPlace(partial, m_folder, m_name, into);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove_all(partial, ignored);
        return failed(error);
    }
    tellProgress(total, total);
    return into;
}
