#include "platform/host/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/base/Paths.h"

namespace host {

namespace {

    using SteadyClock = std::chrono::steady_clock;

    // Ends a message; no URL can hold it.
    constexpr char kTerminator = '\0';
    // Senders read at the same time; more wait in the socket's backlog until one is done.
    constexpr size_t kMaximumSenders = 8;
    // The listener's answers.
    constexpr char kTaken = '1';
    constexpr char kRefused = '2';
    constexpr char kDropped = '0';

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

    // A socket file (no link) owned by this user.
    bool isOwnSocket(const std::filesystem::path& path)
    {
        struct stat info { };
        return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
    }

    // Whether the process at the other end of a connected socket runs as this user (for a listener, as it was
    // when it started listening).
    bool peerIsThisUser(int fd)
    {
        ucred peer {};
        socklen_t length = sizeof peer;
        return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
    }

} // namespace

std::filesystem::path SingleInstance::defaultSocketPath(std::string_view program)
{
    return base::Paths::home() / (std::string(program) + ".sock");
}

namespace {

    // A URL a listener can take: one message, not the raise request.
    bool isSendable(const std::string& url)
    {
        return !url.empty() && url.size() <= SingleInstance::kMaximumUrlBytes
            && url.find(kTerminator) == std::string::npos && !url.starts_with(SingleInstance::kRaiseMessage.front());
    }

    // A push payload a listener can take: one message with its prefix.
    bool isSendablePush(const std::string& payload)
    {
        return SingleInstance::fitsPush(payload) && payload.find(kTerminator) == std::string::npos;
    }

} // namespace

bool SingleInstance::fitsPush(const std::string& payload)
{
    return kPushPrefix.size() + payload.size() <= kMaximumUrlBytes;
}

SingleInstance::Answer SingleInstance::forward(
    const std::filesystem::path& socketPath, const std::string& url, double timeoutSeconds)
{
    if (!isSendable(url))
        return Answer::None;
    return send(socketPath, url, timeoutSeconds);
}

SingleInstance::Answer SingleInstance::raise(const std::filesystem::path& socketPath, double timeoutSeconds)
{
    return send(socketPath, kRaiseMessage, timeoutSeconds);
}

SingleInstance::Answer SingleInstance::forwardPush(
    const std::filesystem::path& socketPath, const std::string& payload, double timeoutSeconds)
{
    if (!isSendablePush(payload))
        return Answer::None;
    return send(socketPath, std::string(kPushPrefix) + payload, timeoutSeconds);
}

SingleInstance::Answer SingleInstance::handOff(const std::filesystem::path& socketPath,
    const std::optional<std::string>& url, const std::optional<std::string>& pushPayload)
{
    // What no listener takes is refused by a running instance all the same (which comes to the front), rather
    // than starting a second one beside it.
    auto refuse = [&] {
        Answer raised = raise(socketPath);
        return raised == Answer::Taken ? Answer::Refused : raised;
    };
    if (pushPayload) {
        Answer pushed = isSendablePush(*pushPayload) ? forwardPush(socketPath, *pushPayload) : refuse();
        if (pushed != Answer::Taken || !url)
            return pushed;
    }
    if (!url)
        return raise(socketPath);
    return isSendable(*url) ? forward(socketPath, *url) : refuse();
}

SingleInstance::Answer SingleInstance::send(
    const std::filesystem::path& socketPath, std::string_view message, double timeoutSeconds)
{
    // What a URL carries (the path of a handed-over file) goes to no one else: the file must be a socket of this
    // user, not a link to one elsewhere, and the listener must run as this user (checked again once connected,
    // as the file can change in between).
    if (!isOwnSocket(socketPath))
        return Answer::None;
    sockaddr_un address;
    if (!makeAddress(socketPath, address))
        return Answer::None;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Answer::None;
    // The send timeout also bounds connecting, which waits while the listener's backlog is full.
    // A zero timeout would mean none at all.
    auto micros = std::max<long long>(1,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(timeoutSeconds)).count());
    timeval timeout { static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000) };
    bool ok = ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0
        && ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0
        && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && peerIsThisUser(fd)
        && writeAll(fd, std::string(message) + kTerminator);
    Answer answer = Answer::None;
    if (ok) {
        ::shutdown(fd, SHUT_WR);
        // The listener answers one byte once it has judged the message; none within the timeout counts as none.
        char reply = 0;
        ssize_t n;
        do
            n = ::recv(fd, &reply, 1, 0);
        while (n < 0 && errno == EINTR);
        if (n == 1 && reply == kTaken)
            answer = Answer::Taken;
        else if (n == 1 && reply == kRefused)
            answer = Answer::Refused;
    }
    ::close(fd);
    return answer;
}

base::Expected<std::unique_ptr<SingleInstance>> SingleInstance::listen(
    const std::filesystem::path& socketPath, std::function<void(std::string)> received, double messageDeadlineSeconds)
{
    // Hands each URL to one function; everything else is taken and left alone.
    class UrlHandlers final : public Handlers {
    public:
        explicit UrlHandlers(std::function<void(std::string)> received)
            : m_received(std::move(received))
        {
        }
        void openUrl(std::string url) override
        {
            if (m_received)
                m_received(std::move(url));
        }

    private:
        std::function<void(std::string)> m_received;
    };
    return listen(socketPath, std::make_unique<UrlHandlers>(std::move(received)), messageDeadlineSeconds);
}

