/*
 * Carries one request from resume() to a completion that runs at most once. Results from the
 * worker, the local service or cancel() all meet in finishOnce(), where the first to set
 * m_finishing wins and the others are dropped. The winner posts the completion to the task's
 * queue, and progress goes through the same queue. m_handlerMutex guards the handlers and the
 * unfinished count, and is released before a handler is called, so a handler may call back into
 * the task.
 */
#include "platform/net/DataTask.h"

#include "platform/base/DispatchQueue.h"
#include "platform/net/LocalService.h"
#include "platform/net/SessionWorker.h"

namespace net {

namespace {

    std::atomic<std::size_t> s_unfinished { 0 };

    base::Error cancelledError()
    {
        return base::makeError(base::ErrorCode::Cancelled, "cancelled");
    }

} // namespace

// Held by shared_ptr because the queue takes a std::function, whose captures must be copyable; the
// copies share one count.
struct DataTask::Unfinished {
    Unfinished() { s_unfinished.fetch_add(1, std::memory_order_acq_rel); }
    ~Unfinished() { s_unfinished.fetch_sub(1, std::memory_order_acq_rel); }
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;
};

std::size_t DataTask::unfinishedCount()
{
    // Acquire pairs with the release in the decrement, so a caller that reads zero also sees what
    // those completions wrote.
    return s_unfinished.load(std::memory_order_acquire);
}

DataTask::DataTask(base::PassKey<Session>, std::uint64_t identifier, Request request, CompletionHandler completion,
    base::DispatchQueue& queue, std::weak_ptr<SessionWorker> worker)
    : m_identifier(identifier)
    , m_request(std::move(request))
    , m_submitToQueue(queue.submitter())
    , m_worker(std::move(worker))
    , m_completion(std::move(completion))
{
}

void DataTask::setUploadProgressHandler(ProgressHandler handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_uploadProgress = std::move(handler);
}

void DataTask::setDownloadProgressHandler(ProgressHandler handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_downloadProgress = std::move(handler);
}

void DataTask::resume()
{
    State expected = State::Suspended;
    // A second resume(), or one after cancel(), does nothing.
    if (m_finishing || !m_state.compare_exchange_strong(expected, State::Running))
        return;
    {
        // A finish that came first has already handed its completion over and must not leave a count behind.
        std::lock_guard lock(m_handlerMutex);
        // finishOnce() sets m_finishing before it takes this lock. If the flag is still clear
        // here, its later turn at the lock finds the count and moves it out.
        if (!m_finishing)
            m_unfinished = std::make_shared<Unfinished>();
    }
    auto worker = m_worker.lock();
    if (!worker) {
        finishOnce(base::makeError(base::ErrorCode::Cancelled, "the session was invalidated"));
        return;
    }
    if (LocalService::servesRequest(m_request)) {
        // Answered inside the process, off the caller's thread as a network answer would be.
        base::DispatchQueue::global().async([self = shared_from_this()] {
            if (auto answer = LocalService::answer(self->m_request))
                self->finishOnce(std::move(*answer));
            else
                self->finishOnce(base::makeError(base::ErrorCode::Network, "the local service went away"));
        });
        return;
    }
    worker->start(shared_from_this());
}

void DataTask::cancel()
{
    if (m_cancelled.exchange(true))
        return;
    // m_cancelled is already set, so if an answer is queued but has not run, this call does
    // nothing and the queued completion delivers the cancellation in its place.
    finishOnce(cancelledError());
    if (auto worker = m_worker.lock())
        worker->cancel(m_identifier);
}

void DataTask::finish(base::PassKey<SessionWorker>, base::Expected<Response> result)
{
    finishOnce(std::move(result));
}

void DataTask::finishOnce(base::Expected<Response> result)
{
    if (m_finishing.exchange(true))
        return;
    std::shared_ptr<Unfinished> unfinished;
    {
        std::lock_guard lock(m_handlerMutex);
        unfinished = std::move(m_unfinished);
    }
    // The count drops when this task is gone from the queue: after the completion and whatever it started
    // (posted, sent or queued) is counted elsewhere.
    m_submitToQueue(
        [self = shared_from_this(), result = std::move(result), unfinished = std::move(unfinished)]() mutable {
            CompletionHandler completion;
            {
                std::lock_guard lock(self->m_handlerMutex);
                completion = std::move(self->m_completion);
                self->m_uploadProgress = nullptr;
                self->m_downloadProgress = nullptr;
            }
            // Set before the completion runs, so state() reads Completed inside it, and also when
            // there is no completion to call.
            self->m_state = State::Completed;
            if (!completion)
                return;
            if (self->m_cancelled)
                completion(cancelledError());
            else
                completion(std::move(result));
        });
}

void DataTask::reportUploadProgress(base::PassKey<SessionWorker>, Progress progress)
{
    reportProgress(Direction::Upload, progress);
}

void DataTask::reportDownloadProgress(base::PassKey<SessionWorker>, Progress progress)
{
    reportProgress(Direction::Download, progress);
}

ProgressHandler DataTask::progressHandler(Direction direction)
{
    std::lock_guard lock(m_handlerMutex);
    return direction == Direction::Upload ? m_uploadProgress : m_downloadProgress;
}

void DataTask::reportProgress(Direction direction, Progress progress)
{
    // Saves a trip through the queue when nobody listens; the handler itself is looked up again
    // when the block runs.
    if (!progressHandler(direction))
        return;
    m_submitToQueue([self = shared_from_this(), direction, progress] {
        // Cleared when the completion runs, so no progress arrives after it.
        auto handler = self->progressHandler(direction);
        if (handler && !self->m_cancelled)
            handler(progress);
    });
}

} // namespace net
