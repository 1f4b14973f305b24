#pragma once

#include <span>

#include "platform/base/Ref.h"

namespace av {

// Where played sound goes: interleaved float frames queued one after the other, heard in that order. Main
// thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual int sampleRate() const = 0;
    virtual int channelCount() const = 0;
    // Queues the frames after those already queued.
    virtual void enqueue(std::span<const float> samples) = 0;
    // Seconds of queued sound not heard yet.
    virtual double queuedSeconds() const = 0;
    // Silences what is queued at once.
    virtual void clear() = 0;

    // A stream of its own to the speakers (the sound server mixes it with the others) when the app shows a
    // window and a sound device opens; otherwise (headless runs, tests, a machine without sound) a
    // NullAudioOutput.
    static Ref<AudioOutput> create();
};

// Plays into nothing, as fast as the main run loop's clock moves (a manual clock in tests).
class NullAudioOutput : public AudioOutput {
public:
    explicit NullAudioOutput(int sampleRate = 48000, int channelCount = 2);

    int sampleRate() const override { return m_sampleRate; }
    int channelCount() const override { return m_channelCount; }
    void enqueue(std::span<const float> samples) override;
    double queuedSeconds() const override;
    void clear() override;

private:
    int m_sampleRate;
    int m_channelCount;
    // The clock time at which the queue runs dry.
    double m_end { 0 };
};

} // namespace av
