#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Expected.h"
#include "platform/base/Forward.h"
#include "platform/base/Ref.h"
#include "platform/net/DataTask.h"
#include "platform/net/Forward.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"

namespace net {

// Stands in for a URL session: sends HTTP requests on one worker thread (libcurl multi) and hands each
// answer to a completion on the main queue or a queue the caller names. TLS certificates are always
// verified. Owned by whoever made it; Session::shared() lives for the whole run. Thread-safe.
class Session {
public:
    struct Configuration {
        // Applied when a request sets no time-outs of its own (see Request).
        double timeoutSeconds { 60 };
        std::optional<double> resourceTimeoutSeconds;
        // Applied when a request sets no limit of its own. Large enough for the videos the app downloads.
        std::size_t maximumResponseBytes { 512 * 1024 * 1024 };
        std::size_t cacheCapacityBytes { 4 * 1024 * 1024 };
        // Where completions run when the task names no queue; null means the main queue.
        base::DispatchQueue* delegateQueue { nullptr };
        // What the response cache ages by; null means the real clock. Must outlive the session.
        base::Clock* clock { nullptr };
        std::string userAgent { "Vantor/1.0" };
    };

    Session();
    explicit Session(Configuration);
    // Ends running tasks with a cancellation.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& shared();

    // A suspended task; resume() sends it. A null queue means the session's delegate queue.
    Ref<DataTask> dataTask(Request, CompletionHandler, base::DispatchQueue* completionQueue = nullptr);
    // dataTask() and resume() in one.
    Ref<DataTask> send(Request, CompletionHandler, base::DispatchQueue* completionQueue = nullptr);

    // Blocks the calling thread until the answer is in, for the few places that wait on purpose (such as
    // loading a texture from a URL). Never call it on a queue a completion of this session needs.
    base::Expected<Response> sendSynchronously(const Request&);

    UrlCache& cache() { return *m_cache; }
    void removeAllCachedResponses();

    const Configuration& configuration() const { return m_configuration; }

private:
    Configuration m_configuration;
    std::unique_ptr<UrlCache> m_cache;
    std::shared_ptr<SessionWorker> m_worker;
    std::atomic<std::uint64_t> m_nextTaskIdentifier { 1 };
};

} // namespace net
