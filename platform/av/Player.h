#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/av/PlayerItem.h"
#include "platform/av/Time.h"
#include "platform/base/OutsideWork.h"
#include "platform/base/Ref.h"
#include "platform/base/Timer.h"
#include "platform/gfx/Forward.h"

namespace av {

class AssetReader;
class AudioOutput;
class PlayerLooper;

namespace detail {
    class PlaybackDecoder;
}

// Plays one item: frames are decoded ahead on a worker and shown by the main run loop's clock, so a manual
// clock drives playback in tests. When a frame is late, playback waits for it rather than skipping ahead.
// What is shown is currentImage(), upright, announced to the frame observer (a player layer draws it). Sound
// is played at rate 1 through the audio output, kept to the same clock: what is heard follows the picture,
// and a seek, a pause, a late frame or a loop starts it again where the picture is. While it waits for a frame
// it has to show (the first of an item or a seek, or a late one) the decoding counts as outside work, so
// settling the app waits for the picture. Lives on the main thread, which needs a RunLoop installed as main.
class Player : public std::enable_shared_from_this<Player> {
public:
    enum class ActionAtItemEnd {
        // Move on to the next item: with none queued the player is left without an item.
        Advance,
        Pause,
        // Keep the rate; time stays at the end.
        None,
    };

    static Ref<Player> create(Ref<PlayerItem> = nullptr);

    explicit Player(base::PassKey<Player>);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The new item starts at its beginning, showing its first frame once decoded.
    void replaceCurrentItem(Ref<PlayerItem>);
    const Ref<PlayerItem>& currentItem() const { return m_item; }

    void play() { setRate(1); }
    void pause() { setRate(0); }
    float rate() const { return m_rate; }
    void setRate(float);
    // The current item's failure, if it failed.
    std::optional<base::Error> error() const;

    Time currentTime() const;
    // Seeks exactly to the frame on screen at `time` (clamped to the item). The completion runs on the main
    // thread: true once that frame is shown, false when another seek or item replaced it first.
    void seek(Time, std::function<void(bool finished)> completion = {});

    void setActionAtItemEnd(ActionAtItemEnd action) { m_actionAtItemEnd = action; }

    // The frame on screen now, as shown (preferred transform applied); null before the first one.
    const Ref<gfx::Image>& currentImage() const { return m_currentImage; }
    // Called on the main thread whenever another frame comes on screen.
    void setFrameObserver(std::function<void(const Ref<gfx::Image>&)> observer)
    {
        m_frameObserver = std::move(observer);
    }

    void setMuted(bool);
    // Where the sound goes; a stream of the player's own to the speakers unless set.
    void setAudioOutput(Ref<AudioOutput>);
    // The item time being heard now; none while no sound plays (paused, muted, no audio track, another rate).
    std::optional<Time> audioTime() const;

    // For PlayerLooper: at the end the item starts over, calling didLoop each time.
    void setLooping(base::PassKey<PlayerLooper>, bool looping, std::function<void()> didLoop);

private:
    detail::PlaybackDecoder* decoder();
    double position() const;
    void setAnchor(double position);
    void update();
    void reachEnd();
    void finishSeek(bool finished);
    void scheduleNextUpdate(double position, std::optional<double> nextFramePosition, bool framesEnded);
    double itemDuration() const;
    // Keeps the sound queued a little ahead of `position`, starting it again where the picture is when the
    // two drift apart.
    void syncAudio(double position);
    void stopAudio();
    void setAwaitingFrame(bool);

    Ref<PlayerItem> m_item;
    float m_rate { 0 };
    ActionAtItemEnd m_actionAtItemEnd { ActionAtItemEnd::Pause };
    // Playback position in seconds counted through loops since the last seek (loop * duration + time);
    // it moves from the anchor at the rate while the clock runs.
    double m_anchorPosition { 0 };
    double m_anchorClock { 0 };
    int m_loop { 0 };
    // Where the frame on screen stops being valid; playback waits there for the next frame.
    double m_shownEnd { 0 };
    bool m_atEnd { false };
    bool m_looping { false };
    std::function<void()> m_didLoop;
    Ref<gfx::Image> m_currentImage;
    // No frame was shown since the item was set or the last seek.
    bool m_needsFrame { false };
    std::optional<base::OutsideWork::Token> m_awaitingFrame;
    std::function<void(const Ref<gfx::Image>&)> m_frameObserver;
    std::function<void(bool)> m_seekCompletion;
    bool m_seekPending { false };
    // Counts seeks, so a completion posted for one never finishes a later one.
    std::uint64_t m_seekNumber { 0 };
    // While seek() runs, a frame that is already due finishes the seek from the run loop, not inside the call.
    bool m_seeking { false };
    base::Timer m_timer;
    bool m_muted { false };
    Ref<AudioOutput> m_audioOutput;
    Ref<AssetReader> m_audioReader;
    // The item time up to which sound is queued.
    double m_audioQueuedUntil { 0 };
    bool m_audioPlaying { false };
    bool m_audioEnded { false };
    // The item's sound could not be read: its picture plays on in silence.
    bool m_audioFailed { false };
};

} // namespace av
