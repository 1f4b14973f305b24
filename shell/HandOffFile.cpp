/*
 * Opens a regular file in a given folder, holding its descriptor and its first bytes, then either
 * decodes it as a picture or copies it out. The factory does the checks and reads the head, so an
 * object it returns has a known size and a filled head. The descriptor's position is shared state:
 * copying writes the stored head first and reads on from where the head ended.
 */
#include "shell/HandOffFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/base/FileSystem.h"
#include "platform/gfx/EncodedPicture.h"

namespace shell {

namespace {

    // Large enough that copying a video costs few calls, small enough not to matter beside the app.
    constexpr size_t kCopyBufferBytes = 1 << 20;

    // Reads up to `length` bytes; fewer only at the end of the file. -1 on an error.
    ssize_t readFully(int fd, std::uint8_t* out, size_t length)
    {
        size_t filled = 0;
        while (filled < length) {
            ssize_t n = ::read(fd, out + filled, length - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            filled += size_t(n);
        }
        return ssize_t(filled);
    }

    base::Error writeError(const std::filesystem::path& target, int error)
    {
        return base::makeError(base::ErrorCode::Io, std::strerror(error), target.string());
    }

} // namespace

std::optional<HandOffFile> HandOffFile::open(
    const std::filesystem::path& folder, const char* name, std::uintmax_t maximumBytes)
{
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return std::nullopt;
    // Non-blocking, so that a pipe in the file's place cannot hold the open.
    int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    ::close(folderFd);
    if (fd < 0)
        return std::nullopt;
    // The object owns the descriptor from here, so the early returns below close it through the
    // destructor.
    HandOffFile file(fd, 0);
    struct stat info { };
    // Asked of the open descriptor, not the path, so the answers hold for the very file that is
    // read later. A link count other than 1 turns away files that also have another name.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1
        || std::uintmax_t(info.st_size) > maximumBytes)
        return std::nullopt;
    file.m_size = std::uintmax_t(info.st_size);
    if (!file.readHead())
        return std::nullopt;
    return file;
}

HandOffFile::HandOffFile(int fd, std::uintmax_t size)
    : m_fd(fd)
    , m_size(size)
{
}

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
HandOffFile::HandOffFile(HandOffFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_size(other.m_size)
    , m_head(std::move(other.m_head))
{
}

HandOffFile& HandOffFile::operator=(HandOffFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_head = std::move(other.m_head);
    }
    return *this;
}

HandOffFile::~HandOffFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HandOffFile::readHead()
{
    m_head.resize(size_t(std::min<std::uintmax_t>(m_size, kHeadBytes)));
    ssize_t n = readFully(m_fd, m_head.data(), m_head.size());
    if (n < 0)
        return false;
    // Shorter than asked if the file shrank after its size was taken.
    m_head.resize(size_t(n));
    return true;
}

base::Expected<std::string> HandOffFile::readPicture()
{
    return gfx::readEncodedPicture(m_fd, m_size);
}

base::Expected<void> HandOffFile::copyTo(const std::filesystem::path& target)
{
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return writeError(target, errno);
    bool written = base::writeAll(out, std::string_view(reinterpret_cast<const char*>(m_head.data()), m_head.size()));
    // The rest as far as it goes, and no further than the size it was opened at, a piece at a time.
    std::vector<std::uint8_t> buffer(kCopyBufferBytes);
    // With a size of 1,500,000 and a head of 4,096, 1,495,904 bytes remain: one full buffer of
    // 1,048,576, then 447,328.
    std::uintmax_t remaining = m_size - std::min<std::uintmax_t>(m_size, m_head.size());
    while (written && remaining > 0) {
        ssize_t n = readFully(m_fd, buffer.data(), size_t(std::min<std::uintmax_t>(buffer.size(), remaining)));
        if (n < 0) {
            // Saved first, since close may overwrite errno.
            int error = errno;
            ::close(out);
            return base::makeError(base::ErrorCode::Io, std::strerror(error), "the handed-over file");
        }
        // A file that has become shorter ends the copy early, and this still counts as success.
        if (n == 0)
            break;
        written = base::writeAll(out, std::string_view(reinterpret_cast<const char*>(buffer.data()), size_t(n)));
        remaining -= std::uintmax_t(n);
    }
    int error = written ? 0 : errno;
    // Close can report a delayed write failure; an earlier write error takes precedence over it.
    if (::close(out) != 0 && written)
        error = errno;
    if (!written || error)
        return writeError(target, error);
    return {};
}

} // namespace shell
