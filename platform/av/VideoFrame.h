#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/av/Time.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"

namespace av {

// The byte order of 8-bit, four-channel pixels. Video is opaque, so alpha is always 255.
enum class VideoPixelFormat {
    // Blue first: the order of Cairo's native images and of textures fed from video.
    BGRA,
    RGBA,
};

// One decoded picture of a video track with its presentation time, as stored (the preferred transform is
// not applied). Shares its pixels with every copy; immutable, any thread.
class VideoFrame {
public:
    // BGRA frames wrap the image's own pixels without a copy.
    static VideoFrame fromImage(Ref<gfx::Image>, Time presentationTime, Time duration);
    static VideoFrame fromPixels(std::vector<uint8_t> rgba, gfx::IntSize, Time presentationTime, Time duration);

    Time presentationTime() const { return m_presentationTime; }
    Time duration() const { return m_duration; }
    VideoPixelFormat pixelFormat() const { return m_format; }
    gfx::IntSize size() const { return m_size; }
    size_t bytesPerRow() const { return m_bytesPerRow; }
    // The first row's pixels; rows are bytesPerRow() apart.
    const uint8_t* bytes() const { return m_bytes; }
    // The frame as an image: the same pixels for BGRA, a copy for RGBA.
    Ref<gfx::Image> image() const;

private:
    VideoFrame() = default;

    Time m_presentationTime;
    Time m_duration;
    VideoPixelFormat m_format { VideoPixelFormat::BGRA };
    gfx::IntSize m_size;
    size_t m_bytesPerRow { 0 };
    const uint8_t* m_bytes { nullptr };
    Ref<gfx::Image> m_image;
    std::shared_ptr<const std::vector<uint8_t>> m_pixels;
};

} // namespace av
