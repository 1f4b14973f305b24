/*
 * Checks media times held as a whole value over a timescale, so that 1/30 s and 20/600 s name the
 * same instant. The cases follow a time from construction through sums, rescaling and ordering,
 * then use pairs of times as half-open ranges. Equality looks at the instant alone, so tests that
 * care about the stored form also check timescale or value.
 */
#include "platform/av/Time.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/av/TimeRange.h"

namespace {

using av::Time;
using av::TimeRange;

TEST(TimeTest, ArithmeticIsExactAcrossTimescales)
{
    struct Case {
        const char* name;
        Time result;
        Time expected;
        int32_t expectedTimescale;
    };
    // 1001/30000 + 3/100 becomes 1001/30000 + 900/30000, so the larger scale already serves both;
    // 1/2 - 1/3 has to move to sixths, 3/6 - 2/6.
    const Case cases[] = {
        { "same timescale", Time(1, 30) + Time(2, 30), Time(3, 30), 30 },
        { "common multiple", Time(1, 30) + Time(1, 600), Time(21, 600), 600 },
        { "ntsc plus centiseconds", Time(1001, 30000) + Time(3, 100), Time(1901, 30000), 30000 },
        { "difference", Time(1, 2) - Time(1, 3), Time(1, 6), 6 },
        { "negation", -Time(5, 600), Time(-5, 600), 600 },
        { "multiple", Time(20, 600).multipliedBy(30), Time(1, 1), 600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected) << c.result.toString();
        EXPECT_EQ(c.result.timescale, c.expectedTimescale);
    }
}

TEST(TimeTest, TimescalesWhoseCommonMultipleOverflowUseTheLargerOne)
{
    // The scales share no factor, so their common multiple is near 4.6e18 and cannot fit a 32-bit
    // timescale. At the larger scale the second term rounds to one tick, hence 2.
    Time sum = Time(1, 2147483629) + Time(1, 2147483587);
    EXPECT_EQ(sum.timescale, 2147483629);
    EXPECT_EQ(sum.value, 2);
}

TEST(TimeTest, SecondsAndScaleConversionRoundToNearest)
{
    EXPECT_EQ(Time::fromSeconds(0.1), Time(60, 600));
    EXPECT_EQ(Time::fromSeconds(0.1).timescale, 600);
    EXPECT_EQ(Time::fromSeconds(1.0 / 30, 90000).value, 3000);
    EXPECT_DOUBLE_EQ(Time(150, 600).seconds(), 0.25);
    EXPECT_EQ(Time(1001, 30000).convertScale(600), Time(20, 600));
    // Half a tick rounds away from zero on both sides: 0.5 becomes 1 and -0.5 becomes -1.
    EXPECT_EQ(Time(1, 1200).convertScale(600).value, 1);
    EXPECT_EQ(Time(-1, 1200).convertScale(600).value, -1);
    EXPECT_FALSE(Time::fromSeconds(std::numeric_limits<double>::infinity()).isValid());
}

TEST(TimeTest, InvalidTimesPropagateAndOrderFirst)
{
    Time invalid = Time::invalid();
    EXPECT_FALSE((invalid + Time(1, 30)).isValid());
    EXPECT_FALSE((Time(1, 30) - invalid).isValid());
    EXPECT_FALSE(Time(1, 0).isValid());
    EXPECT_TRUE(std::isnan(invalid.seconds()));
    EXPECT_LT(invalid, Time(-100, 1));
    EXPECT_EQ(invalid, Time::invalid());
}

TEST(TimeTest, ComparisonUsesTheInstantNotTheRepresentation)
{
    EXPECT_EQ(Time(1, 2), Time(300, 600));
    EXPECT_LT(Time(1001, 30000), Time(1, 29));
    EXPECT_GT(Time(INT64_MAX / 2, 1), Time(INT64_MAX / 2, 2));
}

TEST(TimeRangeTest, ContainsIsHalfOpenAndIntersectionClampsToTheOverlap)
{
    // The second member is a duration, so this range covers 1 s up to, but not including, 3 s.
    TimeRange range { Time(1, 1), Time(2, 1) };
    EXPECT_TRUE(range.contains(Time(1, 1)));
    EXPECT_TRUE(range.contains(Time(2999, 1000)));
    EXPECT_FALSE(range.contains(Time(3, 1)));
    EXPECT_EQ(range.intersection({ Time(2, 1), Time(5, 1) }), TimeRange::fromStartToEnd(Time(2, 1), Time(3, 1)));
    // With no overlap the result is empty and sits at the later of the two starts.
    TimeRange disjoint = range.intersection({ Time(10, 1), Time(1, 1) });
    EXPECT_TRUE(disjoint.isEmpty());
    EXPECT_EQ(disjoint.start, Time(10, 1));
}

} // namespace
