/*
 * Drives timers on a run loop whose clock moves only when a test calls advance, so due times are
 * exact and no test sleeps. The callbacks change local counters or lists, which the tests read
 * between advances. Beyond plain firing, the cases cover restarting, stopping from within a
 * callback, and a timer or loop that is destroyed while a fire is still pending.
 */
#include "platform/base/Timer.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/base/Clock.h"

namespace {

class TimerTest : public testing::Test {
protected:
    // Must stay ahead of loop: members are initialised in declaration order and loop is built from
    // clock.
    base::ManualClock clock;
    base::RunLoop loop { clock };
};

TEST_F(TimerTest, OneShotFiresOnceThenIsInactive)
{
    base::Timer timer(loop);
    int fired = 0;
    timer.start(0.8, base::Timer::Repeats::No, [&] { ++fired; });
    EXPECT_TRUE(timer.isActive());
    loop.advance(0.7);
    EXPECT_EQ(fired, 0);
    // As doubles, 0.7 + 0.1 comes out just under 0.8, yet the timer must count as due here.
    loop.advance(0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
    loop.advance(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RepeatingFiresEveryIntervalUntilStopped)
{
    base::Timer timer(loop);
    int fired = 0;
    timer.start(0.125, base::Timer::Repeats::Yes, [&] {
        if (++fired == 4)
            timer.stop();
    });
    loop.advance(0.25);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(timer.isActive());
    // Ten seconds would hold 80 intervals, so a count of 4 shows that stop() inside the callback
    // also ends fires due within the same advance.
    loop.advance(10);
    EXPECT_EQ(fired, 4);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(TimerTest, RestartReplacesThePendingFire)
{
    base::Timer timer(loop);
    std::vector<std::string> fired;
    timer.start(1, base::Timer::Repeats::No, [&] { fired.push_back("first"); });
    loop.advance(0.5);
    timer.start(1, base::Timer::Repeats::No, [&] { fired.push_back("second"); });
    // Now at 1.25: the first start was due at 1, the second is due at 1.5.
    loop.advance(0.75);
    EXPECT_TRUE(fired.empty());
    loop.advance(0.25);
    EXPECT_EQ(fired, std::vector<std::string> { "second" });
}

TEST_F(TimerTest, DestroyingTheOwnerCancels)
{
    struct Owner {
        int* fired;
        base::Timer timer;
        Owner(base::RunLoop& loop, int* counter)
            : fired(counter)
            , timer(loop)
        {
            timer.start(1, base::Timer::Repeats::Yes, [this] { ++*fired; });
        }
    };
    int fired = 0;
    auto owner = std::make_unique<Owner>(loop, &fired);
    loop.advance(1);
    owner.reset();
    loop.advance(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, OwnerMayDestroyTheTimerFromItsCallback)
{
    auto timer = std::make_unique<base::Timer>(loop);
    int fired = 0;
    timer->start(1, base::Timer::Repeats::Yes, [&] {
        ++fired;
        // Comes last in the callback, since destroying the timer may destroy the running lambda
        // and its captures.
        timer.reset();
    });
    loop.advance(3);
    EXPECT_EQ(fired, 1);
}

TEST(TimerWithoutLoopTest, UsesTheMainLoopAndSurvivesIt)
{
    base::ManualClock clock;
    // Built before a main loop is installed and outliving it, so the loop has to be found later
    // than construction.
    base::Timer timer;
    int fired = 0;
    {
        base::RunLoop loop(clock);
        base::ScopedMainRunLoop installed(loop);
        timer.start(1, base::Timer::Repeats::Yes, [&] { ++fired; });
        loop.advance(1);
        EXPECT_EQ(fired, 1);
    }
    // The loop is gone; the timer must neither fire nor touch it when stopped or destroyed.
    EXPECT_FALSE(timer.isActive());
    timer.stop();
}

} // namespace
