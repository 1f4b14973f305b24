#pragma once

namespace av {

// How an asset writer encodes audio: AAC.
struct AudioSettings {
    int sampleRate { 44100 };
    int channelCount { 1 };
    int bitRate { 96000 };
};

} // namespace av
