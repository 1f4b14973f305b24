/*
 * Builds the cache and worker behind a session and turns requests into tasks. Asynchronous
 * requests become a DataTask that is given the worker and a completion queue; send() also resumes
 * it. Synchronous ones run on the calling thread, trying the cache, then in-process services, then
 * a transfer of their own.
 */
#include "platform/net/Session.h"

#include <curl/curl.h>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/LocalService.h"
#include "platform/net/SessionWorker.h"
#include "platform/net/UrlCache.h"

namespace net {

namespace {

    TransferDefaults defaultsOf(const Session::Configuration& configuration)
    {
        return TransferDefaults { configuration.timeoutSeconds, configuration.resourceTimeoutSeconds,
            configuration.maximumResponseBytes, configuration.userAgent };
    }

} // namespace

Session::Session()
    : Session(Configuration {})
{
}

// The cache is made before the worker, which keeps a reference to it.
Session::Session(Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_cache(std::make_unique<UrlCache>(m_configuration.clock ? *m_configuration.clock : base::RealClock::shared(),
          m_configuration.cacheCapacityBytes))
    , m_worker(std::make_shared<SessionWorker>(defaultsOf(m_configuration), *m_cache))
{
}

Session::~Session()
{
    // Joins the worker thread while the cache it uses still exists.
    m_worker->shutdown();
}

Session& Session::shared()
{
    // Never destroyed: completions may still arrive while static objects are torn down at exit.
    static Session* session = new Session;
    return *session;
}

Ref<DataTask> Session::dataTask(Request request, CompletionHandler completion, base::DispatchQueue* completionQueue)
{
    // The queue named by the caller wins, then the session's delegate queue, then the main queue.
    base::DispatchQueue* queue = completionQueue ? completionQueue : m_configuration.delegateQueue;
    if (!queue)
        queue = &base::DispatchQueue::main();
    // The counter is atomic, so threads creating tasks at the same time get different identifiers,
    // by which the worker finds transfers.
    return std::make_shared<DataTask>(
        base::PassKey<Session>(), m_nextTaskIdentifier++, std::move(request), std::move(completion), *queue, m_worker);
}

Ref<DataTask> Session::send(Request request, CompletionHandler completion, base::DispatchQueue* completionQueue)
{
    auto task = dataTask(std::move(request), std::move(completion), completionQueue);
    task->resume();
    return task;
}

base::Expected<Response> Session::sendSynchronously(const Request& request)
{
    if (request.cachePolicy == CachePolicy::UseProtocolCachePolicy) {
        if (auto cached = m_cache->cachedResponse(request))
            return std::move(*cached);
    }
    // These answers return directly and are not put in the cache.
    if (auto answer = LocalService::answer(request))
        return std::move(*answer);
    ASSIGN_OR_RETURN(auto transfer, CurlTransfer::create(request, defaultsOf(m_configuration)));
    // Runs outside the worker's multi handle, so it does not count towards its limit of
    // connections per host.
    CURLcode code = curl_easy_perform(transfer->handle());
    auto result = transfer->finish(code);
    if (result.hasValue())
        m_cache->store(request, result.value());
    return result;
}

void Session::removeAllCachedResponses()
{
    m_cache->removeAllCachedResponses();
}

} // namespace net
