/*
 * Drives a run loop on a manual clock, so the order and due times of tasks and timers can be
 * checked without real delays. Closures given to the loop append to a list or set a flag; the test
 * then turns the loop with runUntilIdle, advance, runUntil or run and compares what was noted.
 * Later tests replace the host the loop waits through, post or stop from a second thread, and
 * install main loops by scope.
 */
#include "platform/base/RunLoop.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"

namespace {

struct Fired {
    std::string name;
    double at;
    // Due times are sums of decimal fractions; compare them as times, not bit patterns.
    bool operator==(const Fired& other) const { return name == other.name && std::abs(at - other.at) < 1e-9; }
};

std::ostream& operator<<(std::ostream& out, const Fired& f)
{
    return out << f.name << "@" << f.at;
}

class RunLoopTest : public testing::Test {
protected:
    // Declared before the loop, which is built on it, so it also outlives the loop. Recorded times
    // have the starting 100 subtracted.
    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    std::vector<Fired> fired;

    // The closure reads the clock when it runs, not when it is made, so the entry holds the moment
    // of firing. It captures the fixture, which must outlive the loop's use of it.
    std::function<void()> record(std::string name)
    {
        return [this, name] { fired.push_back({ name, clock.now() - 100 }); };
    }
};

TEST_F(RunLoopTest, RunUntilIdleRunsPostedTasksInOrderIncludingTasksTheyPost)
{
    loop.post(record("a"));
    loop.post([this] {
        fired.push_back({ "b", 0 });
        // Posted while the loop is draining, so it queues behind "c" yet still belongs to the same
        // runUntilIdle call: three posts plus this one make the count of 4.
        loop.post(record("d"));
    });
    loop.post(record("c"));
    EXPECT_EQ(loop.runUntilIdle(), 4u);
    EXPECT_EQ(fired, (std::vector<Fired> { { "a", 0 }, { "b", 0 }, { "c", 0 }, { "d", 0 } }));
    EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST_F(RunLoopTest, AdvanceFiresEachTimerAtItsDueTimeInTimeOrder)
{
    loop.postAfter(0.3, record("0.3"));
    loop.postAfter(0.1, record("0.1"));
    loop.postAfter(0.2, [this] {
        fired.push_back({ "0.2", clock.now() - 100 });
        // Work a timer posts runs before any later timer.
        loop.post(record("posted by 0.2"));
        // Due at 0.2 + 0.05 = 0.25, ahead of the 0.3 timer scheduled earlier. A loop that fixed
        // its list of due timers when advance began would miss it or fire it late.
        loop.postAfter(0.05, record("0.25"));
    });
    loop.postAfter(5, record("5"));
    loop.advance(1);
    EXPECT_EQ(fired,
        (std::vector<Fired> {
            { "0.1", 0.1 }, { "0.2", 0.2 }, { "posted by 0.2", 0.2 }, { "0.25", 0.25 }, { "0.3", 0.3 } }));
    // The clock ends at the full 100 + 1, not at the last timer fired, and the timer due at 5
    // stays pending.
    EXPECT_DOUBLE_EQ(clock.now(), 101);
}

TEST_F(RunLoopTest, TimersDueTogetherFireInSchedulingOrder)
{
    loop.postAfter(0.5, record("first"));
    loop.postAfter(0.5, record("second"));
    loop.postAfter(0, record("zero"));
    // If the -3 were kept as a due time, this timer would sort ahead of "zero"; held to zero, it
    // ties with it and scheduling order decides.
    loop.postAfter(-3, record("negative counts as zero"));
    loop.runUntilIdle();
    EXPECT_EQ(fired, (std::vector<Fired> { { "zero", 0 }, { "negative counts as zero", 0 } }));
    loop.advance(0.5);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[2].name, "first");
    EXPECT_EQ(fired[3].name, "second");
}

TEST_F(RunLoopTest, NothingFiresBeforeItsTime)
{
    loop.postAfter(0.3, record("save"));
    loop.advance(0.299);
    EXPECT_TRUE(fired.empty());
    loop.advance(0.001);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(RunLoopTest, CancelledTimersDoNotFire)
{
    base::TimerId later = loop.postAfter(1, record("cancelled"));
    // Declared ahead of the timer because the callback names it by reference. The callback first
    // runs inside advance, when the returned id has already been stored.
    base::TimerId self = 0;
    self = loop.scheduleRepeating(0.25, [&] {
        fired.push_back({ "tick", clock.now() - 100 });
        loop.cancelTimer(self);
    });
    loop.postAfter(0.5, [&] { loop.cancelTimer(later); });
    EXPECT_TRUE(loop.isTimerScheduled(later));
    loop.advance(2);
    EXPECT_EQ(fired, (std::vector<Fired> { { "tick", 0.25 } }));
    EXPECT_FALSE(loop.isTimerScheduled(later));
    // Cancelling a timer that is already cancelled, or an id this test was never given, has to be
    // harmless.
    loop.cancelTimer(later);
    loop.cancelTimer(12345);
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsBeat)
{
    loop.scheduleRepeating(1, record("tick"));
    loop.advance(3.5);
    EXPECT_EQ(fired, (std::vector<Fired> { { "tick", 1 }, { "tick", 2 }, { "tick", 3 } }));
    // A loop that was busy for several beats fires once, then continues on the original beat.
    fired.clear();
    // Moves time from 3.5 to 6.2 without turning the loop, so the beats at 4, 5 and 6 pass
    // unserved. They collapse into one tick at 6.2. The next is due at 7, not 7.2, and the advance
    // to 7.1 tells the two apart.
    clock.advance(2.7);
    loop.runUntilIdle();
    loop.advance(0.9);
    EXPECT_EQ(fired, (std::vector<Fired> { { "tick", 6.2 }, { "tick", 7 } }));
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerCannotStarveTheLoop)
{
    int ticks = 0;
    loop.scheduleRepeating(0, [&] { ++ticks; });
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 0);
    // The zero interval is raised to the minimum, so time must pass before a tick is due. The
    // extra half interval keeps the tenth beat clear of rounding at the edge.
    loop.advance(base::RunLoop::kMinimumRepeatInterval * 10.5);
    EXPECT_EQ(ticks, 10);
}

TEST_F(RunLoopTest, RunUntilWaitsForPostsFromOtherThreads)
{
    std::atomic<bool> done = false;
    std::thread worker([&] { loop.post([&] { done = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return done.load(); }, 60));
    worker.join();
}

TEST_F(RunLoopTest, RunUntilReportsTimeOut)
{
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0));
    // Work already queued still runs before the verdict.
    bool ran = false;
    loop.post([&] { ran = true; });
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 0));
}

