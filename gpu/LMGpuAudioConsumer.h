#pragma once

#include "gpu/Forward.h"

// Takes the audio of a camera or video file source (the video writer records it).
class LMGpuAudioConsumer {
public:
    virtual ~LMGpuAudioConsumer() = default;

    virtual void audioSampleBufferAvailable(const gpu::AudioSampleBuffer& sampleBuffer) = 0;
};
