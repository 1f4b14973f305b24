/*
 * Runs a session's transfers on one thread. Other threads only queue starts and cancels under the
 * mutex and wake the worker. Its loop takes the queued requests, lets libcurl move data, ends
 * finished transfers and sleeps until there is more to do. Finished answers go to the cache and
 * then to their task. Shutdown sets a flag, wakes the loop and waits while the thread cancels what
 * is left.
 */
#include "platform/net/SessionWorker.h"

#include <algorithm>
#include <curl/curl.h>

#include "platform/net/CurlLibrary.h"
#include "platform/net/DataTask.h"
#include "platform/net/UrlCache.h"

namespace net {

namespace {

    // How long the worker sleeps in curl_multi_poll when nothing happens; wake-ups end it early. Transfers
    // with short time-outs shorten it, since a stalled transfer is only noticed when the worker looks.
    constexpr int kIdlePollMilliseconds = 1000;
    // A floor, so that a tiny time-out does not make the worker spin.
    constexpr int kShortestPollMilliseconds = 10;
    // Like the platform's sessions: a few connections per host, reused; further requests wait their turn
    // instead of flooding a server with connections.
    constexpr long kMaximumConnectionsPerHost = 6;

} // namespace

SessionWorker::SessionWorker(TransferDefaults defaults, UrlCache& cache)
    : m_defaults(std::move(defaults))
    , m_cache(cache)
{
}

SessionWorker::~SessionWorker()
{
    // The thread must have ended before the multi handle it uses is freed.
    shutdown();
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

void SessionWorker::start(Ref<DataTask> task)
{
    // The answer if the session is stopping; a failure to load the library replaces it below.
    base::Error refusal = base::makeError(base::ErrorCode::Cancelled, "the session was invalidated");
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            // The library and the thread come with the first transfer: a session made at launch costs nothing
            // until it is used.
            auto loaded = m_multi ? base::Expected<void> {} : loadCurl();
            if (loaded.hasValue() && !m_multi) {
                m_multi = curl_multi_init();
                curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaximumConnectionsPerHost);
                // The new thread first needs the mutex held here, so its first pass already finds
                // this task queued.
                m_thread = std::thread([this] { run(); });
            }
            if (loaded.hasValue()) {
                m_startRequests.push_back(std::move(task));
                // A wake-up sent while the worker is not polling makes its next poll return at
                // once, so the request does not wait out the idle sleep.
                curl_multi_wakeup(m_multi);
                return;
            }
            refusal = loaded.error();
        }
    }
    task->finish({}, std::move(refusal));
}

// Only queues the identifier; the worker thread stops the transfer, because the multi handle must
// not be used by two threads at once.
void SessionWorker::cancel(std::uint64_t taskIdentifier)
{
    std::lock_guard lock(m_mutex);
    // Before the first start there is no transfer to stop.
    if (m_stopping || !m_multi)
        return;
    m_cancelRequests.push_back(taskIdentifier);
    curl_multi_wakeup(m_multi);
}

void SessionWorker::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        // A repeated call, such as the destructor's after the session's own, returns here.
        if (m_stopping)
            return;
        m_stopping = true;
        if (m_multi)
            curl_multi_wakeup(m_multi);
    }
    // Joined without the lock, since run() needs it to see the flag. If nothing was ever started
    // there is no thread to join.
    if (m_thread.joinable())
        m_thread.join();
}

void SessionWorker::run()
{
    while (true) {
        // Taken before performing, so new transfers begin in this same turn.
        takeRequests();
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
        }
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // The task identifier that begin() stored on the handle.
            void* identifier = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &identifier);
            // Passes the result by value: libcurl's message is no longer valid once end() removes
            // the handle.
            end(reinterpret_cast<std::uintptr_t>(identifier), message->data.result);
        }
        // Returns early on socket activity or a wake-up.
        curl_multi_poll(m_multi, nullptr, 0, pollMilliseconds(), nullptr);
    }

    auto cancelled = base::makeError(base::ErrorCode::Cancelled, "the session was invalidated");
    for (auto& [identifier, active] : m_active) {
        curl_multi_remove_handle(m_multi, active.transfer->handle());
        active.task->finish({}, cancelled);
    }
    m_active.clear();
    // Tasks queued after the last takeRequests() never became transfers, but their callers still
    // need an answer.
    std::lock_guard lock(m_mutex);
    for (auto& task : m_startRequests)
        task->finish({}, cancelled);
    m_startRequests.clear();
}

