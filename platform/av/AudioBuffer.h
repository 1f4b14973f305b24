#pragma once

#include <cstddef>
#include <vector>

#include "platform/av/Time.h"

namespace av {

// A run of linear PCM audio: 32-bit float samples in -1..1, channels interleaved, starting at its
// presentation time. A plain value.
struct AudioBuffer {
    Time presentationTime;
    int sampleRate { 0 };
    int channelCount { 0 };
    std::vector<float> samples;

    size_t frameCount() const { return channelCount > 0 ? samples.size() / static_cast<size_t>(channelCount) : 0; }
    Time duration() const { return Time(static_cast<int64_t>(frameCount()), sampleRate); }
};

} // namespace av
