/*
 * Checks that a tally's watches count the events added while they are active, including when they
 * nest, move, reset or receive events from several threads.
 */
#include "platform/base/Tally.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(TallyTest, EachWatchCountsFromItsStartUntilItGoes)
{
    base::Tally tally;
    ++tally; // nobody watching: lost
    auto outer = tally.watch();
    ++tally;
    {
        auto inner = tally.watch();
        tally += 3;
        EXPECT_EQ(inner.count(), 3u);
    }
    ++tally;
    // One before the inner watch, three during it and one after: an inner watch takes nothing from
    // the outer.
    EXPECT_EQ(outer.count(), 5u);

    auto moved = std::move(outer);
    ++tally;
    EXPECT_EQ(moved.count(), 6u);
    moved.reset();
    ++tally;
    EXPECT_EQ(moved.count(), 6u) << "a reset watch keeps what it saw";
}

TEST(TallyTest, CountsWhatEveryThreadAdds)
{
    base::Tally tally;
    // Started before the threads, since earlier events would be lost.
    auto watch = tally.watch();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&tally] {
            for (int event = 0; event < 1000; ++event)
                ++tally;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(watch.count(), 4000u);
}

} // namespace
