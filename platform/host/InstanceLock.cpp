#include "platform/host/InstanceLock.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

std::optional<InstanceLock::Holder> InstanceLock::holderOf(const std::filesystem::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(info.st_dev), ::minor(info.st_dev),
        static_cast<unsigned long long>(info.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:56789 0 EOF"; a waiter's line has "->" after the number.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        pid_t pid = 0;
        if (!(fields >> number >> kind) || kind == "->" || kind != "FLOCK")
            continue;
        if (!(fields >> mode >> access >> pid >> file) || file != device || pid <= 0)
            continue;
        Holder holder;
        holder.pid = pid;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::getline(comm, holder.name);
        // The state follows the name in parentheses, which may hold anything: it is after the last ')'.
        std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        if (auto close = stat.rfind(')'); close != std::string::npos && close + 2 < stat.size())
            holder.stopped = stat[close + 2] == 'T' || stat[close + 2] == 't';
        return holder;
    }
    return std::nullopt;
}

void InstanceLock::keepUntilProcessEnds(std::unique_ptr<InstanceLock> lock)
{
    // The descriptor stays open (the kernel lets go of it when the process ends); it is close-on-exec, so no started
    // program takes it along.
    if (lock)
        lock->m_fd = -1;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace host
