/*
 * Exercises main, global and serial queues together with the groups and semaphores used to
 * coordinate them. Main-queue work runs only while a test drives the loop, and delayed work
 * follows that loop's clock even when it targets a worker queue. Results from workers are
 * therefore usually sent back through the main queue, where the test thread can read them without
 * a lock. Long timeouts are only ceilings for a failing run; a passing one returns as soon as its
 * condition holds.
 */
#include "platform/base/DispatchQueue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/DispatchGroup.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Semaphore.h"
#include "tests/support/HomeAndLoop.h"

namespace {

// The inherited loop belongs to the test thread and moves only when a test calls runUntilIdle,
// runUntil or advance.
class DispatchQueueTest : public testing::Test, protected testing_support::ManualMainLoop {
protected:
};

TEST_F(DispatchQueueTest, MainAsyncRunsOnTheMainLoop)
{
    bool ran = false;
    base::DispatchQueue::main().async([&] {
        ran = true;
        EXPECT_TRUE(loop.isCurrent());
        EXPECT_TRUE(base::DispatchQueue::main().isCurrent());
    });
    // Even when called on the main thread, async queues the work and never runs it inline.
    EXPECT_FALSE(ran);
    loop.runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(DispatchQueueTest, MainAsyncAfterFollowsTheLoopClock)
{
    int ran = 0;
    base::DispatchQueue::main().asyncAfter(0.3, [&] { ++ran; });
    loop.advance(0.29);
    EXPECT_EQ(ran, 0);
    loop.advance(0.01);
    EXPECT_EQ(ran, 1);
}

TEST_F(DispatchQueueTest, WorkerCompletionHopsBackToMain)
{
    std::thread::id workerThread;
    std::thread::id completionThread;
    // A plain bool is enough, since it is both written and tested on the main thread. The worker
    // stores its id before it queues the hop, so that write is visible by then too.
    bool done = false;
    base::DispatchQueue::global().async([&] {
        workerThread = std::this_thread::get_id();
        EXPECT_TRUE(base::DispatchQueue::global().isCurrent());
        base::DispatchQueue::main().async([&] {
            completionThread = std::this_thread::get_id();
            done = true;
        });
    });
    ASSERT_TRUE(loop.runUntil([&] { return done; }, 60));
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_EQ(completionThread, std::this_thread::get_id());
}

TEST_F(DispatchQueueTest, SerialQueueRunsTasksOneAtATimeInOrder)
{
    auto queue = base::DispatchQueue::makeSerial("gif.frame.queue");
    EXPECT_EQ(queue->label(), "gif.frame.queue");
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    constexpr int kTasks = 200;
    for (int i = 0; i < kTasks; ++i) {
        // The index is captured by value because the loop moves on before the task runs. order has
        // no lock of its own and relies on the queue running one task at a time.
        queue->async([&, i] {
            if (++running > 1)
                overlapped = true;
            order.push_back(i);
            --running;
        });
    }
    base::DispatchGroup group;
    // An empty task queued last: on a serial queue its completion means that all 200 earlier tasks
    // are done.
    group.async(*queue, [] {});
    ASSERT_TRUE(group.wait(30));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), size_t(kTasks));
    for (int i = 0; i < kTasks; ++i)
        EXPECT_EQ(order[i], i);
}

TEST_F(DispatchQueueTest, SerialQueueOutlivesItsLastReferenceWhileWorkIsQueued)
{
    bool ran = false;
    base::Semaphore gate;
    {
        auto queue = base::DispatchQueue::makeSerial("short-lived");
        // Holds the queue on its first task, so the second is still waiting when the only outside
        // reference goes away. The gate is opened after that scope ends.
        queue->async([&] { gate.wait(); });
        queue->async([&] { base::DispatchQueue::main().async([&] { ran = true; }); });
    }
    gate.signal();
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 60));
}

TEST_F(DispatchQueueTest, SyncRunsInlineWhereWaitingWouldDeadlock)
{
    int calls = 0;
    // The test thread is the one that runs the loop, so waiting for the loop here would never
    // return; the block has to run in place.
    base::DispatchQueue::main().sync([&] { ++calls; });
    EXPECT_EQ(calls, 1);

    auto queue = base::DispatchQueue::makeSerial("mSyncGroup");
    queue->sync([&] {
        ++calls;
        EXPECT_TRUE(queue->isCurrent());
        // Already on this serial queue, so waiting for a turn would mean waiting for the enclosing
        // block. Inline calls bring the count to 1 + 1 + 1 = 3.
        queue->sync([&] { ++calls; });
    });
    EXPECT_EQ(calls, 3);
}

