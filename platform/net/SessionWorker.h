#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/Forward.h"

namespace net {

// The thread behind a Session: one libcurl multi handle that runs every transfer of the session, so many
// requests share one thread and reuse connections. Owned by the Session; tasks hold it weakly.
class SessionWorker {
public:
    SessionWorker(TransferDefaults, UrlCache&);
    ~SessionWorker();

    const TransferDefaults& defaults() const { return m_defaults; }

    // Thread-safe.
    void start(Ref<DataTask>);
    void cancel(std::uint64_t taskIdentifier);

    // Ends every transfer with a cancellation and stops the thread. Later starts are cancelled at once.
    void shutdown();

private:
    struct Active {
        Ref<DataTask> task;
        std::unique_ptr<CurlTransfer> transfer;
    };

    void run();
    int pollMilliseconds() const;
    void takeRequests();
    void begin(Ref<DataTask>);
    void end(std::uint64_t taskIdentifier, int curlCode);

    TransferDefaults m_defaults;
    // Owned by the Session, which shuts this worker down before the cache goes.
    UrlCache& m_cache;
    std::mutex m_mutex;
    // Made with the first start, under the mutex; read by the worker thread, which that start begins.
    void* m_multi { nullptr };
    std::thread m_thread;

    bool m_stopping { false };
    std::vector<Ref<DataTask>> m_startRequests;
    std::vector<std::uint64_t> m_cancelRequests;

    // Only touched by the worker thread.
    std::unordered_map<std::uint64_t, Active> m_active;
};

} // namespace net