TEST_F(RunLoopTest, BeforeWaitingObserversRunWhenTheLoopRunsOutOfWork)
{
    std::vector<std::string> events;
    int passes = 0;
    // The first pass posts a task, so the loop runs it and then calls the observer again, giving
    // the second "display". The pass counter stops the observer from posting each time, which
    // would keep the loop from going idle.
    auto id = loop.addBeforeWaitingObserver([&] {
        events.push_back("display");
        // Work scheduled by the pass is picked up before the loop idles.
        if (++passes == 1)
            loop.post([&] { events.push_back("follow-up"); });
    });
    loop.post([&] { events.push_back("task 1"); });
    loop.post([&] { events.push_back("task 2"); });
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string> { "task 1", "task 2", "display", "follow-up", "display" }));
    loop.removeBeforeWaitingObserver(id);
    events.clear();
    loop.runUntilIdle();
    EXPECT_TRUE(events.empty());
}

// Notes each timeout and returns at once instead of blocking, so run() comes straight back from a
// wait. The onWait hook lets a test act at the moment the loop has nothing to do.
class RecordingHost : public base::RunLoopHost {
public:
    std::vector<std::optional<double>> waits;
    std::atomic<int> wakes { 0 };
    std::function<void()> onWait;

    void waitForEvents(std::optional<double> timeout) override
    {
        waits.push_back(timeout);
        if (onWait)
            onWait();
    }
    void wake() override { ++wakes; }
};

TEST_F(RunLoopTest, RunWaitsThroughTheHostUntilStopped)
{
    RecordingHost host;
    loop.setHost(&host);
    loop.postAfter(2, [] {});
    int waited = 0;
    host.onWait = [&] {
        // The host delivers an OS event on its first wait; the second ends the run.
        if (++waited == 1)
            loop.post([] {});
        else
            loop.stop();
    };
    int wakesBefore = host.wakes;
    loop.run();
    ASSERT_EQ(host.waits.size(), 2u);
    // The manual clock has not moved since the timer was set, so the first wait is bounded by its
    // whole delay of 2.
    EXPECT_EQ(host.waits[0], std::optional<double>(2));
    EXPECT_GT(host.wakes, wakesBefore);
    // The host is a local that dies before the fixture's loop, so the loop must let go of it here.
    loop.setHost(nullptr);
}

TEST_F(RunLoopTest, StopFromAnotherThreadEndsRun)
{
    std::atomic<bool> started = false;
    // Set by a task the loop runs, so the other thread cannot call stop before run() is under way.
    loop.post([&] { started = true; });
    std::thread stopper([&] {
        while (!started) { }
        loop.stop();
    });
    loop.run();
    stopper.join();
    EXPECT_TRUE(started);
}

TEST(ScopedMainRunLoopTest, InstallsAndRestoresTheMainLoop)
{
    base::ManualClock clock;
    base::RunLoop outer(clock);
    base::RunLoop inner(clock);
    // Restoring is checked against whatever was installed beforehand, not against null.
    base::RunLoop* before = base::RunLoop::main();
    {
        base::ScopedMainRunLoop installOuter(outer);
        EXPECT_EQ(base::RunLoop::main(), &outer);
        {
            base::ScopedMainRunLoop installInner(inner);
            EXPECT_EQ(base::RunLoop::main(), &inner);
        }
        EXPECT_EQ(base::RunLoop::main(), &outer);
    }
    EXPECT_EQ(base::RunLoop::main(), before);
}

TEST(ScopedMainRunLoopTest, PostingToMainWithoutALoopFails)
{
    // Holds only while no earlier test in the process leaves a main loop installed.
    EXPECT_EQ(base::RunLoop::main(), nullptr);
    EXPECT_FALSE(base::RunLoop::postToMain([] {}));
    EXPECT_FALSE(base::RunLoop::postAfterOnMain(1, [] {}).has_value());
}

} // namespace
