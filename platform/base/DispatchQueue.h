#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/Ref.h"

namespace base {

// Where work runs. main() runs tasks on the main RunLoop (so they may touch views); global() runs them
// concurrently on the shared pool; a serial queue runs its tasks one after another, in order, on pool
// threads. Delays are measured on the main loop's clock, so a manual clock drives them in tests. Queues are
// used from any thread; a serial queue stays alive while it has work even when its owner drops it.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Kind {
        Main,
        Global,
        Serial,
    };

    static DispatchQueue& main();
    static DispatchQueue& global();
    static Ref<DispatchQueue> makeSerial(std::string label);
    // The queue whose task is running on this thread, or null.
    static DispatchQueue* current();

    Kind kind() const { return m_kind; }
    const std::string& label() const { return m_label; }
    bool isCurrent() const { return current() == this; }

    // Without a main loop installed, work for the main queue cannot run; it is dropped with a log line.
    void async(std::function<void()> task);
    void asyncAfter(double seconds, std::function<void()> task);
    // Runs task and waits for it. Runs inline when called from the queue itself (the main thread for the
    // main queue, or a task of this serial queue), where waiting would deadlock.
    void sync(const std::function<void()>& task);

    // A function that hands a task to this queue and keeps a serial queue alive until it does.
    std::function<void(std::function<void()>)> submitter();

    DispatchQueue(Kind, std::string label, PassKey<DispatchQueue>);
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

private:
    void enqueueSerial(std::function<void()> task);
    void drainSerial();

    Kind m_kind;
    std::string m_label;

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    bool m_draining { false };
};

} // namespace base
