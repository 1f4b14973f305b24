/*
 * Pairs an asset, or the error that kept it from opening, with a decoder for its first video track
 * that is built only when asked for. New frames are announced through a shared slot: the player's
 * handler is put there, and the decoder's callback copies it out and runs it. One mutex guards the
 * decoder pointer and another the handler, so the two can change independently.
 */
#include "platform/av/PlayerItem.h"

#include "platform/av/Asset.h"
#include "platform/av/detail/FrameTransform.h"
#include "platform/av/detail/PlaybackDecoder.h"

namespace av {

Ref<PlayerItem> PlayerItem::create(Ref<Asset> asset)
{
    std::optional<base::Error> error;
    if (!asset)
        error = base::makeError(base::ErrorCode::InvalidArgument, "a player item needs an asset");
    return makeRef<PlayerItem>(base::PassKey<PlayerItem>(), std::move(asset), std::move(error));
}

Ref<PlayerItem> PlayerItem::create(const std::filesystem::path& path)
{
    auto asset = Asset::open(path);
    if (!asset.hasValue())
        return makeRef<PlayerItem>(base::PassKey<PlayerItem>(), nullptr, asset.error());
    return create(asset.value());
}

PlayerItem::PlayerItem(base::PassKey<PlayerItem>, Ref<Asset> asset, std::optional<base::Error> openError)
    : m_asset(std::move(asset))
    , m_openError(std::move(openError))
{
    if (m_asset) {
        if (std::optional<AssetTrack> track = m_asset->firstTrack(MediaType::Video)) {
            gfx::IntSize natural { static_cast<int>(track->naturalSize.width),
                static_cast<int>(track->naturalSize.height) };
            m_presentationSize = detail::displaySize(natural, track->preferredTransform);
        }
    }
}

PlayerItem::~PlayerItem()
{
    setFrameArrivedHandler(nullptr);
}

PlayerItem::Status PlayerItem::status() const
{
    // The error is asked for first, so an item that was ready turns Failed once its decoder
    // reports one.
    if (error())
        return Status::Failed;
    return m_asset ? Status::ReadyToPlay : Status::Unknown;
}

std::optional<base::Error> PlayerItem::error() const
{
    if (m_openError)
        return m_openError;
    std::lock_guard lock(m_mutex);
    return m_decoder ? m_decoder->error() : std::nullopt;
}

Time PlayerItem::duration() const
{
    return m_asset ? m_asset->duration() : Time::zero();
}

bool PlayerItem::isPlaybackBufferFull() const
{
    std::lock_guard lock(m_mutex);
    return m_decoder && m_decoder->isFull();
}

void PlayerItem::setFrameArrivedHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_frameArrived->mutex);
    m_frameArrived->handler = std::move(handler);
}

detail::PlaybackDecoder* PlayerItem::decoder(base::PassKey<Player>, std::function<void()> frameArrived)
{
    // The handler is replaced on every call, even when the decoder already exists and is simply
    // returned.
    setFrameArrivedHandler(std::move(frameArrived));
    std::lock_guard lock(m_mutex);
    if (m_decoder || !m_asset || m_openError)
        return m_decoder.get();
    std::optional<AssetTrack> track = m_asset->firstTrack(MediaType::Video);
    if (!track)
        return nullptr;
    m_decoder = std::make_unique<detail::PlaybackDecoder>(m_asset->url(), track->trackId, track->preferredTransform,
        std::max(m_asset->duration().seconds(), 0.0), [slot = m_frameArrived] {
            // The handler is copied under the lock but run outside it, so it may set or clear the
            // slot without deadlocking. A call already past the copy can still run the old handler
            // after a replacement.
            std::function<void()> handler;
            {
                std::lock_guard lock(slot->mutex);
                handler = slot->handler;
            }
            if (handler)
                handler();
        });
    return m_decoder.get();
}

void PlayerItem::releaseDecoder(base::PassKey<Player>)
{
    setFrameArrivedHandler(nullptr);
    // Declared outside the locked block so that the decoder is destroyed after m_mutex is
    // released: its destruction waits for its thread, and error() or isPlaybackBufferFull() would
    // block meanwhile.
    std::unique_ptr<detail::PlaybackDecoder> decoder;
    {
        std::lock_guard lock(m_mutex);
        decoder = std::move(m_decoder);
    }
}

} // namespace av
