#include "platform/base/ThreadPool.h"

#include "platform/base/HelpedTask.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Other tests' tasks on the shared pool would take its threads.
bool waitForIdlePool()
{
    auto& pool = base::ThreadPool::shared();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.unfinishedTaskCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(ParallelForTest, CoversEveryIndexExactlyOnce)
{
    struct Case {
        size_t count;
        size_t grain;
    };
    for (Case c :
        { Case { 0, 1 }, Case { 1, 1 }, Case { 7, 100 }, Case { 1000, 1 }, Case { 1080, 16 }, Case { 12345, 0 } }) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " grain " << c.grain);
        std::vector<std::atomic<int>> hits(c.count);
        std::mutex mutex;
        std::vector<std::pair<size_t, size_t>> bands;
        base::parallelFor(c.count, c.grain, [&](size_t begin, size_t end) {
            {
                std::lock_guard lock(mutex);
                bands.emplace_back(begin, end);
            }
            for (size_t i = begin; i < end; ++i)
                ++hits[i];
        });
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(hits[i], 1) << "index " << i;
        // Bands hold at least the grain of items; only the last may be shorter.
        std::sort(bands.begin(), bands.end());
        for (size_t i = 0; i + 1 < bands.size(); ++i)
            EXPECT_GE(bands[i].second - bands[i].first, c.grain);
        // Enough bands for every thread a parallelFor works on, where the grain allows.
        size_t grain = std::max<size_t>(c.grain, 1);
        EXPECT_GE(bands.size(), std::min((c.count + grain - 1) / grain, base::parallelForThreadCount()));
    }
}

TEST(ParallelForTest, WorksOnNoMoreThreadsThanThePoolHas)
{
    // The caller and every worker would be one thread more than the CPUs.
    auto& pool = base::ThreadPool::shared();
    ASSERT_TRUE(waitForIdlePool()) << "work of another test still runs";
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    bool allArrived = false;
    std::optional<size_t> helpers;
    // Each band waits until every thread the call may use has taken one, so every helper it asked for is
    // seen however slowly they start; the helpers are then all still unfinished on the pool.
    base::parallelFor(base::parallelForThreadCount() * 8, 1, [&](size_t, size_t) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        arrived.notify_all();
        bool all = arrived.wait_for(
            lock, std::chrono::seconds(30), [&] { return threads.size() >= base::parallelForThreadCount(); });
        allArrived = allArrived || all;
        if (all && !helpers)
            helpers = pool.unfinishedTaskCount();
    });
    EXPECT_TRUE(allArrived);
    EXPECT_LE(threads.size(), pool.threadCount());
    ASSERT_TRUE(helpers);
    EXPECT_LE(*helpers + 1, pool.threadCount()) << "helpers the call asked the pool for";
}

TEST(ParallelForTest, FinishesOnTheCallerWhileEveryPoolThreadIsBusy)
{
    // Every worker waits at the gate; the call must not wait for them. The gate is shared with the workers, so
    // it outlives this test even if one of them has not reached it yet.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        size_t held = 0;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    auto& pool = base::ThreadPool::shared();
    for (size_t i = 0; i < pool.threadCount(); ++i)
        pool.submit([gate] {
            std::unique_lock lock(gate->mutex);
            ++gate->held;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
            --gate->held;
        });
    bool allHeld = false;
    {
        std::unique_lock lock(gate->mutex);
        allHeld
            = gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->held == pool.threadCount(); });
    }
    EXPECT_TRUE(allHeld);
    if (allHeld) {
        std::thread::id caller = std::this_thread::get_id();
        std::set<std::thread::id> threads;
        size_t covered = 0;
        base::parallelFor(1000, 1, [&](size_t begin, size_t end) {
            threads.insert(std::this_thread::get_id());
            covered += end - begin;
        });
        EXPECT_EQ(covered, 1000u);
        EXPECT_EQ(threads, std::set<std::thread::id> { caller });
    }
    std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->changed.notify_all();
}

