#include "platform/host/InstanceLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/base/Paths.h"

namespace host {

namespace {

    // How often a waiting start looks again; an ending takes a few seconds at most.
    constexpr auto kRetry = std::chrono::milliseconds(50);

} // namespace

std::filesystem::path InstanceLock::defaultPath(std::string_view program)
{
    return base::Paths::home() / (std::string(program) + ".lock");
}

base::Expected<std::unique_ptr<InstanceLock>> InstanceLock::acquire(
    const std::filesystem::path& path, double timeoutSeconds, const std::function<bool()>& instead)
{
    // No link is followed and only a file of this user is used: the lock is this user's business alone.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return base::makeError(base::ErrorCode::Io, std::strerror(errno), path.string());
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return base::makeError(
            base::ErrorCode::PermissionDenied, "the instance lock is not a file of this user", path.string());
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK)
                return base::makeError(base::ErrorCode::Io, std::strerror(error), path.string());
            return base::makeError(base::ErrorCode::Timeout, "another instance is still ending", path.string());
        }
        std::this_thread::sleep_for(kRetry);
        if (instead && instead()) {
            ::close(fd);
            return std::unique_ptr<InstanceLock>();
        }
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::InstanceLock(int fd)
    : m_fd(fd)
{
}

InstanceLock::~InstanceLock()
{
    ::close(m_fd);
}

} // namespace host
