#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace av {

// A media time as a rational number: value / timescale seconds, so frame times add up without drift. A
// timescale of 0 marks an invalid time (the result of arithmetic on an invalid operand). Times compare by
// the instant they stand for, so 1/2 equals 300/600. A plain value.
struct Time {
    int64_t value { 0 };
    int32_t timescale { 0 };

    // The timescale the app uses for times built from seconds.
    static constexpr int32_t kPreferredTimescale = 600;

    constexpr Time() = default;
    constexpr Time(int64_t value, int32_t timescale)
        : value(value)
        , timescale(timescale > 0 ? timescale : 0)
    {
    }

    static constexpr Time zero() { return { 0, 1 }; }
    static constexpr Time invalid() { return {}; }
    // Rounded to the nearest step of the timescale; invalid for a non-finite number.
    static Time fromSeconds(double seconds, int32_t preferredTimescale = kPreferredTimescale);

    bool isValid() const { return timescale > 0; }
    double seconds() const;
    // The same instant in another timescale, rounded to the nearest step (halves away from zero).
    [[nodiscard]] Time convertScale(int32_t newTimescale) const;

    // Sums and differences are exact in the least common multiple of both timescales when that fits,
    // otherwise rounded into the larger timescale.
    Time operator+(Time) const;
    Time operator-(Time) const;
    Time operator-() const { return isValid() ? Time { -value, timescale } : invalid(); }
    Time& operator+=(Time other) { return *this = *this + other; }
    Time& operator-=(Time other) { return *this = *this - other; }
    // The time times a whole number, in the same timescale.
    Time multipliedBy(int64_t factor) const;

    // Invalid times order before every valid time and equal each other.
    std::strong_ordering operator<=>(const Time&) const;
    bool operator==(const Time& other) const { return (*this <=> other) == std::strong_ordering::equal; }

    std::string toString() const;
};

} // namespace av
