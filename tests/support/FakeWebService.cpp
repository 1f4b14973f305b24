/*
 * Runs an HTTP server on a loopback port inside the test process, answers from a list of canned
 * routes and keeps a copy of what it received. A request enters handle() on one of the server's
 * threads, is recorded, matched against the routes and turned into a response, which may be
 * delayed, held, dripped or cut off. Routes, recordings and counters are shared between those
 * threads and the test's own under one mutex. Two condition variables carry the news: one tells
 * tests that something changed, the other wakes handlers that are waiting. The last class reserves
 * a port on which nothing answers.
 */
#include "tests/support/FakeWebService.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <httplib.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace testing_support {

namespace {

    // Compares ASCII letters without regard to case, as HTTP header names need. The casts matter
    // because std::tolower is undefined for negative char values.
    bool namesMatch(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    }

    // The first entry with the name wins when a header is repeated. The value is returned as a
    // copy, so it does not depend on the list's lifetime.
    std::optional<std::string> find(const HeaderList& list, std::string_view name)
    {
        for (const auto& [key, value] : list) {
            if (namesMatch(key, name))
                return value;
        }
        return std::nullopt;
    }

    // Copies everything out of the httplib request, because the recording is kept after that
    // request is gone. A parameter that arrives as "?tagOnly" is stored as "tagOnly".
    RecordedRequest record(const httplib::Request& request)
    {
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        recorded.target = request.target;
        // A query string that itself begins with "?" (as in "path??tagOnly=1") names its first item plainly.
        for (const auto& [name, value] : request.params)
            recorded.query.emplace_back(name.starts_with("?") ? name.substr(1) : name, value);
        for (const auto& [name, value] : request.headers)
            recorded.headers.emplace_back(name, value);
        recorded.body = request.body;
        for (const auto& [name, file] : request.files)
            recorded.parts.push_back(
                RecordedRequest::Part { file.name, file.filename, file.content_type, file.content });
        return recorded;
    }

    std::string errorJson(const std::string& message)
    {
        return "{\"Error\":\"" + message + "\"}";
    }

    std::string gzip(std::string_view text)
    {
        z_stream stream {};
        // 15 window bits, plus 16 for the gzip wrapper.
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
        // deflateBound gives the worst-case size for the settings just made, so a single deflate
        // call with Z_FINISH has room to complete.
        std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        int result = deflate(&stream, Z_FINISH);
        // Cuts the buffer from the worst-case bound to the bytes really written. The stream is
        // then freed before the result is checked, so the throwing path releases it too.
        out.resize(stream.total_out);
        deflateEnd(&stream);
        if (result != Z_STREAM_END)
            throw std::runtime_error("deflate failed");
        return out;
    }

} // namespace

FakeRoute FakeRoute::json(std::string method, std::string path, std::string body, int status)
{
    FakeRoute route;
    route.method = std::move(method);
    route.path = std::move(path);
    route.body = std::move(body);
    route.status = status;
    return route;
}

FakeRoute FakeRoute::bytes(std::string path, std::string body, std::string contentType)
{
    FakeRoute route;
    route.path = std::move(path);
    route.body = std::move(body);
    route.contentType = std::move(contentType);
    return route;
}

// The Content-Encoding header does two jobs: it tells the client to inflate the body, and it makes
// handle() pick the branch that sends the bytes untouched.
FakeRoute FakeRoute::gzippedJson(std::string method, std::string path, std::string_view text)
{
    FakeRoute route = json(std::move(method), std::move(path), gzip(text));
    route.headers.emplace_back("Content-Encoding", "gzip");
    return route;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    return find(headers, name);
}

