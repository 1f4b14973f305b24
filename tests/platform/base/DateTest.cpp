/*
 * Checks conversion of seconds since 1970 to whole units and UTC text, comparison by local
 * calendar day, and the replaceable current time. Local-day results depend on the process time
 * zone, so that test pins TZ first and then fixes the current time; both are undone when their
 * scopes end.
 */
#include "platform/base/Date.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Runs the test body in a fixed time zone so local-day boundaries are known.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The text is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ"))
            m_previous = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed TZ for later local-time conversions.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, in which case the destructor removes it instead of
    // restoring a value.
    std::optional<std::string> m_previous;
};

TEST(DateTest, SecondsAndMillisecondsTruncate)
{
    base::Date date(1700000000.9876);
    EXPECT_EQ(date.wholeSecondsSince1970(), 1700000000);
    EXPECT_EQ(date.millisecondsSince1970(), 1700000000987);
    for (double bad : { std::nan(""), std::numeric_limits<double>::infinity(), 1e300 }) {
        EXPECT_EQ(base::Date(bad).millisecondsSince1970(), 0);
        EXPECT_EQ(base::Date(bad).iso8601Utc(), "");
        EXPECT_FALSE(base::Date(bad).isSameLocalDay(base::Date(0)));
    }
}

TEST(DateTest, IsTodayUsesTheLocalTimeZone)
{
    ScopedTimeZone zone("Asia/Tokyo"); // UTC+9, no daylight saving
    // 2023-11-14 23:30 local is 14:30 UTC; 2023-11-15 00:30 local is an hour later.
    base::Date lateEvening(1699972200);
    base::Date afterMidnight(1699972200 + 3600);
    // 00:30 local on the 14th, but 15:30 UTC on the 13th. Comparing UTC days would therefore get
    // both this pair and the previous one wrong.
    base::Date earlyMorning(1699972200 - 23 * 3600);
    EXPECT_FALSE(lateEvening.isSameLocalDay(afterMidnight));
    EXPECT_TRUE(lateEvening.isSameLocalDay(earlyMorning));

    base::ScopedFixedNow now(afterMidnight);
    EXPECT_TRUE(base::Date(afterMidnight.secondsSince1970() + 60).isToday());
    EXPECT_FALSE(lateEvening.isToday());
    now.set(lateEvening);
    EXPECT_TRUE(earlyMorning.isToday());
}

TEST(DateTest, Iso8601InUtc)
{
    EXPECT_EQ(base::Date(0).iso8601Utc(), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(base::Date(1700000000.25).iso8601Utc(), "2023-11-14T22:13:20.250Z");
    // Times before 1970 round down to the second: -0.5 is second -1 plus 500 ms.
    EXPECT_EQ(base::Date(-0.5).iso8601Utc(), "1969-12-31T23:59:59.500Z");
}

TEST(DateTest, NowIsWallClockUnlessFixed)
{
    double system = static_cast<double>(std::time(nullptr));
    EXPECT_NEAR(base::Date::now().secondsSince1970(), system, 5);
    {
        base::ScopedFixedNow fixed(base::Date(12));
        EXPECT_EQ(base::Date::now(), base::Date(12));
    }
    EXPECT_NEAR(base::Date::now().secondsSince1970(), system, 5);
}

} // namespace
