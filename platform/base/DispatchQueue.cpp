/*
 * Routes tasks to the main RunLoop, to the shared pool, or through a serial queue's own list. A
 * serial queue has at most one runner at a time, either a drain on a pool thread or a sync call on
 * the caller's thread, and m_draining, guarded by m_mutex, marks that it exists. A thread-local
 * pointer records whose task is running, which lets a nested sync run inline instead of waiting
 * for itself. Delays for every kind of queue are timed by the main loop and then handed over.
 */
#include "platform/base/DispatchQueue.h"

#include <condition_variable>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/ThreadPool.h"

namespace base {

namespace {

    // Set while a global or serial task runs. Tasks posted to the main loop leave it alone, and
    // current() asks the RunLoop about those.
    thread_local DispatchQueue* t_currentQueue = nullptr;

    // Restores the previous pointer rather than null, so scopes nest, as when a serial task calls
    // sync on the global queue.
    class CurrentQueueScope {
    public:
        explicit CurrentQueueScope(DispatchQueue* queue)
            : m_previous(t_currentQueue)
        {
            t_currentQueue = queue;
        }
        ~CurrentQueueScope() { t_currentQueue = m_previous; }
        CurrentQueueScope(const CurrentQueueScope&) = delete;
        CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

    private:
        DispatchQueue* m_previous;
    };

    // Held through a shared_ptr by both sides, because the task may still be unlocking the mutex
    // when the waiter returns. The flag covers a release that comes before wait().
    struct Latch {
        std::mutex mutex;
        std::condition_variable condition;
        bool done { false };

        void release()
        {
            std::lock_guard lock(mutex);
            done = true;
            condition.notify_all();
        }
        void wait()
        {
            std::unique_lock lock(mutex);
            condition.wait(lock, [this] { return done; });
        }
    };

} // namespace

DispatchQueue::DispatchQueue(Kind kind, std::string label, PassKey<DispatchQueue>)
    : m_kind(kind)
    , m_label(std::move(label))
{
}

DispatchQueue& DispatchQueue::main()
{
    // Never destroyed, so late posts from workers at exit find it.
    static DispatchQueue* queue = new DispatchQueue(Kind::Main, "main", PassKey<DispatchQueue>());
    return *queue;
}

DispatchQueue& DispatchQueue::global()
{
    static DispatchQueue* queue = new DispatchQueue(Kind::Global, "global", PassKey<DispatchQueue>());
    return *queue;
}

Ref<DispatchQueue> DispatchQueue::makeSerial(std::string label)
{
    return makeRef<DispatchQueue>(Kind::Serial, std::move(label), PassKey<DispatchQueue>());
}

DispatchQueue* DispatchQueue::current()
{
    // Checked first, so a serial task that sync runs inline on the main thread reports its own
    // queue, not main.
    if (t_currentQueue)
        return t_currentQueue;
    RunLoop* loop = RunLoop::main();
    if (loop && loop->isCurrent())
        return &main();
    return nullptr;
}

void DispatchQueue::async(std::function<void()> task)
{
    if (!task)
        return;
    switch (m_kind) {
    case Kind::Main:
        if (!RunLoop::postToMain(std::move(task)))
            log("DispatchQueue: no main run loop; task dropped");
        return;
    case Kind::Global:
        ThreadPool::shared().submit([this, task = std::move(task)] {
            CurrentQueueScope scope(this);
            task();
        });
        return;
    case Kind::Serial:
        enqueueSerial(std::move(task));
        return;
    }
}

std::function<void(std::function<void()>)> DispatchQueue::submitter()
{
    // shared_from_this needs an object owned by a shared_ptr. The main and global queues are plain
    // new objects that are never deleted, so a raw this is enough for them.
    if (m_kind == Kind::Serial) {
        return [self = shared_from_this()](std::function<void()> task) { self->async(std::move(task)); };
    }
    return [this](std::function<void()> task) { async(std::move(task)); };
}

void DispatchQueue::asyncAfter(double seconds, std::function<void()> task)
{
    if (!task)
        return;
    if (m_kind == Kind::Main) {
        if (!RunLoop::postAfterOnMain(seconds, std::move(task)))
            log("DispatchQueue: no main run loop; delayed task dropped");
        return;
    }
    // The main loop keeps the one clock, so delays on worker queues follow the manual clock in tests too.
    auto submit = submitter();
    // The pending timer holds submit, and through it a serial queue, until the delay has passed.
    if (!RunLoop::postAfterOnMain(seconds, [submit, task = std::move(task)]() mutable { submit(std::move(task)); }))
        log("DispatchQueue: no main run loop to time a delay on '", m_label, "'; task dropped");
}

void DispatchQueue::sync(const std::function<void()>& task)
{
    if (!task)
        return;
    switch (m_kind) {
    case Kind::Main: {
        RunLoop* loop = RunLoop::main();
        // Asks the loop, not isCurrent(): in a serial task run inline on the main thread,
        // current() is the serial queue, yet waiting for the main loop there would still deadlock.
        if (loop && loop->isCurrent()) {
            task();
            return;
        }
        auto latch = std::make_shared<Latch>();
        // The task is captured by reference, which holds because this call does not return until
        // the latch is released after it ran.
        if (!RunLoop::postToMain([&task, latch] {
                task();
                latch->release();
            })) {
            log("DispatchQueue: no main run loop; sync task dropped");
            return;
        }
        latch->wait();
        return;
    }
    case Kind::Global: {
        // The global queue promises no order, so the caller's thread can run the task without a
        // pool thread.
        CurrentQueueScope scope(this);
        task();
        return;
    }
    case Kind::Serial: {
        if (isCurrent()) {
            task();
            return;
        }
        {
            // An idle queue runs the task on the caller's thread, which is what waiting for it would give,
            // without needing a free pool thread.
            std::unique_lock lock(m_mutex);
            if (!m_draining && m_tasks.empty()) {
                // Claims the queue: tasks that async adds meanwhile only line up, and none runs
                // beside this one.
                m_draining = true;
                lock.unlock();
                {
                    CurrentQueueScope scope(this);
                    task();
                }
                lock.lock();
                m_draining = false;
                // enqueueSerial started no drain while the claim was held, so tasks that arrived
                // in that time need one submitted here.
                if (!m_tasks.empty()) {
                    m_draining = true;
                    ThreadPool::shared().submit([self = shared_from_this()] { self->drainSerial(); });
                }
                return;
            }
        }
        auto latch = std::make_shared<Latch>();
        // The queue is busy, so the task joins the end of the list and keeps its place behind
        // earlier work.
        enqueueSerial([&task, latch] {
            task();
            latch->release();
        });
        latch->wait();
        return;
    }
    }
}

void DispatchQueue::enqueueSerial(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    // The current runner will see to the new task; a second drain would let two tasks of this
    // queue overlap.
    if (m_draining)
        return;
    m_draining = true;
    ThreadPool::shared().submit([self = shared_from_this()] { self->drainSerial(); });
}

void DispatchQueue::drainSerial()
{
    CurrentQueueScope scope(this);
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            // The empty test and the clearing of the flag share one lock, so a task added just
            // afterwards finds m_draining false and starts a new drain.
            if (m_tasks.empty()) {
                m_draining = false;
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs unlocked, so the task may itself add work to this queue.
        task();
    }
}

} // namespace base
