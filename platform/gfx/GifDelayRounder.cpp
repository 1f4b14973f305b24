#include "platform/gfx/GifDelayRounder.h"

#include <algorithm>
#include <cmath>

namespace gfx {

int GifDelayRounder::centiseconds(double seconds)
{
    double wanted = std::max(0.0, seconds) * 100;
    double exact = wanted + m_carried;
    double written = std::clamp(std::round(exact), 0.0, double(kLongestDelay));
    // Frames of 50 per second or fewer never meet the floor; faster ones would otherwise get 1 cs now and
    // then, which players stretch to 10.
    if (std::round(wanted) >= kShortestPlayedDelay)
        written = std::max(written, double(kShortestPlayedDelay));
    m_carried = std::clamp(exact - written, -0.5, 0.5);
    return int(written);
}

} // namespace gfx