// Unlike header(), this compares names with their case. An absent item gives nullopt, which is
// distinct from an item with an empty value.
std::optional<std::string> RecordedRequest::queryItem(std::string_view name) const
{
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// The pointer leads into this object's own parts, so the RecordedRequest must outlive it. Calling
// this on an element of the temporary that requests() returns would leave it dangling.
const RecordedRequest::Part* RecordedRequest::part(std::string_view name) const
{
    for (const auto& part : parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

FakeWebService::FakeWebService()
    : m_server(std::make_unique<httplib::Server>())
{
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Options(".*", handler);
    // Clients reuse connections; a benchmark sends thousands of requests over a few of them.
    m_server->set_keep_alive_max_count(100000);
    // stop() waits until each open connection's keep-alive time runs out; sessions that live for the whole
    // run (the image downloader's) keep one open, which would cost every test the default five seconds.
    m_server->set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; with Nagle's algorithm on, each answer would wait for
    // the client's delayed acknowledgement.
    m_server->set_tcp_nodelay(true);
    // Binding happens before the thread starts, so m_port is already fixed when the constructor
    // returns and the URL methods can read it without the lock.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the fake web service could not bind a loopback port");
    // listen_after_bind() blocks until the server is stopped, hence the thread of its own.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so a service stopped right after starting would
    // never end. Requests sent meanwhile would wait in the socket's backlog anyway.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the fake web service did not start");
        std::this_thread::yield();
    }
}

FakeWebService::~FakeWebService()
{
    {
        // The flag must be set before releaseHeldRequests() notifies: handlers in
        // waitUnlessStopping() sleep on the same condition variable and recheck only m_stopping,
        // so an earlier wake-up would send them back to sleep for the rest of their pause.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    releaseHeldRequests();
    m_server->stop();
    // Joined last, while the mutex, routes and condition variables that running handlers use still
    // exist.
    m_thread.join();
}

std::string FakeWebService::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string FakeWebService::url(std::string_view pathAndQuery) const
{
    return baseUrl() + std::string(pathAndQuery);
}

// Routes may be added while the server is answering. matchingRoute() searches from the back, so a
// new route overrides an older one that matches the same request.
void FakeWebService::addRoute(FakeRoute route)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back(std::move(route));
}

std::vector<RecordedRequest> FakeWebService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Counts start again from zero, also for waitForRequests(). m_changes is left alone, so a
// waitUntil() in progress keeps its place.
void FakeWebService::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

std::size_t FakeWebService::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

std::size_t FakeWebService::requestCount(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    for (const auto& request : m_requests)
        count += request.path == path;
    return count;
}

// Counts the recordings already there, not only new ones. A request is recorded before its route
// is looked up, so true means it has arrived, not that it was answered.
bool FakeWebService::waitForRequests(std::size_t count, double timeoutSeconds) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(
        lock, std::chrono::duration<double>(timeoutSeconds), [&] { return m_requests.size() >= count; });
}

bool FakeWebService::waitUntil(const std::function<bool()>& done, double timeoutSeconds) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lock(m_mutex);
            // The counter is read before done() runs so that no change is lost. If seen is 5 and a
            // request raises m_changes to 6 while done() is returning false, the wait below ends
            // at once and done() is asked again.
            seen = m_changes;
        }
        // Looked at without the lock: done() may ask for the recorded requests.
        if (done())
            return true;
        std::unique_lock lock(m_mutex);
        if (!m_arrived.wait_until(lock, deadline, [&] { return m_changes != seen; })) {
            // Nothing changed before the deadline. The last look still catches a condition that
            // came true without a request, and needs the mutex free because done() may lock it.
            lock.unlock();
            return done();
        }
    }
}

void FakeWebService::noteChange()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_changes;
    }
    m_arrived.notify_all();
}

// The flag stays set, so later requests pass through holdUntilReleased() without stopping.
// Handlers in a timed wait are woken as well, but go on waiting unless the service is stopping.
void FakeWebService::releaseHeldRequests()
{
    {
        std::lock_guard lock(m_mutex);
        m_releaseAll = true;
    }
    m_released.notify_all();
}

// Each held request remembers the round in which it began to wait. One held in round 3 goes when
// the counter becomes 4; one that arrives afterwards notes 4 and waits for 5.
void FakeWebService::releaseRequestsHeldNow()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_releaseRound;
    }
    m_released.notify_all();
}

std::size_t FakeWebService::heldRequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

void FakeWebService::holdUntilReleased()
{
    {
        std::unique_lock lock(m_mutex);
        // The round is noted and m_held raised under the same lock. A test that sees the request
        // in heldRequestCount() can therefore release it at once, without the release slipping in
        // before the round was read.
        std::uint64_t round = m_releaseRound;
        ++m_held;
        ++m_changes;
        m_arrived.notify_all();
        m_released.wait(lock, [&] { return m_releaseAll || m_releaseRound != round; });
        --m_held;
    }
}

bool FakeWebService::waitUnlessStopping(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // Returns the predicate's value: false after the full time, true as soon as m_stopping is set,
    // even if it was set before the call.
    return m_released.wait_for(lock, duration, [this] { return m_stopping; });
}

// Returns a copy, so handle() can spend a long time on the answer without holding the lock or
// being affected by routes added meanwhile.
std::optional<FakeRoute> FakeWebService::matchingRoute(const RecordedRequest& request) const
{
    std::lock_guard lock(m_mutex);
    for (auto route = m_routes.rbegin(); route != m_routes.rend(); ++route) {
        bool pathMatches = route->matchPrefix ? request.path.starts_with(route->path) : route->path == request.path;
        if (!pathMatches)
            continue;
        // HEAD is answered like GET, without the body.
        bool methodMatches = route->method == request.method || (route->method == "GET" && request.method == "HEAD");
        if (!methodMatches)
            continue;
        bool queryMatches = true;
        for (const auto& [name, value] : route->query)
            queryMatches = queryMatches && request.queryItem(name) == value;
        if (queryMatches)
            return *route;
    }
    return std::nullopt;
}

