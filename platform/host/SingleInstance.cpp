#include "platform/host/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/base/Paths.h"

namespace host {

namespace {

    bool makeAddress(const std::filesystem::path& path, sockaddr_un& address)
    {
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        auto text = path.string();
        if (text.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        return true;
    }

    bool writeAll(int fd, const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size()) {
            ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

} // namespace

std::filesystem::path SingleInstance::defaultSocketPath()
{
    return base::Paths::home() / "vantor.sock";
}

bool SingleInstance::forward(const std::filesystem::path& socketPath, const std::string& url)
{
    if (url.empty() || url.size() > kMaximumUrlBytes)
        return false;
    sockaddr_un address;
    if (!makeAddress(socketPath, address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && writeAll(fd, url);
    if (ok) {
        ::shutdown(fd, SHUT_WR);
        // The listener answers one byte once it took the URL.
        char answer = 0;
        ssize_t n;
        do
            n = ::recv(fd, &answer, 1, 0);
        while (n < 0 && errno == EINTR);
        ok = n == 1 && answer == '1';
    }
    ::close(fd);
    return ok;
}

base::Expected<std::unique_ptr<SingleInstance>> SingleInstance::listen(
    const std::filesystem::path& socketPath, std::function<void(std::string)> received)
{
    sockaddr_un address;
    if (!makeAddress(socketPath, address))
        return base::makeError(base::ErrorCode::InvalidArgument, "socket path too long", socketPath.string());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return base::makeError(base::ErrorCode::Io, std::strerror(errno), "socket");
    // A socket file left by an instance that is gone answers no connection and is replaced; a live one
    // means another instance runs.
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe >= 0) {
        bool alive = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (alive) {
            ::close(fd);
            return base::makeError(
                base::ErrorCode::PermissionDenied, "another instance is running", socketPath.string());
        }
    }
    std::error_code ignored;
    std::filesystem::remove(socketPath, ignored);
    // Created with no access for others from the start, then narrowed to exactly 0600.
    mode_t previous = ::umask(0177);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(previous);
    if (bound != 0 || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        auto message = std::strerror(errno);
        ::close(fd);
        return base::makeError(base::ErrorCode::Io, message, socketPath.string());
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(socketPath, fd, std::move(received)));
}

SingleInstance::SingleInstance(std::filesystem::path path, int socket, std::function<void(std::string)> received)
    : m_path(std::move(path))
    , m_socket(socket)
    , m_received(std::move(received))
{
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0)
        m_wakePipe[0] = m_wakePipe[1] = -1;
    m_thread = std::thread([this] { serve(); });
}

SingleInstance::~SingleInstance()
{
    if (m_wakePipe[1] >= 0) {
        char stop = 's';
        (void)!::write(m_wakePipe[1], &stop, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_socket);
    for (int fd : m_wakePipe)
        if (fd >= 0)
            ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

void SingleInstance::serve()
{
    for (;;) {
        pollfd fds[2] = { { m_socket, POLLIN, 0 }, { m_wakePipe[0], POLLIN, 0 } };
        int ready = ::poll(fds, m_wakePipe[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ucred peer {};
        socklen_t length = sizeof peer;
        bool trusted = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
        std::string url;
        if (trusted) {
            // A peer that stalls cannot hold the listener for long.
            timeval timeout { 2, 0 };
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char buffer[4096];
            for (;;) {
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                url.append(buffer, size_t(n));
                if (url.size() > kMaximumUrlBytes) {
                    url.clear();
                    trusted = false;
                    break;
                }
            }
        }
        bool taken = trusted && !url.empty();
        if (taken && m_received)
            m_received(std::move(url));
        char answer = taken ? '1' : '0';
        (void)!::send(client, &answer, 1, MSG_NOSIGNAL);
        ::close(client);
    }
}

} // namespace host