base::Expected<std::unique_ptr<SingleInstance>> SingleInstance::listen(
    const std::filesystem::path& socketPath, std::unique_ptr<Handlers> handlers, double messageDeadlineSeconds)
{
    if (!handlers)
        handlers = std::make_unique<Handlers>();
    sockaddr_un address;
    if (!makeAddress(socketPath, address))
        return base::makeError(base::ErrorCode::InvalidArgument, "socket path too long", socketPath.string());
    // Only a socket of this user is ever replaced: whatever else is there (a link, a file, another user's
    // socket) may be someone else's and stays.
    struct stat info { };
    if (::lstat(socketPath.c_str(), &info) == 0) {
        if (!isOwnSocket(socketPath))
            return base::makeError(base::ErrorCode::PermissionDenied,
                "something other than a socket of this user is in the way", socketPath.string());
        // A live one of this user means another instance runs; one that answers no connection was left by an
        // instance that is gone, and one served by another user was taken over: both are replaced.
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe >= 0) {
            bool alive
                = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && peerIsThisUser(probe);
            ::close(probe);
            if (alive)
                return base::makeError(
                    base::ErrorCode::PermissionDenied, "another instance is running", socketPath.string());
        }
        ::unlink(socketPath.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return base::makeError(base::ErrorCode::Io, std::strerror(errno), "socket");
    // Created with no access for others from the start, then narrowed to exactly 0600. Binding never follows
    // a link: anything put in the place meanwhile makes it fail.
    mode_t previous = ::umask(0177);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(previous);
    if (bound != 0 || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        auto message = std::strerror(errno);
        ::close(fd);
        return base::makeError(base::ErrorCode::Io, message, socketPath.string());
    }
    return std::unique_ptr<SingleInstance>(
        new SingleInstance(socketPath, fd, std::move(handlers), messageDeadlineSeconds));
}

SingleInstance::SingleInstance(
    std::filesystem::path path, int socket, std::unique_ptr<Handlers> handlers, double messageDeadlineSeconds)
    : m_path(std::move(path))
    , m_socket(socket)
    , m_messageDeadlineSeconds(messageDeadlineSeconds)
    , m_handlers(std::move(handlers))
{
    struct stat info { };
    if (::lstat(m_path.c_str(), &info) == 0)
        m_inode = info.st_ino;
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
    // Only the socket this listener made: a file put in its place since is not ours to delete.
    struct stat info { };
    if (::lstat(m_path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == m_inode
        && info.st_uid == ::geteuid())
        ::unlink(m_path.c_str());
}

struct SingleInstance::Sender {
    int fd;
    std::string bytes;
    SteadyClock::time_point deadline;
};

void SingleInstance::serve()
{
    // Every sender is read at once, each against its own deadline, so one that stalls or drips its bytes
    // delays nobody else.
    std::vector<Sender> senders;
    for (;;) {
        auto now = SteadyClock::now();
        std::erase_if(senders, [&](Sender& sender) {
            if (sender.deadline > now)
                return false;
            answer(sender, kDropped);
            return true;
        });
        int timeout = -1;
        for (const auto& sender : senders) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(sender.deadline - now).count();
            timeout = timeout < 0 ? int(left) : std::min(timeout, int(left));
        }

        std::vector<pollfd> fds;
        fds.push_back({ m_wakePipe[0], POLLIN, 0 });
        fds.push_back({ senders.size() < kMaximumSenders ? m_socket : -1, POLLIN, 0 });
        for (const auto& sender : senders)
            fds.push_back({ sender.fd, POLLIN, 0 });
        int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[0].revents & POLLIN)) {
            for (auto& sender : senders)
                ::close(sender.fd);
            return;
        }
        // Read before accepting, while the poll entries still match the senders.
        std::vector<Sender> waiting;
        for (size_t index = 0; index < senders.size(); ++index) {
            if (!fds[2 + index].revents || readFrom(senders[index]))
                waiting.push_back(std::move(senders[index]));
        }
        senders = std::move(waiting);
        if (fds[1].revents & POLLIN)
            acceptSender(senders);
    }
}

void SingleInstance::acceptSender(std::vector<Sender>& senders)
{
    int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return;
    auto deadline = SteadyClock::now()
        + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(m_messageDeadlineSeconds));
    Sender sender { client, {}, deadline };
    if (!peerIsThisUser(client)) {
        answer(sender, kDropped);
        return;
    }
    senders.push_back(std::move(sender));
}

bool SingleInstance::readFrom(Sender& sender)
{
    char buffer[4096];
    ssize_t n = ::recv(sender.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
    if (n <= 0) {
        // Hung up (or failed) before the terminator: what came is a fragment.
        answer(sender, kDropped);
        return false;
    }
    sender.bytes.append(buffer, size_t(n));
    size_t end = sender.bytes.find(kTerminator);
    if (end == std::string::npos) {
        if (sender.bytes.size() <= kMaximumUrlBytes)
            return true;
        answer(sender, kDropped);
        return false;
    }
    // One message per connection: nothing may follow its terminator.
    bool complete = end > 0 && end <= kMaximumUrlBytes && end + 1 == sender.bytes.size();
    if (!complete) {
        answer(sender, kDropped);
        return false;
    }
    sender.bytes.resize(end);
    char reply = kTaken;
    if (sender.bytes == kRaiseMessage) {
        m_handlers->raise();
    } else if (sender.bytes.starts_with(kPushPrefix)) {
        if (!m_handlers->push(sender.bytes.substr(kPushPrefix.size())))
            reply = kRefused;
    } else if (!m_handlers->accepts(sender.bytes)) {
        reply = kRefused;
    } else {
        m_handlers->openUrl(std::move(sender.bytes));
    }
    answer(sender, reply);
    return false;
}

void SingleInstance::answer(Sender& sender, char reply)
{
    (void)!::send(sender.fd, &reply, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(sender.fd);
}

} // namespace host
