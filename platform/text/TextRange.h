#pragma once

#include <cstddef>
#include <string>

namespace text {

// A range of UTF-16 code units, as every text range of the platform is: `location` is the first unit and
// `length` the number of units.
struct TextRange {
    size_t location { 0 };
    size_t length { 0 };

    bool operator==(const TextRange&) const = default;

    constexpr size_t end() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }
    // Half-open: `end()` itself is outside.
    constexpr bool contains(size_t index) const { return index >= location && index < end(); }
    // The part of this range inside [0, limit).
    [[nodiscard]] constexpr TextRange clampedTo(size_t limit) const
    {
        size_t start = location < limit ? location : limit;
        size_t stop = end() < limit && end() >= location ? end() : limit;
        return { start, stop - start };
    }

    std::string toString() const { return "{" + std::to_string(location) + ", " + std::to_string(length) + "}"; }
};

} // namespace text
