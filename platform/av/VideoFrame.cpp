/*
 * Wraps decoded pixels, either a Cairo image's or a byte vector's, behind one pointer, size and
 * stride. Each frame also holds shared ownership of the storage its pointer refers to, so copies
 * stay valid without copying pixels.
 */
#include "platform/av/VideoFrame.h"

#include <cairo.h>

#include "platform/gfx/Image.h"

namespace av {

VideoFrame VideoFrame::fromImage(Ref<gfx::Image> image, Time presentationTime, Time duration)
{
    VideoFrame frame;
    frame.m_presentationTime = presentationTime;
    frame.m_duration = duration;
    frame.m_format = VideoPixelFormat::BGRA;
    frame.m_size = image->pixelSize();
    frame.m_bytesPerRow = static_cast<size_t>(cairo_image_surface_get_stride(image->cairoSurface()));
    frame.m_bytes = cairo_image_surface_get_data(image->cairoSurface());
    // Moved last, since the lines above still read from the image; holding it keeps m_bytes valid.
    frame.m_image = std::move(image);
    return frame;
}

VideoFrame VideoFrame::fromPixels(std::vector<uint8_t> rgba, gfx::IntSize size, Time presentationTime, Time duration)
{
    VideoFrame frame;
    frame.m_presentationTime = presentationTime;
    frame.m_duration = duration;
    frame.m_format = VideoPixelFormat::RGBA;
    frame.m_size = size;
    frame.m_bytesPerRow = static_cast<size_t>(size.width) * 4;
    frame.m_pixels = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
    frame.m_bytes = frame.m_pixels->data();
    return frame;
}

Ref<gfx::Image> VideoFrame::image() const
{
    if (m_image)
        return m_image;
    // Only frames made from a vector get here; each call converts anew, and a failed conversion
    // gives null.
    return gfx::Image::fromRGBA(m_bytes, m_size, m_bytesPerRow, gfx::AlphaFormat::Straight).valueOr(nullptr);
}

} // namespace av
