#include "platform/gfx/gif/GifDelayRounder.h"

#include <algorithm>
#include <cmath>

namespace gfx {

int GifDelayRounder::centiseconds(double seconds)
{
    double wanted = std::max(0.0, seconds) * 100;
    double exact = wanted + m_carried;
    double written = std::clamp(std::round(exact), 0.0, double(kLongestDelay));
    // A frame never drops below its own rounding, up to the shortest played delay: frames of 50 per second
    // or fewer never meet this floor; faster ones would otherwise get 0 or 1 cs now and then, which players
    // skip or stretch to 10.
    written = std::max(written, std::min(std::round(wanted), double(kShortestPlayedDelay)));
    m_carried = std::clamp(exact - written, -0.5, 0.5);
    return int(written);
}

} // namespace gfx
