#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/base/Expected.h"
#include "platform/base/Forward.h"
#include "platform/base/Ref.h"
#include "platform/net/Forward.h"
#include "platform/net/Progress.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"

namespace net {

class SessionWorker;

using CompletionHandler = std::function<void(base::Expected<Response>)>;
using ProgressHandler = std::function<void(Progress)>;

// One request of a Session, standing in for a URL session data task. Made suspended by Session::dataTask;
// resume() sends it. The completion runs exactly once, on the task's queue: with the Response (whatever
// its status), or with an error when no complete answer came (ErrorCode Network, Timeout, TooLarge,
// InvalidArgument for unusable URLs, Cancelled). Progress handlers run on the same queue, before the
// completion. Shared by the caller and the session; methods are thread-safe.
class DataTask : public std::enable_shared_from_this<DataTask> {
public:
    enum class State {
        Suspended,
        Running,
        Completed,
    };

    DataTask(base::PassKey<Session>, std::uint64_t identifier, Request, CompletionHandler, base::DispatchQueue&,
        std::weak_ptr<SessionWorker>);

    std::uint64_t identifier() const { return m_identifier; }
    const Request& request() const { return m_request; }
    State state() const { return m_state.load(); }

    // Set before resume().
    void setUploadProgressHandler(ProgressHandler);
    void setDownloadProgressHandler(ProgressHandler);

    void resume();
    // Ends the task with ErrorCode::Cancelled unless its completion has already run. A completion that was
    // already queued but has not run yet also reports the cancellation, so after cancel() returns on the
    // task's queue no answer of this task is ever handed over.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // Tasks of every session that were resumed and whose completion has not yet run (or been dropped with
    // its queue). Tests wait for zero before they check that an answer changed nothing.
    static std::size_t unfinishedCount();

    // For the session's worker.
    void finish(base::PassKey<SessionWorker>, base::Expected<Response>);
    void reportUploadProgress(base::PassKey<SessionWorker>, Progress);
    void reportDownloadProgress(base::PassKey<SessionWorker>, Progress);

private:
    enum class Direction {
        Upload,
        Download,
    };

    // Counts the task in unfinishedCount() while it lives.
    struct Unfinished;

    void finishOnce(base::Expected<Response>);
    void reportProgress(Direction, Progress);
    ProgressHandler progressHandler(Direction);

    const std::uint64_t m_identifier;
    const Request m_request;
    // Keeps a serial completion queue alive while the task may still post to it.
    std::function<void(std::function<void()>)> m_submitToQueue;
    std::weak_ptr<SessionWorker> m_worker;

    std::mutex m_handlerMutex;
    CompletionHandler m_completion;
    ProgressHandler m_uploadProgress;
    ProgressHandler m_downloadProgress;
    // From resume() until the completion handed to the queue has run or been dropped.
    std::shared_ptr<Unfinished> m_unfinished;

    std::atomic<State> m_state { State::Suspended };
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_finishing { false };
};

} // namespace net