TEST(ParallelForTest, SmallRangesRunInlineOnTheCaller)
{
    std::thread::id caller = std::this_thread::get_id();
    std::set<std::thread::id> threads;
    base::parallelFor(10, 64, [&](size_t begin, size_t end) {
        EXPECT_EQ(begin, 0u);
        EXPECT_EQ(end, 10u);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads, std::set<std::thread::id> { caller });
}

TEST(ParallelForTest, NestedCallsFromEveryPoolThreadFinish)
{
    // Each outer band blocks a pool thread in an inner parallelFor; without the caller working through its
    // own bands this would wait forever on a pool with no free thread.
    size_t outer = base::ThreadPool::shared().threadCount() * 4;
    std::atomic<size_t> total = 0;
    base::parallelFor(outer, 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            base::parallelFor(1000, 1, [&](size_t b, size_t e) { total += e - b; });
    });
    EXPECT_EQ(total, outer * 1000);
}

TEST(ThreadPoolTest, DestructionFinishesQueuedTasks)
{
    std::atomic<int> ran = 0;
    {
        base::ThreadPool pool(2);
        for (int i = 0; i < 100; ++i)
            pool.submit([&] {
                EXPECT_TRUE(base::ThreadPool::isWorkerThread());
                ++ran;
            });
    }
    EXPECT_EQ(ran, 100);
    EXPECT_FALSE(base::ThreadPool::isWorkerThread());
}

// A gate a pool task waits at until the test opens it; shared, so it outlives the test whatever happens.
struct TaskGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void enterAndWait()
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    bool waitUntilEntered()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(ThreadPoolTest, StopLetsWorkInHandFinishAndTakesNothingNew)
{
    base::ThreadPool pool(1);
    auto gate = std::make_shared<TaskGate>();
    auto ran = std::make_shared<std::vector<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    auto note = [ran, mutex](std::string what) {
        std::lock_guard lock(*mutex);
        ran->push_back(std::move(what));
    };
    pool.submit([&pool, gate, note] {
        gate->enterAndWait();
        note("running");
        // What running work submits still runs while the pool stops: a serial queue's next task, say.
        pool.submit([note] { note("submitted by running work"); });
    });
    pool.submit([note] { note("queued"); });
    ASSERT_TRUE(gate->waitUntilEntered());
    std::thread opener([gate] { gate->release(); });
    EXPECT_TRUE(pool.stop(60)) << "nothing was left running";
    opener.join();
    pool.submit([note] { note("submitted after the stop"); });
    std::lock_guard lock(*mutex);
    EXPECT_EQ(*ran, (std::vector<std::string> { "running", "queued", "submitted by running work" }));
}

TEST(ThreadPoolTest, StopGivesUpOnWorkThatOutlastsTheGraceAndDropsTheQueue)
{
    auto gate = std::make_shared<TaskGate>();
    auto queuedRan = std::make_shared<std::atomic<bool>>(false);
    base::ThreadPool pool(1);
    pool.submit([gate] { gate->enterAndWait(); });
    pool.submit([queuedRan] { *queuedRan = true; });
    ASSERT_TRUE(gate->waitUntilEntered());
    EXPECT_FALSE(pool.stop(0)) << "the gated task still runs";
    pool.submit([queuedRan] { *queuedRan = true; });
    gate->release();
    // The pool's destructor joins the freed worker; what was queued behind the gate never ran.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.unfinishedTaskCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(pool.unfinishedTaskCount(), 0u);
    EXPECT_FALSE(*queuedRan);
}