// Looks about ten times within the shortest idle time-out, between 10 and 1000 milliseconds. A
// time-out of 2 seconds gives 200; 60 seconds would give 6000 and stays at 1000; 0.05 seconds
// gives 5 and is raised to 10.
int SessionWorker::pollMilliseconds() const
{
    int milliseconds = kIdlePollMilliseconds;
    for (const auto& [identifier, active] : m_active) {
        double timeout = active.transfer->idleTimeoutSeconds();
        if (timeout > 0)
            milliseconds = std::min(milliseconds, static_cast<int>(timeout * 1000 / 10));
    }
    return std::max(milliseconds, kShortestPollMilliseconds);
}

void SessionWorker::takeRequests()
{
    std::vector<Ref<DataTask>> starts;
    std::vector<std::uint64_t> cancels;
    {
        std::lock_guard lock(m_mutex);
        // Leaves the queued starts in place for run() to cancel.
        if (m_stopping)
            return;
        // Swapped out under the lock and worked through without it, so callers of start() and
        // cancel() do not wait for transfers to be set up.
        starts.swap(m_startRequests);
        cancels.swap(m_cancelRequests);
    }
    // Starts go before cancels, so a task started and cancelled in the same batch is already in
    // m_active when its cancel is handled.
    for (auto& task : starts)
        begin(std::move(task));
    for (std::uint64_t identifier : cancels) {
        auto found = m_active.find(identifier);
        // The transfer has already ended or never began.
        if (found == m_active.end())
            continue;
        // The task already reported its cancellation; only the transfer is left to stop.
        curl_multi_remove_handle(m_multi, found->second.transfer->handle());
        // Erasing destroys the transfer, so its handle had to leave the multi handle first.
        m_active.erase(found);
    }
}

void SessionWorker::begin(Ref<DataTask> task)
{
    if (task->isCancelled())
        return;
    const Request& request = task->request();
    if (request.cachePolicy == CachePolicy::UseProtocolCachePolicy) {
        // A stored answer finishes the task with no transfer made.
        if (auto cached = m_cache.cachedResponse(request)) {
            task->finish({}, std::move(*cached));
            return;
        }
    }
    auto transfer = CurlTransfer::create(request, m_defaults);
    if (!transfer.hasValue()) {
        task->finish({}, transfer.error());
        return;
    }
    auto& active = m_active[task->identifier()];
    active.transfer = std::move(transfer).value();
    active.task = task;
    // Weak, so the callback does not itself keep the task alive.
    WeakRef<DataTask> weakTask = task;
    active.transfer->setProgressCallback([weakTask](Progress upload, Progress download) {
        auto task = weakTask.lock();
        if (!task || task->isCancelled())
            return false;
        // A direction with nothing moved and no known size is not reported. Bytes moved with an
        // unknown total still are.
        if (upload.totalBytes > 0 || upload.completedBytes > 0)
            task->reportUploadProgress({}, upload);
        if (download.totalBytes > 0 || download.completedBytes > 0)
            task->reportDownloadProgress({}, download);
        return true;
    });
    // Stores the number rather than a pointer, so end() can look it up and ignore a transfer that
    // is gone.
    curl_easy_setopt(active.transfer->handle(), CURLOPT_PRIVATE,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(task->identifier())));
    curl_multi_add_handle(m_multi, active.transfer->handle());
}

void SessionWorker::end(std::uint64_t taskIdentifier, int curlCode)
{
    auto found = m_active.find(taskIdentifier);
    if (found == m_active.end())
        return;
    // Taken out of the map first; the local keeps task and transfer alive until the result is
    // delivered.
    Active active = std::move(found->second);
    m_active.erase(found);
    curl_multi_remove_handle(m_multi, active.transfer->handle());
    auto result = active.transfer->finish(curlCode);
    // Stored before the task finishes, so a completion that repeats the request can already find
    // the answer.
    if (result.hasValue())
        m_cache.store(active.task->request(), result.value());
    active.task->finish({}, std::move(result));
}

} // namespace net
