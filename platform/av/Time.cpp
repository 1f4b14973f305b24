/*
 * Does exact arithmetic on rational media times by bringing both operands to a common timescale,
 * and rounds only where a result does not fit one. Invalid operands are checked first, so they
 * pass through sums and conversions as invalid times and the divisions never see a timescale of 0.
 */
#include "platform/av/Time.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace av {

namespace {

    // value * to / from, rounded to nearest with halves away from zero, computed without overflow.
    int64_t rescale(int64_t value, int64_t to, int64_t from)
    {
        // The product of two 64-bit values fits in 128 bits. Taking 10/600 to timescale 30 gives
        // (300 + 300) / 600 = 1; negative values are negated first because division truncates
        // towards zero, so -10/600 gives -1.
        __int128 scaled = static_cast<__int128>(value) * to;
        __int128 half = from / 2;
        __int128 result = scaled >= 0 ? (scaled + half) / from : -((-scaled + half) / from);
        if (result > std::numeric_limits<int64_t>::max())
            return std::numeric_limits<int64_t>::max();
        if (result < std::numeric_limits<int64_t>::min())
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(result);
    }

    int32_t commonTimescale(int32_t a, int32_t b)
    {
        if (a == b)
            return a;
        // Both timescales are positive 32-bit values, so their multiple fits in 64 bits; 2 and 3
        // give 6, which makes 1/2 + 1/3 exactly 5/6.
        int64_t lcm = std::lcm(static_cast<int64_t>(a), static_cast<int64_t>(b));
        if (lcm <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(lcm);
        return std::max(a, b);
    }

} // namespace

Time Time::fromSeconds(double seconds, int32_t preferredTimescale)
{
    if (!std::isfinite(seconds) || preferredTimescale <= 0)
        return invalid();
    double value = std::round(seconds * preferredTimescale);
    // Just under the 64-bit limit of about 9.22e18, beyond which the cast below would be
    // undefined.
    if (std::fabs(value) >= 9.2e18)
        return invalid();
    return { static_cast<int64_t>(value), preferredTimescale };
}

double Time::seconds() const
{
    if (!isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) / timescale;
}

Time Time::convertScale(int32_t newTimescale) const
{
    if (!isValid() || newTimescale <= 0)
        return invalid();
    if (newTimescale == timescale)
        return *this;
    return { rescale(value, newTimescale, timescale), newTimescale };
}

Time Time::operator+(Time other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    int32_t scale = commonTimescale(timescale, other.timescale);
    return { convertScale(scale).value + other.convertScale(scale).value, scale };
}

Time Time::operator-(Time other) const
{
    return *this + -other;
}

Time Time::multipliedBy(int64_t factor) const
{
    if (!isValid())
        return invalid();
    return { value * factor, timescale };
}

std::strong_ordering Time::operator<=>(const Time& other) const
{
    // Comparing the flags puts false before true, so an invalid time is the lesser one and two
    // invalid times are equal.
    if (!isValid() || !other.isValid())
        return isValid() <=> other.isValid();
    // Cross-multiplying avoids rounding, and positive timescales keep the order: 1/2 against
    // 300/600 compares 600 with 600.
    __int128 left = static_cast<__int128>(value) * other.timescale;
    __int128 right = static_cast<__int128>(other.value) * timescale;
    return left <=> right;
}

std::string Time::toString() const
{
    if (!isValid())
        return "invalid";
    return std::to_string(value) + "/" + std::to_string(timescale) + " (" + std::to_string(seconds()) + " s)";
}

} // namespace av
