/*
 * Plays queued float samples through SDL, or only keeps time for them when there are no speakers.
 * create() asks openSpeakers(), which finds SDL's functions in the already loaded library, opens a
 * device and wraps both in an SdlAudioOutput. When that fails, the caller gets a NullAudioOutput,
 * whose queue is a single end time on the main loop's clock. Callers can thus pace themselves by
 * queuedSeconds() in both cases.
 */
#include "platform/av/AudioOutput.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <dlfcn.h>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

namespace av {

namespace {

    // Without a main loop time stands at 0, and a NullAudioOutput's queue then never drains.
    double clockNow()
    {
        auto* loop = base::RunLoop::main();
        return loop ? loop->now() : 0;
    }

    // SDL's audio, taken from the SDL the window host already loaded: a headless run never maps the library,
    // so it never opens a sound device.
    struct SdlAudio {
        decltype(&::SDL_WasInit) wasInit { nullptr };
        decltype(&::SDL_InitSubSystem) initSubSystem { nullptr };
        decltype(&::SDL_OpenAudioDevice) openAudioDevice { nullptr };
        decltype(&::SDL_PauseAudioDevice) pauseAudioDevice { nullptr };
        decltype(&::SDL_QueueAudio) queueAudio { nullptr };
        decltype(&::SDL_GetQueuedAudioSize) getQueuedAudioSize { nullptr };
        decltype(&::SDL_ClearQueuedAudio) clearQueuedAudio { nullptr };
        decltype(&::SDL_GetError) getError { nullptr };
        decltype(&::SDL_CloseAudioDevice) closeAudioDevice { nullptr };

        // RTLD_NOLOAD gives a handle only if the library is already in the process. The handle is
        // not closed, so the functions stay valid. The search stops at the first missing name and
        // leaves the rest null, so nothing may be called after a false.
        bool load()
        {
            void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
            if (!library)
                return false;
            auto find = [library](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
                return function != nullptr;
            };
            return find(wasInit, "SDL_WasInit") && find(initSubSystem, "SDL_InitSubSystem")
                && find(openAudioDevice, "SDL_OpenAudioDevice") && find(pauseAudioDevice, "SDL_PauseAudioDevice")
                && find(queueAudio, "SDL_QueueAudio") && find(getQueuedAudioSize, "SDL_GetQueuedAudioSize")
                && find(clearQueuedAudio, "SDL_ClearQueuedAudio") && find(getError, "SDL_GetError")
                && find(closeAudioDevice, "SDL_CloseAudioDevice");
        }
    };

    class SdlAudioOutput final : public AudioOutput {
    public:
        SdlAudioOutput(SdlAudio sdl, SDL_AudioDeviceID device, SDL_AudioSpec spec)
            : m_sdl(sdl)
            , m_device(device)
            , m_spec(spec)
        {
            // SDL opens a device paused; 0 sets it playing.
            m_sdl.pauseAudioDevice(m_device, 0);
        }
        ~SdlAudioOutput() override { m_sdl.closeAudioDevice(m_device); }

        int sampleRate() const override { return m_spec.freq; }
        int channelCount() const override { return m_spec.channels; }
        void enqueue(std::span<const float> samples) override
        {
            // SDL copies the samples, so the span need not outlive the call.
            m_sdl.queueAudio(m_device, samples.data(), Uint32(samples.size_bytes()));
        }
        double queuedSeconds() const override
        {
            // At 48000 Hz in two channels this is 384000, so 192000 queued bytes are half a
            // second.
            double bytesPerSecond = double(m_spec.freq) * m_spec.channels * sizeof(float);
            return m_sdl.getQueuedAudioSize(m_device) / bytesPerSecond;
        }
        void clear() override { m_sdl.clearQueuedAudio(m_device); }

    private:
        SdlAudio m_sdl;
        SDL_AudioDeviceID m_device;
        SDL_AudioSpec m_spec;
    };

    Ref<AudioOutput> openSpeakers()
    {
        SdlAudio sdl;
        // SDL's video being initialised is the sign that the app shows a window. The order
        // matters: wasInit is null until load() succeeds.
        if (!sdl.load() || !sdl.wasInit(SDL_INIT_VIDEO))
            return nullptr;
        if (!sdl.wasInit(SDL_INIT_AUDIO) && sdl.initSubSystem(SDL_INIT_AUDIO) != 0) {
            base::log("AudioOutput: no sound: ", sdl.getError());
            return nullptr;
        }
        SDL_AudioSpec wanted {};
        wanted.freq = 48000;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        SDL_AudioSpec obtained {};
        // SDL converts to whatever the device takes; the rate and layout asked for stay what is queued.
        SDL_AudioDeviceID device = sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device == 0) {
            base::log("AudioOutput: no sound device: ", sdl.getError());
            return nullptr;
        }
        return std::make_shared<SdlAudioOutput>(sdl, device, wanted);
    }

} // namespace

Ref<AudioOutput> AudioOutput::create()
{
    // A machine that had no sound once has none later: it is not asked again for every video.
    static bool speakersFailed = false;
    // The flag is set only by a failure, so while sound works each call opens another device.
    if (!speakersFailed) {
        if (Ref<AudioOutput> speakers = openSpeakers())
            return speakers;
        speakersFailed = true;
    }
    return std::make_shared<NullAudioOutput>();
}

// Both values are divisors in enqueue(), so neither may be zero.
NullAudioOutput::NullAudioOutput(int sampleRate, int channelCount)
    : m_sampleRate(sampleRate)
    , m_channelCount(channelCount)
{
}

void NullAudioOutput::enqueue(std::span<const float> samples)
{
    double seconds = double(samples.size()) / m_channelCount / m_sampleRate;
    // Sound follows what is queued, or starts now if the queue has run dry. With an end of 5 and
    // one second added, the new end is 6 at clock 4.5, but 8 at clock 7.
    m_end = std::max(m_end, clockNow()) + seconds;
}

double NullAudioOutput::queuedSeconds() const
{
    return std::max(0.0, m_end - clockNow());
}

void NullAudioOutput::clear()
{
    m_end = clockNow();
}

} // namespace av
