#pragma once

#include <cstdint>
#include <string>

namespace base {

// A moment in wall-clock time, as seconds since 1970-01-01 00:00 UTC. For stamps, ids and "is today";
// delays and animations use Clock, which never jumps. Plain value; any thread.
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970)
        : m_seconds(secondsSince1970)
    {
    }

    static Date now();

    double secondsSince1970() const { return m_seconds; }
    // Truncated toward zero, as ids and file stems use them; 0 for dates that do not fit (NaN, infinity).
    std::int64_t wholeSecondsSince1970() const;
    std::int64_t millisecondsSince1970() const;

    // Same calendar day as `reference` in the local time zone.
    bool isSameLocalDay(Date reference) const;
    bool isToday() const { return isSameLocalDay(now()); }

    // "yyyy-MM-ddTHH:mm:ss.SSSZ" in UTC; empty for dates beyond the calendar.
    std::string iso8601Utc() const;

    auto operator<=>(const Date&) const = default;

private:
    double m_seconds { 0 };
};

// Makes Date::now() return a fixed moment for its lifetime, so tests of daily limits control "today".
class ScopedFixedNow {
public:
    explicit ScopedFixedNow(Date);
    ~ScopedFixedNow();
    ScopedFixedNow(const ScopedFixedNow&) = delete;
    ScopedFixedNow& operator=(const ScopedFixedNow&) = delete;
    void set(Date);

private:
    bool m_wasFixed;
    double m_previous;
};

} // namespace base
