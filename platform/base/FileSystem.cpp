/*
 * Reads, writes and lists files through POSIX calls and std::filesystem, turning each failure into
 * an Error that names the path. Both readers open the file their own way and then share one loop
 * that enforces the size limit and closes the descriptor. Both writers share writeAll; the atomic
 * one fills a temporary file and renames it into place. Error numbers are saved before cleanup
 * calls, which may overwrite errno.
 */
#include "platform/base/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

    // Takes the error number as an argument, so callers can save it before they close or unlink.
    Error ioError(const std::string& what, const std::filesystem::path& path, int error)
    {
        return makeError(ErrorCode::Io, what + " " + path.string() + ": " + std::strerror(error));
    }

    // Reads to the end and closes the descriptor.
    Expected<std::string> readAllAndClose(int fd, const std::filesystem::path& path, size_t maximumBytes)
    {
        std::string bytes;
        char buffer[64 * 1024];
        for (;;) {
            ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0) {
                // A signal interrupted the call before any byte was read, so the read is simply
                // tried again.
                if (errno == EINTR)
                    continue;
                int error = errno;
                ::close(fd);
                return ioError("cannot read", path, error);
            }
            if (count == 0)
                break;
            // Checked before appending, so bytes never grows past the limit. With a limit of
            // 100000, reads of 65536 and 34464 bytes are accepted, and one more byte is refused.
            if (bytes.size() + static_cast<size_t>(count) > maximumBytes) {
                ::close(fd);
                return makeError(
                    ErrorCode::TooLarge, path.string() + " is larger than " + std::to_string(maximumBytes) + " bytes");
            }
            bytes.append(buffer, static_cast<size_t>(count));
        }
        ::close(fd);
        return bytes;
    }

    Error openError(const std::filesystem::path& path, int error)
    {
        // A missing file gets its own code, so callers can tell it from one that exists but cannot
        // be opened.
        if (error == ENOENT)
            return makeError(ErrorCode::NotFound, "no file at " + path.string());
        return ioError("cannot open", path, error);
    }

} // namespace

Expected<std::string> readFile(const std::filesystem::path& path, size_t maximumBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return openError(path, errno);
    return readAllAndClose(fd, path, maximumBytes);
}

Expected<std::string> readRegularFile(const std::filesystem::path& path, size_t maximumBytes)
{
    // Not blocking, so that a pipe under the name cannot hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        int error = errno;
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link; links
        // among the parent folders are still followed.
        if (error == ELOOP)
            return makeError(ErrorCode::InvalidArgument, path.string() + " is a link");
        return openError(path, error);
    }
    struct stat info { };
    // Asks the open descriptor, not the path, so the file checked is the one read even if the name
    // is replaced in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return makeError(ErrorCode::InvalidArgument, path.string() + " is not a regular file");
    }
    // Refused unread: a file far over the bound costs nothing.
    if (uint64_t(info.st_size) > maximumBytes) {
        ::close(fd);
        return makeError(
            ErrorCode::TooLarge, path.string() + " is larger than " + std::to_string(maximumBytes) + " bytes");
    }
    // The limit applies again while reading, since the file may have grown after its size was
    // taken.
    return readAllAndClose(fd, path, maximumBytes);
}

Expected<void> writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return ioError("cannot create", path, errno);
    if (!writeAll(fd, bytes)) {
        int error = errno;
        ::close(fd);
        return ioError("cannot write", path, error);
    }
    // close can report a write error that was held back until now, so its result counts as part of
    // the write.
    if (::close(fd) != 0)
        return ioError("cannot write", path, errno);
    return {};
}

Expected<void> writeFileAtomically(
    const std::filesystem::path& path, std::string_view bytes, std::optional<unsigned> permissions)
{
    std::filesystem::path folder = path.parent_path();
    // A bare name such as "notes.txt" has no parent path; the temporary file then becomes
    // "./.notes.txt.XXXXXX".
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X's in pattern with the name it chose, which the later unlink and
    // rename use. Being in the target's folder keeps the rename within one file system, where it
    // can be atomic.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return ioError("cannot create a temporary file for", path, errno);
    // For failures while fd is still open: it closes the descriptor and removes the temporary
    // file.
    auto fail = [&](const char* what) -> Error {
        int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        return ioError(what, path, error);
    };
    // mkstemp makes the file private; keep the mode of the file being replaced, or the usual one.
    struct stat existing { };
    // The mask keeps the permission bits and drops the file type that st_mode also carries. fchmod
    // ignores the umask, so the mode is applied exactly.
    mode_t mode = permissions                  ? static_cast<mode_t>(*permissions)
        : ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                               : 0644;
    if (::fchmod(fd, mode) != 0)
        return fail("cannot set permissions for");
    if (!writeAll(fd, bytes))
        return fail("cannot write");
    // Flushed before the rename; otherwise a power loss could leave the new name pointing at
    // missing content.
    if (::fsync(fd) != 0)
        return fail("cannot flush");
    // Does not use fail(), which would close fd a second time and might hit a descriptor another
    // thread has just opened.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(pattern.c_str());
        return ioError("cannot write", path, error);
    }
    // If the target is a link, the link itself is replaced and the file it points to stays as it
    // was.
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(pattern.c_str());
        return ioError("cannot replace", path, error);
    }
    // The rename itself lives in the folder; flushing it makes the new file survive a power loss.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

Expected<std::vector<std::string>> listDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    if (error)
        return makeError(error == std::errc::no_such_file_or_directory ? ErrorCode::NotFound : ErrorCode::Io,
            "cannot list " + path.string() + ": " + error.message());
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return makeError(ErrorCode::Io, "cannot list " + path.string() + ": " + error.message());
        names.push_back(it->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // is caught here rather than returning a partial list.
    if (error)
        return makeError(ErrorCode::Io, "cannot list " + path.string() + ": " + error.message());
    // The iteration order is unspecified. Sorting compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// Empty input succeeds without a call to write. After a failure, the bytes already written stay in
// the file.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Drops what was accepted: if write takes 4 of 10 bytes, the next round offers the
        // remaining 6.
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace base