void FakeWebService::handle(const httplib::Request& request, httplib::Response& response)
{
    // Recording comes first, so requests that end in 404 or 401 are kept as well.
    RecordedRequest recorded = record(request);
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(recorded);
        ++m_changes;
    }
    m_arrived.notify_all();
    // Tests that wait for the answer to be on its way look again once this handler is done.
    struct Answered {
        FakeWebService& service;
        // Runs on the early returns too. httplib writes the response after the handler returns, so
        // this change means the answer is ready, not that the client has it.
        ~Answered() { service.noteChange(); }
    } answered { *this };
    auto route = matchingRoute(recorded);
    if (!route) {
        response.status = 404;
        response.set_content(errorJson("no route for " + recorded.method + " " + recorded.path), "application/json");
        return;
    }
    for (const auto& [name, value] : route->requiredHeaders) {
        // An absent header is nullopt and so differs from the wanted value. The check precedes the
        // delay, which means a 401 is not held back by it.
        if (recorded.header(name) != value) {
            response.status = 401;
            response.set_content(errorJson("missing or wrong header " + name), "application/json");
            return;
        }
    }
    if (route->delay.count() > 0)
        waitUnlessStopping(route->delay);

    response.status = route->status;
    for (const auto& [name, value] : route->headers)
        response.set_header(name, value);

    switch (route->failure) {
    case FakeRoute::Failure::None:
        if (route->chunkPause.count() > 0) {
            // The provider runs after handle() has returned and the local route is gone, so the
            // body is shared with the lambda and its copies.
            auto body = std::make_shared<std::string>(route->body);
            auto pause = route->chunkPause;
            response.set_chunked_content_provider(
                route->contentType, [this, body, pause](std::size_t offset, httplib::DataSink& sink) {
                    // Rounds up, so at most ten chunks are sent: 95 bytes make nine of 10 and one
                    // of 5, while 11 bytes make only six. The call that finds the end pauses too,
                    // before it closes the stream.
                    std::size_t chunk = std::max<std::size_t>(1, (body->size() + 9) / 10);
                    waitUnlessStopping(pause);
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body->data() + offset, std::min(chunk, body->size() - offset));
                });
        } else if (find(route->headers, "Content-Encoding")) {
            // Already encoded: a sized body goes out as it is, where set_content would compress it again.
            auto body = std::make_shared<std::string>(route->body);
            response.set_content_provider(body->size(), route->contentType,
                [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    return sink.write(body->data() + offset, length);
                });
        } else {
            response.set_content(route->body, route->contentType);
        }
        break;
    case FakeRoute::Failure::HoldUntilReleased:
        // Blocks this server thread until the release, after which the route's ordinary answer is
        // sent.
        holdUntilReleased();
        response.set_content(route->body, route->contentType);
        break;
    case FakeRoute::Failure::CloseMidBody: {
        auto body = std::make_shared<std::string>(route->body);
        response.set_content_provider(
            body->size(), route->contentType, [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                // The full size was announced as the length, so a 101-byte body promises 101 and
                // delivers 50. Returning false makes httplib give up the response and close the
                // connection.
                sink.write(body->data(), body->size() / 2);
                return false;
            });
        break;
    }
    case FakeRoute::Failure::Drip: {
        // An empty body is replaced by one byte, since the offset is taken modulo the body's size
        // below.
        auto body = std::make_shared<std::string>(route->body.empty() ? std::string("x") : route->body);
        auto pause = route->chunkPause.count() > 0 ? route->chunkPause : std::chrono::milliseconds(50);
        response.set_chunked_content_provider(
            route->contentType, [this, body, pause](std::size_t offset, httplib::DataSink& sink) {
                // Paced by the service's own wait, which its stop ends at once.
                if (waitUnlessStopping(pause))
                    return false;
                // The offset counts the bytes sent so far and wraps around: with the body "abc",
                // offset 4 sends "b".
                return sink.write(body->data() + offset % body->size(), 1);
            });
        break;
    }
    case FakeRoute::Failure::EndlessBody: {
        // One 64 KiB block is sent again and again, so memory does not grow with the stream. It
        // ends when a write fails.
        auto chunk = std::make_shared<std::string>(64 * 1024, 'x');
        response.set_chunked_content_provider(route->contentType,
            [chunk](std::size_t, httplib::DataSink& sink) { return sink.write(chunk->data(), chunk->size()); });
        break;
    }
    }
}

ClosedLoopbackPort::ClosedLoopbackPort()
{
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0)
        throw std::runtime_error("socket failed");
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname()
    // then reports which it chose.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when the constructor throws, so the socket has to be closed
        // here.
        close(m_socket);
        throw std::runtime_error("could not bind a loopback port");
    }
    m_port = ntohs(address.sin_port);
}

// Closing the socket gives the port back, and from then on another program may bind it and answer
// there.
ClosedLoopbackPort::~ClosedLoopbackPort()
{
    close(m_socket);
}

std::string ClosedLoopbackPort::url(std::string_view pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(pathAndQuery);
}

} // namespace testing_support
