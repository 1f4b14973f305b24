#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace testing_support {

// The largest difference of any channel (r, g, b, a) between two pictures of the same size, read through
// `first(x, y)` and `second(x, y)`.
template<class FirstAt, class SecondAt>
int largestChannelDifference(std::size_t width, std::size_t height, FirstAt first, SecondAt second)
{
    int largest = 0;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            auto p = first(x, y);
            auto q = second(x, y);
            largest = std::max(
                { largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a) });
        }
    }
    return largest;
}

} // namespace testing_support
