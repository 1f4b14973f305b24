/*
 * Waits on a loopback port for one browser redirect and passes its query to a callback. start sets
 * up the sockets and launches a thread in run, which accepts connections one at a time and lets
 * serve decide whether each is the redirect. The wait ends with the redirect, a timeout, a polling
 * error or a byte in the stop pipe, which the destructor writes before joining the thread.
 */
#include "platform/cloud/LoopbackRedirectReceiver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cloud {

namespace {

    // A browser's request line and headers fit easily; anything longer is not a browser coming back.
    constexpr std::size_t kMaximumRequestBytes = 16 * 1024;
    // How long one connection may take to send its request.
    constexpr int kRequestReadMilliseconds = 5000;

    constexpr std::string_view kDonePage
        = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Vantor</title></head>"
          "<body><p>Sign-in finished. You can close this window and return to Vantor."
          "</p></body></html>";

    // Sends until everything is out, since send may take only part. MSG_NOSIGNAL turns a browser
    // that has hung up into an error return instead of a SIGPIPE that would end the process.
    void sendAll(int socket, std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                if (sent < 0 && errno == EINTR)
                    continue;
                return;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }

    void respond(int socket, std::string_view status, std::string_view body)
    {
        std::string response = "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/html; charset=utf-8\r\n"
            + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
        sendAll(socket, response);
    }

    // Reads errno, so it must be called directly after the failing call.
    base::Error socketError(const char* what)
    {
        return base::makeError(base::ErrorCode::Network, std::string(what) + ": " + std::strerror(errno));
    }

} // namespace

// Each early return destroys the half-built receiver, whose destructor closes just the descriptors
// opened so far.
base::Expected<std::unique_ptr<LoopbackRedirectReceiver>> LoopbackRedirectReceiver::start(
    Callback callback, double timeoutSeconds)
{
    auto receiver = std::unique_ptr<LoopbackRedirectReceiver>(new LoopbackRedirectReceiver);
    receiver->m_callback = std::move(callback);
    if (pipe2(receiver->m_stopPipe, O_CLOEXEC) != 0)
        return socketError("cannot create a pipe");
    receiver->m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiver->m_listener < 0)
        return socketError("cannot create a socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Loopback only: the answer carries a one-time code that nothing off this machine may see.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is zero, so the kernel picks a free one at bind; getsockname then writes
    // it back into address.
    if (bind(receiver->m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(receiver->m_listener, 4) != 0
        || getsockname(receiver->m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return socketError("cannot listen on the loopback interface");
    receiver->m_port = ntohs(address.sin_port);
    auto* raw = receiver.get();
    // Started last, so the thread sees the listener, pipe and port already set. The raw pointer
    // stays valid because the destructor joins the thread.
    receiver->m_thread = std::thread([raw, timeoutSeconds] { raw->run(timeoutSeconds); });
    return receiver;
}

// Must not run on the receiver's own thread, which cannot join itself.
LoopbackRedirectReceiver::~LoopbackRedirectReceiver()
{
    // If run has already returned, the byte just stays unread in the pipe and the join returns at
    // once.
    if (m_thread.joinable()) {
        char stop = 1;
        (void)!write(m_stopPipe[1], &stop, 1);
        m_thread.join();
    }
    for (int descriptor : { m_listener, m_stopPipe[0], m_stopPipe[1] }) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

std::string LoopbackRedirectReceiver::redirectUri() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LoopbackRedirectReceiver::run(double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock, so changes to the system time neither shorten nor stretch the wait.
    auto deadline
        = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            m_callback(
                base::makeError(base::ErrorCode::Timeout, "the browser did not come back from the sign-in page"));
            return;
        }
        pollfd watched[2] = { { m_listener, POLLIN, 0 }, { m_stopPipe[0], POLLIN, 0 } };
        // Waits at most 60 seconds per round, which also keeps the value within int; a 300-second
        // timeout simply takes several rounds, with the time left recomputed in each.
        int ready = poll(watched, 2, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready < 0 && errno != EINTR) {
            m_callback(socketError("waiting for the browser failed"));
            return;
        }
        // Checked before the listener, so when a stop and a connection arrive together the stop
        // wins and the callback is not called.
        if (watched[1].revents)
            return;
        // Reached with nothing to accept after a quiet round or an interrupted poll; the loop then
        // checks the deadline again.
        if (!(watched[0].revents & POLLIN))
            continue;
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        auto items = serve(connection);
        close(connection);
        if (items) {
            m_callback(std::move(*items));
            return;
        }
    }
}

// Returns nothing for a connection that is not the redirect, which keeps run waiting.
std::optional<net::QueryItems> LoopbackRedirectReceiver::serve(int connection)
{
    std::string request;
    char buffer[4096];
    // A request can arrive in pieces, so reading goes on until the blank line that ends the
    // headers. The size is checked before each read, so the text can pass the limit by less than
    // one buffer.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaximumRequestBytes) {
        pollfd watched { connection, POLLIN, 0 };
        if (poll(&watched, 1, kRequestReadMilliseconds) <= 0)
            return std::nullopt;
        ssize_t received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return std::nullopt;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    // "GET /?code=...&state=... HTTP/1.1"
    std::string_view line(request);
    line = line.substr(0, line.find("\r\n"));
    if (!line.starts_with("GET ")) {
        respond(connection, "405 Method Not Allowed", "");
        return std::nullopt;
    }
    line.remove_prefix(4);
    // From "/?code=a&state=b HTTP/1.1" the target is "/?code=a&state=b", the path "/" and the
    // query "code=a&state=b".
    std::string_view target = line.substr(0, line.find(' '));
    auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    // Browsers may also ask for things such as an icon; these must not end the wait.
    if (path != "/") {
        respond(connection, "404 Not Found", "");
        return std::nullopt;
    }
    respond(connection, "200 OK", kDonePage);
    return net::parseQuery(question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
}

} // namespace cloud
