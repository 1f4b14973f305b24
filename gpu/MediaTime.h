#pragma once

#include <cstdint>

namespace gpu {

// A presentation time of a video or camera frame: a rational value in a time scale, with the validity flag
// and epoch that travel with it. Still pictures carry none.
struct MediaTime {
    static constexpr std::uint32_t kValid = 1;

    std::int64_t value { 0 };
    std::int32_t timescale { 0 };
    std::uint32_t flags { 0 };
    std::int64_t epoch { 0 };

    static constexpr MediaTime make(std::int64_t value, std::int32_t timescale)
    {
        return { value, timescale, kValid, 0 };
    }

    constexpr bool isValid() const { return (flags & kValid) && timescale > 0; }
    // Seconds as a double; 0 for an invalid time.
    constexpr double seconds() const { return isValid() ? double(value) / double(timescale) : 0; }

    friend bool operator==(const MediaTime&, const MediaTime&) = default;
};

// The camera that made a frame.
enum class CaptureDevicePosition {
    Unspecified = 0,
    Back = 1,
    Front = 2,
};

} // namespace gpu