TEST(ThreadPoolTest, SubmitCopiesRunsEveryCopy)
{
    // Fewer copies than workers wake some of them, as many or more wake all; none waits for another submit.
    for (size_t copies : { size_t(0), size_t(1), size_t(3), size_t(7) }) {
        SCOPED_TRACE(testing::Message() << copies << " copies");
        std::mutex mutex;
        std::condition_variable changed;
        size_t ran = 0;
        bool allRan = false;
        {
            base::ThreadPool pool(3);
            pool.submitCopies(
                [&] {
                    std::lock_guard lock(mutex);
                    ++ran;
                    changed.notify_all();
                },
                copies);
            std::unique_lock lock(mutex);
            allRan = changed.wait_for(lock, std::chrono::seconds(30), [&] { return ran >= copies; });
        }
        // The pool is gone: any copy too many has run as well.
        EXPECT_TRUE(allRan);
        EXPECT_EQ(ran, copies);
    }
}

// Whoever starts the work first does it, exactly once, and take() always ends with its result: the pool's
// thread when it was free, the caller when every pool thread was busy or the pool had stopped.
TEST(HelpedTaskTest, TheWorkRunsOnceOnWhicheverThreadStartsItFirst)
{
    enum class Pool { free, busy, stopped };
    for (Pool state : { Pool::free, Pool::busy, Pool::stopped }) {
        SCOPED_TRACE(int(state));
        base::ThreadPool pool(1);
        std::mutex mutex;
        std::condition_variable changed;
        bool blocked = false, release = false, started = false;
        if (state == Pool::busy) {
            pool.submit([&] {
                std::unique_lock lock(mutex);
                blocked = true;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            });
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return blocked; });
        }
        if (state == Pool::stopped) {
            ASSERT_TRUE(pool.stop(30));
        }
        std::atomic<int> runs { 0 };
        auto task = base::HelpedTask<std::thread::id>::start(
            [&] {
                ++runs;
                std::lock_guard lock(mutex);
                started = true;
                changed.notify_all();
                return std::this_thread::get_id();
            },
            pool);
        if (state == Pool::free) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return started; });
        }
        auto ranOn = task->take();
        EXPECT_EQ(ranOn == std::this_thread::get_id(), state != Pool::free);
        {
            std::lock_guard lock(mutex);
            release = true;
            changed.notify_all();
        }
        if (state != Pool::stopped) {
            ASSERT_TRUE(pool.stop(30));
        }
        EXPECT_EQ(runs.load(), 1);
    }
}

} // namespace

TEST(ThreadPoolTest, ThreadCountFollowsSettingAffinityAndQuota)
{
    struct Case {
        const char* name;
        std::optional<std::string_view> setting;
        size_t allowedCpus;
        std::optional<double> quota;
        size_t expected;
    };
    const Case cases[] = {
        { "all CPUs", std::nullopt, 8, std::nullopt, 8 },
        { "affinity of two", std::nullopt, 2, std::nullopt, 2 },
        { "quota below the mask, rounded up", std::nullopt, 8, 2.5, 3 },
        { "quota above the mask", std::nullopt, 4, 16.0, 4 },
        { "one CPU still gets two workers", std::nullopt, 1, 0.5, 2 },
        { "setting wins", "3", 8, 2.0, 3 },
        { "setting of one is honoured", "1", 8, std::nullopt, 1 },
        { "zero setting ignored", "0", 6, std::nullopt, 6 },
        { "malformed setting ignored", "4x", 6, std::nullopt, 6 },
        { "negative setting ignored", "-2", 6, std::nullopt, 6 },
        { "fractional setting ignored", "2.5", 6, std::nullopt, 6 },
        { "empty setting ignored", "", 5, std::nullopt, 5 },
        { "setting held to four a CPU", "100000", 6, std::nullopt, 24 },
        { "setting beyond any count held too", "18446744073709551615", 2, std::nullopt, 8 },
        { "four a CPU of the mask, not of the quota", "64", 16, 2.0, 64 },
        { "never more than 256", "1000000000", 512, std::nullopt, 256 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::threadCountFor(c.setting, c.allowedCpus, c.quota), c.expected);
    }
}
