/*
 * Reads the wall clock and turns a count of seconds into integers, a day comparison or UTC text.
 * Two atomics hold an override that now() checks before the system clock and that a scope sets and
 * later puts back. Conversions check their range first, so NaN and infinity give 0, false or empty
 * text.
 */
#include "platform/base/Date.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace base {

namespace {

    std::atomic<bool> s_nowIsFixed = false;
    std::atomic<double> s_fixedNow = 0;

    // About 300 million years either way: every calendar date, and far inside what time_t and int64
    // milliseconds hold, so stored values from untrusted files cannot overflow a conversion.
    constexpr double kLargestSeconds = 1e16;

    bool isCalendarTime(double seconds)
    {
        return std::isfinite(seconds) && std::fabs(seconds) < kLargestSeconds;
    }

    std::int64_t truncated(double value)
    {
        // The bound sits just under the int64 maximum of about 9.22e18; casting a double beyond
        // that maximum is undefined behaviour.
        return std::isfinite(value) && std::fabs(value) < 9e18 ? static_cast<std::int64_t>(value) : 0;
    }

} // namespace

ScopedFixedNow::ScopedFixedNow(Date date)
    : m_wasFixed(s_nowIsFixed)
    , m_previous(s_fixedNow)
{
    set(date);
}

// Puts back what the constructor saved, so nested scopes must end in reverse order of creation.
ScopedFixedNow::~ScopedFixedNow()
{
    s_fixedNow = m_previous;
    s_nowIsFixed = m_wasFixed;
}

void ScopedFixedNow::set(Date date)
{
    // The moment is stored before the flag, so a thread that sees the first override also sees its
    // time.
    s_fixedNow = date.secondsSince1970();
    s_nowIsFixed = true;
}

Date Date::now()
{
    if (s_nowIsFixed)
        return Date(s_fixedNow);
    using namespace std::chrono;
    return Date(duration<double>(system_clock::now().time_since_epoch()).count());
}

std::int64_t Date::wholeSecondsSince1970() const
{
    return truncated(m_seconds);
}

std::int64_t Date::millisecondsSince1970() const
{
    return truncated(m_seconds * 1000);
}

bool Date::isSameLocalDay(Date reference) const
{
    if (!isCalendarTime(m_seconds) || !isCalendarTime(reference.m_seconds))
        return false;
    auto localDay = [](double seconds, std::tm& out) {
        // floor keeps times before 1970 on their own day: -0.5 becomes -1, where a plain cast
        // would give 0.
        std::time_t time = static_cast<std::time_t>(std::floor(seconds));
        return localtime_r(&time, &out) != nullptr;
    };
    std::tm mine {};
    std::tm theirs {};
    if (!localDay(m_seconds, mine) || !localDay(reference.m_seconds, theirs))
        return false;
    return mine.tm_year == theirs.tm_year && mine.tm_yday == theirs.tm_yday;
}

std::string Date::iso8601Utc() const
{
    if (!isCalendarTime(m_seconds))
        return {};
    double whole = std::floor(m_seconds);
    // Because whole was floored, the fraction is never negative: -0.25 gives whole -1 and 750 ms,
    // printed as 23:59:59.750.
    int milliseconds = static_cast<int>((m_seconds - whole) * 1000);
    std::time_t time = static_cast<std::time_t>(whole);
    std::tm utc {};
    if (!gmtime_r(&time, &utc))
        return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, milliseconds);
    return buffer;
}

} // namespace base