TEST_F(DispatchQueueTest, SerialSyncWaitsForEarlierTasks)
{
    auto queue = base::DispatchQueue::makeSerial("ordered");
    base::Semaphore gate;
    std::vector<std::string> order;
    queue->async([&] {
        gate.wait();
        order.push_back("async");
    });
    // The signal comes from another thread because this one is about to block in sync behind the
    // gated task.
    std::thread releaser([&] { gate.signal(); });
    queue->sync([&] { order.push_back("sync"); });
    releaser.join();
    EXPECT_EQ(order, (std::vector<std::string> { "async", "sync" }));
}

TEST_F(DispatchQueueTest, MainSyncFromAWorkerWaitsForTheMainLoop)
{
    bool finished = false;
    bool ranOnMain = false;
    std::thread worker([&] {
        base::DispatchQueue::main().sync([&] { ranOnMain = loop.isCurrent(); });
        base::DispatchQueue::main().async([&] { finished = true; });
    });
    // The loop must run before the join: the worker is blocked in sync until its block has run
    // here, and joining first would leave both threads waiting.
    EXPECT_TRUE(loop.runUntil([&] { return finished; }, 60));
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchQueueTest, AsyncAfterOnAWorkerQueueWaitsForTheLoopClock)
{
    auto queue = base::DispatchQueue::makeSerial("delayed");
    bool ran = false;
    queue->asyncAfter(0.3, [&] {
        EXPECT_TRUE(queue->isCurrent());
        base::DispatchQueue::main().async([&] { ran = true; });
    });
    loop.advance(0.2);
    // A zero timeout checks the state without waiting for real time; at 0.2 of 0.3 seconds the
    // task is not yet due.
    EXPECT_FALSE(loop.runUntil([&] { return ran; }, 0));
    loop.advance(0.1);
    // Once due, the task still has to run on its worker and hop back, so this wait needs real
    // time.
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 60));
}

// Uses plain TEST, without the fixture, so that no main loop exists.
TEST(DispatchQueueWithoutLoopTest, MainWorkIsDroppedNotRun)
{
    ASSERT_EQ(base::RunLoop::main(), nullptr);
    std::vector<std::string> logged;
    base::ScopedLogCapture capture([&](std::string_view line) { logged.emplace_back(line); });
    bool ran = false;
    base::DispatchQueue::main().async([&] { ran = true; });
    // With no loop to wait for, sync returns without running the block; each dropped call logs one
    // line.
    base::DispatchQueue::main().sync([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(DispatchQueueTest, GroupNotifiesOnceWhenAllWorkLeaves)
{
    base::DispatchGroup group;
    // A second group tracks the same tasks so the test can wait for them without touching the
    // count under test. Each task leaves group before workers counts it as finished.
    base::DispatchGroup workers;
    std::atomic<int> work = 0;
    for (int i = 0; i < 8; ++i) {
        group.enter();
        workers.async(base::DispatchQueue::global(), [&, group]() mutable {
            ++work;
            group.leave();
        });
    }
    group.enter();
    int notified = 0;
    group.notify(base::DispatchQueue::main(), [&] {
        ++notified;
        EXPECT_TRUE(loop.isCurrent());
    });
    // Still entered once by hand, so notify must not fire even after every worker left.
    ASSERT_TRUE(workers.wait(30));
    // Gives a notification queued too early its chance to run, so the zero below means something.
    loop.runUntilIdle();
    EXPECT_EQ(notified, 0);
    group.leave();
    EXPECT_TRUE(loop.runUntil([&] { return notified == 1; }, 60));
    EXPECT_EQ(work, 8);
    // Notify on an empty group fires right away.
    group.notify(base::DispatchQueue::main(), [&] { ++notified; });
    loop.runUntilIdle();
    EXPECT_EQ(notified, 2);
}

TEST_F(DispatchQueueTest, GroupWaitReportsTimeOutOrSuccess)
{
    base::DispatchGroup group;
    EXPECT_TRUE(group.wait(0));
    group.enter();
    EXPECT_FALSE(group.wait(0));
    // Copies share one count, so leaving through the copy releases the wait on the original.
    std::thread worker([copy = group]() mutable { copy.leave(); });
    EXPECT_TRUE(group.wait(600));
    worker.join();
}

TEST(DispatchGroupDeathTest, LeavingMoreThanEnteredAborts)
{
    // This style runs the death test in a freshly started process instead of a bare fork, which
    // matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    base::DispatchGroup group;
    EXPECT_DEATH(group.leave(), "count > 0");
}

TEST(SemaphoreTest, CountsSignalsAndTimesOut)
{
    base::Semaphore lock(1);
    EXPECT_TRUE(lock.wait(0));
    EXPECT_FALSE(lock.wait(0));
    // Nobody is waiting, so signal returns false, yet the count still goes from 0 back to 1 and
    // the next wait succeeds.
    EXPECT_FALSE(lock.signal());
    EXPECT_TRUE(lock.wait(0));

    base::Semaphore ready;
    std::thread signaller([copy = ready]() mutable { copy.signal(); });
    EXPECT_TRUE(ready.wait(600));
    signaller.join();
}

} // namespace
