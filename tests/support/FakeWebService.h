#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace testing_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One canned answer of the fake service. A request matches when the method and path are equal and every
// listed query item is present with that value; the newest matching route answers.
struct FakeRoute {
    enum class Failure {
        None,
        // Announces the whole body, sends half of it and closes the connection.
        CloseMidBody,
        // Streams chunks without a length until the client gives up.
        EndlessBody,
        // Keeps the request waiting until it is released (releaseHeldRequests, releaseRequestsHeldNow) or
        // the service stops.
        HoldUntilReleased,
        // Sends the body one byte every chunkPause (50 ms when unset), round and round, without a length and
        // without end: an answer that never stalls and never finishes, until the client gives up.
        Drip,
    };

    std::string method { "GET" };
    std::string path;
    // Matches every path that begins with `path` (variable segments such as search words and ids).
    bool matchPrefix { false };
    HeaderList query;
    // Headers the request must carry with exactly these values, such as "Authorization: Bearer t"; a
    // request without them gets 401.
    HeaderList requiredHeaders;
    int status { 200 };
    std::string body;
    std::string contentType { "application/json" };
    HeaderList headers;
    // Waits this long in real time before answering: for clients' time-outs. An answer that must come after
    // something else holds the request instead (HoldUntilReleased).
    std::chrono::milliseconds delay { 0 };
    // When set, the body goes out in ten chunks with this pause before each: a slow but steady answer.
    std::chrono::milliseconds chunkPause { 0 };
    // A route whose headers name a Content-Encoding sends its body as it is, never compressed again.
    Failure failure { Failure::None };

    static FakeRoute json(std::string method, std::string path, std::string body, int status = 200);
    static FakeRoute bytes(std::string path, std::string body, std::string contentType);
    // The JSON text sent gzip-compressed ("Content-Encoding: gzip"), as a server that compresses its answers
    // sends it; clients see the text once they inflate it.
    static FakeRoute gzippedJson(std::string method, std::string path, std::string_view text);
};

// A request as the fake service received it.
struct RecordedRequest {
    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string content;
    };

    std::string method;
    // Percent-decoded.
    std::string path;
    // The request line's target as sent: the encoded path and the query string.
    std::string target;
    HeaderList query;
    HeaderList headers;
    std::string body;
    // Multipart fields and files, by name.
    std::vector<Part> parts;

    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> queryItem(std::string_view name) const;
    const Part* part(std::string_view name) const;
};

// Ways an endpoint of the ready web API can fail (FakeWebService::injectFailure).
struct WebFailure {
    enum class Kind {
        // A JSON object with an "Error" text.
        ErrorText,
        // An HTML error page with status 500.
        HtmlBody,
        // The usual body with another status.
        Status,
        // Half the body, then the connection closes.
        ClosedConnection,
        // Answers after `delay`, beyond a short client time-out.
        Delay,
        // A storage policy answer without `member`.
        PolicyMissingMember,
        // Keeps the request until releaseHeldRequests().
        Hold,
    };
    Kind kind { Kind::ErrorText };
    int status { 500 };
    std::chrono::milliseconds delay { 2000 };
    std::string member;

    static WebFailure of(Kind kind)
    {
        WebFailure failure;
        failure.kind = kind;
        return failure;
    }
    static WebFailure withStatus(int status)
    {
        WebFailure failure = of(Kind::Status);
        failure.status = status;
        return failure;
    }
    static WebFailure missingMember(std::string member)
    {
        WebFailure failure = of(Kind::PolicyMissingMember);
        failure.member = std::move(member);
        return failure;
    }
};

// Names the ready web API uses; every host of the services is the fake's own address.
struct WebApiNames {
    std::string imagesBucket { "images-bucket" };
    std::string thumbnailsBucket { "thumbnails-bucket" };
};

// A web service on 127.0.0.1 with an ephemeral port, started by the constructor and stopped by the
// destructor. Tests add routes, send requests and then assert on the recorded requests. Unknown paths get
// 404. Thread-safe.
class FakeWebService {
public:
    FakeWebService();
    ~FakeWebService();
    FakeWebService(const FakeWebService&) = delete;
    FakeWebService& operator=(const FakeWebService&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    std::string baseUrl() const;
    // baseUrl() + pathAndQuery, which starts with '/'.
    std::string url(std::string_view pathAndQuery) const;

    void addRoute(FakeRoute);

    // Answers every endpoint the web clients use with realistic fixtures: the maker's catalogue, search,
    // suggestion, AI, tag, other-apps, policy, asset registration, project post, project thumbnail,
    // legacy-token, Apple sign-in and stock proxy paths; both storage buckets (200 and 201); the two GIF
    // services' search and trending; the image search; the stock-photo search and download ping; and the
    // plain downloads under "/downloads/" (template.json, thumb.png, anim.gif, clip.mp4, ai-result.png).
    void installWebApi(WebApiNames = {});
    // Makes the endpoint (newest route first) fail that way from now on.
    void injectFailure(const std::string& method, const std::string& path, WebFailure, bool matchPrefix = false);
    // The route the ready web API installed for the endpoint, for tests that vary its body.
    std::optional<FakeRoute> installedRoute(const std::string& method, const std::string& path) const;
    // Requests whose method and decoded path are these (prefix: paths beginning with it).
    std::vector<RecordedRequest> requestsTo(
        const std::string& method, const std::string& path, bool matchPrefix = false) const;

    std::vector<RecordedRequest> requests() const;
    // Forgets the recorded requests (long benchmarks would keep every body).
    void clearRequests();
    std::size_t requestCount() const;
    std::size_t requestCount(std::string_view path) const;
    // Blocks until at least count requests have arrived; false when timeoutSeconds of real time pass first.
    bool waitForRequests(std::size_t count, double timeoutSeconds = 10) const;
    // Blocks, without running any loop, until done() holds; done() is looked at again each time a request
    // arrives, is held or is answered. False when timeoutSeconds of real time pass first.
    bool waitUntil(const std::function<bool()>& done, double timeoutSeconds = 10) const;

    // Lets every held request go, and every later one at once.
    void releaseHeldRequests();
    // Lets the requests held now go; later ones are held again.
    void releaseRequestsHeldNow();
    // Requests waiting to be released.
    std::size_t heldRequestCount() const;

private:
    void handle(const httplib::Request&, httplib::Response&);
    std::optional<FakeRoute> matchingRoute(const RecordedRequest&) const;
    void holdUntilReleased();
    // Waits for the time unless the service stops first; true when it is stopping.
    bool waitUnlessStopping(std::chrono::milliseconds);
    void noteChange();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port { 0 };

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    // Notified whenever a request arrives, is held or is answered.
    mutable std::condition_variable m_arrived;
    std::uint64_t m_changes { 0 };
    bool m_releaseAll { false };
    std::uint64_t m_releaseRound { 0 };
    std::size_t m_held { 0 };
    bool m_stopping { false };
    std::vector<FakeRoute> m_routes;
    std::vector<RecordedRequest> m_requests;
};

// A loopback port that is bound but never listens, so connections to it are refused and no other program
// can take it while the object lives: the unreachable host of the tests.
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort();
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

    int port() const { return m_port; }
    std::string url(std::string_view pathAndQuery) const;

private:
    int m_socket { -1 };
    int m_port { 0 };
};

} // namespace testing_support
