#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/av/Time.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/IntSize.h"

namespace av {

class Asset;
class Player;

namespace detail {
    class PlaybackDecoder;
}

// Posted on the default notification centre, on the main thread, each time an item plays to its end; the
// object is the item (Ref<PlayerItem>).
inline constexpr const char* kPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

// One asset's playback state: whether it can play, and the frames decoded ahead of the player. Made on the
// main thread and played by one Player at a time.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
public:
    enum class Status {
        Unknown,
        ReadyToPlay,
        Failed,
    };

    // An asset without a video track plays as silence of its duration.
    static Ref<PlayerItem> create(Ref<Asset>);
    // A file that cannot be opened gives an item that failed, with the reason in error().
    static Ref<PlayerItem> create(const std::filesystem::path&);

    PlayerItem(base::PassKey<PlayerItem>, Ref<Asset>, std::optional<base::Error>);
    ~PlayerItem();
    PlayerItem(const PlayerItem&) = delete;
    PlayerItem& operator=(const PlayerItem&) = delete;

    const Ref<Asset>& asset() const { return m_asset; }
    // Failed when the file could not be opened or its video cannot be decoded.
    Status status() const;
    std::optional<base::Error> error() const;
    Time duration() const;
    // The video's size as shown (preferred transform applied); empty without video.
    gfx::IntSize presentationSize() const { return m_presentationSize; }
    // True when as many frames are decoded ahead as are kept, or the rest of the track is decoded.
    bool isPlaybackBufferFull() const;

    // For Player: the decoder, made on first use; `frameArrived` runs on its thread.
    detail::PlaybackDecoder* decoder(base::PassKey<Player>, std::function<void()> frameArrived);
    void releaseDecoder(base::PassKey<Player>);

private:
    void setFrameArrivedHandler(std::function<void()>);

    Ref<Asset> m_asset;
    std::optional<base::Error> m_openError;
    gfx::IntSize m_presentationSize;
    // Shared with the decoder's thread, which must never hold the item itself: the last reference to an item
    // dropped there would have the decoder wait for its own thread.
    struct FrameArrivedSlot {
        std::mutex mutex;
        std::function<void()> handler;
    };
    std::shared_ptr<FrameArrivedSlot> m_frameArrived { std::make_shared<FrameArrivedSlot>() };
    mutable std::mutex m_mutex;
    std::unique_ptr<detail::PlaybackDecoder> m_decoder;
};

} // namespace av
