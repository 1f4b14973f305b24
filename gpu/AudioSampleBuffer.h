#pragma once

#include <vector>

#include "gpu/MediaTime.h"

namespace gpu {

// A run of decoded audio as the camera and video sources hand it on: interleaved float samples that start
// at the output presentation time.
struct AudioSampleBuffer {
    MediaTime outputPresentationTime;
    int sampleRate { 0 };
    int channelCount { 0 };
    std::vector<float> samples;
};

} // namespace gpu
