/*
 * Converts decoded frames of varying formats into packed pixels of four bytes each through
 * libswscale. Both public conversions check the size, then call prepare, then convert; convert
 * relies on the scaler and output size that prepare stored, so it must not run before prepare
 * succeeds. The scaler and the padded row buffer stay in the object between calls, which makes a
 * run of equal frames cheap but ties one converter to one user at a time.
 */
#include "platform/av/detail/FrameConverter.h"

#include <algorithm>
#include <bit>
#include <cairo.h>
#include <cstring>
#include <thread>

#include "platform/gfx/Image.h"

namespace av::detail {

// Frames are written as BGRA bytes and read back as Cairo's native-endian ARGB32.
static_assert(std::endian::native == std::endian::little);

namespace {

    // These formats imply full range by themselves, even when the frame leaves its range
    // unspecified.
    bool isFullRangeFormat(int format)
    {
        return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P
            || format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
    }

    // The full-range pixel formats are spelled as their plain twins plus a range flag, which the scaler prefers.
    AVPixelFormat plainFormat(int format)
    {
        switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            return AV_PIX_FMT_YUV411P;
        // Other formats pass through unchanged; prepare has already turned away negative values.
        default:
            return static_cast<AVPixelFormat>(format);
        }
    }

} // namespace

SwsPtr makeScaler(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int outputWidth, int outputHeight,
    AVPixelFormat outputFormat, int flags)
{
    // The context is allocated empty and set up through options, because the thread count has to
    // be known before sws_init_context runs.
    SwsPtr scaler(sws_alloc_context());
    if (!scaler)
        return nullptr;
    av_opt_set_int(scaler.get(), "srcw", sourceWidth, 0);
    av_opt_set_int(scaler.get(), "srch", sourceHeight, 0);
    av_opt_set_int(scaler.get(), "src_format", sourceFormat, 0);
    av_opt_set_int(scaler.get(), "dstw", outputWidth, 0);
    av_opt_set_int(scaler.get(), "dsth", outputHeight, 0);
    av_opt_set_int(scaler.get(), "dst_format", outputFormat, 0);
    av_opt_set_int(scaler.get(), "sws_flags", flags, 0);
    // Large frames convert in slices on several threads; small ones are not worth the hand-over.
    int64_t pixels = static_cast<int64_t>(outputWidth) * outputHeight;
    // The output size decides, not the source size: from 307200 pixels up, a 16-thread machine
    // uses 8 threads. hardware_concurrency may return 0 when the count is unknown, which the clamp
    // raises to 1.
    int threads = pixels >= 640 * 480 ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) : 1;
    av_opt_set_int(scaler.get(), "threads", threads, 0);
    if (sws_init_context(scaler.get(), nullptr, nullptr) < 0)
        return nullptr;
    return scaler;
}

const int* colorCoefficients(int colorSpace, int frameHeight)
{
    switch (colorSpace) {
    case AVCOL_SPC_BT709:
        return sws_getCoefficients(SWS_CS_ITU709);
    // Both standard-definition systems use the same BT.601 matrix.
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return sws_getCoefficients(SWS_CS_ITU601);
    case AVCOL_SPC_SMPTE240M:
        return sws_getCoefficients(SWS_CS_SMPTE240M);
    case AVCOL_SPC_FCC:
        return sws_getCoefficients(SWS_CS_FCC);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return sws_getCoefficients(SWS_CS_BT2020);
    // Besides unspecified, any matrix not listed above ends here: a 720-line frame gets BT.709 and
    // a 576-line frame BT.601.
    default:
        return sws_getCoefficients(frameHeight >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    }
}

// Readies m_scaler for this frame and output, rebuilding it only when something that shapes it has
// changed.
base::Expected<void> FrameConverter::prepare(const AVFrame& frame, gfx::IntSize size, AVPixelFormat outputFormat)
{
    // A frame that holds no picture has AV_PIX_FMT_NONE, which is -1, as its format.
    if (frame.width <= 0 || frame.height <= 0 || frame.format < 0)
        return base::makeError(base::ErrorCode::Decode, "decoded frame without pixels");
    // Each frame property used in the set-up below is compared here. A new one must be added both
    // to this test and to the stored values, or a stale scaler would be reused.
    if (m_scaler && m_sourceWidth == frame.width && m_sourceHeight == frame.height && m_sourceFormat == frame.format
        && m_sourceColorSpace == frame.colorspace && m_sourceRange == frame.color_range && m_outputSize == size
        && m_outputFormat == outputFormat)
        return {};

    // Without a size change, filtering matters mainly for spreading subsampled chroma over the
    // pixels, so the cheaper bilinear filter is enough.
    bool scaling = size.width != frame.width || size.height != frame.height;
    int flags = scaling ? SWS_BICUBIC : SWS_BILINEAR;
    m_scaler = makeScaler(
        frame.width, frame.height, plainFormat(frame.format), size.width, size.height, outputFormat, flags);
    if (!m_scaler)
        return base::makeError(base::ErrorCode::Unsupported, "cannot convert frames of this pixel format");
    // This looks at the frame's own format because plainFormat has dropped the range that the
    // format implied.
    bool fullRange = frame.color_range == AVCOL_RANGE_JPEG || isFullRangeFormat(frame.format);
    // The source uses the frame's matrix and range, while the output is always full range.
    // Brightness 0 and 1 << 16 for contrast and saturation, which is 1.0 in 16.16 fixed point,
    // leave the picture unadjusted.
    sws_setColorspaceDetails(m_scaler.get(), colorCoefficients(frame.colorspace, frame.height), fullRange ? 1 : 0,
        sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    // Stored only once a scaler exists; after a failure m_scaler is null, so the next call tries
    // again whatever these fields hold.
    m_sourceWidth = frame.width;
    m_sourceHeight = frame.height;
    m_sourceFormat = frame.format;
    m_sourceColorSpace = frame.colorspace;
    m_sourceRange = frame.color_range;
    m_outputSize = size;
    m_outputFormat = outputFormat;
    return {};
}

void FrameConverter::convert(const AVFrame& frame, uint8_t* destination, int bytesPerRow)
{
    // The scaler's vector code writes whole blocks of pixels, past the end of a row whose width is not a
    // multiple of the block: rows of other widths are converted into padded rows and copied.
    constexpr int kRowAlignment = 64;
    int rowBytes = m_outputSize.width * 4;
    // A width of 1280 gives 5120 bytes, exactly 80 blocks, and is written straight to the
    // destination if its stride is aligned too.
    if (rowBytes % kRowAlignment == 0 && bytesPerRow % kRowAlignment == 0) {
        uint8_t* planes[4] = { destination, nullptr, nullptr, nullptr };
        int strides[4] = { bytesPerRow, 0, 0, 0 };
        sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
        return;
    }
    // Rounds up to a whole block and adds one more: a width of 100 needs 400 bytes, which becomes
    // 448 and then 512. The buffer also gets one spare row, so writes past the last row's end stay
    // inside it.
    int paddedStride = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment + kRowAlignment;
    m_paddedRows.resize(static_cast<size_t>(paddedStride) * (m_outputSize.height + 1));
    uint8_t* planes[4] = { m_paddedRows.data(), nullptr, nullptr, nullptr };
    int strides[4] = { paddedStride, 0, 0, 0 };
    sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    // Copies only the visible bytes of each row, so the two strides may differ and the
    // destination's own padding is left alone.
    for (int row = 0; row < m_outputSize.height; ++row)
        std::memcpy(destination + static_cast<size_t>(row) * bytesPerRow,
            m_paddedRows.data() + static_cast<size_t>(row) * paddedStride, rowBytes);
}

base::Expected<Ref<gfx::Image>> FrameConverter::toImage(const AVFrame& frame, gfx::IntSize size)
{
    if (size.isEmpty())
        size = { frame.width, frame.height };
    // Checked before the scaler and surface are made, so a size that is refused costs no
    // allocation.
    RETURN_IF_ERROR(gfx::Image::checkSize(size));
    RETURN_IF_ERROR(prepare(frame, size, AV_PIX_FMT_BGRA));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    // Cairo reports failure through an error surface rather than a null pointer, and its status
    // has to be read before the pixels are touched.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return base::makeError(base::ErrorCode::TooLarge, "cannot allocate a " + size.toString() + " frame");
    }
    // Cairo requires a flush before its memory is written directly and a dirty mark afterwards, or
    // it may go on using outdated contents.
    cairo_surface_flush(surface);
    // Cairo's ARGB32 is BGRA in memory on little-endian machines, and video is opaque, so premultiplied and
    // straight alpha agree.
    convert(frame, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    cairo_surface_mark_dirty(surface);
    return gfx::Image::adoptSurface(surface, 1, gfx::ImageOrientation::Up, false);
}

base::Expected<std::vector<uint8_t>> FrameConverter::toPixels(const AVFrame& frame, AVPixelFormat format)
{
    gfx::IntSize size { frame.width, frame.height };
    RETURN_IF_ERROR(gfx::Image::checkSize(size));
    RETURN_IF_ERROR(prepare(frame, size, format));
    // The cast makes the whole product size_t, so large frames do not overflow int.
    std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height * 4);
    // With no gap between rows, the stride equals the row size: a width of 1920 is written
    // directly, while 1080 (4320 bytes, 67.5 blocks) goes through the padded rows.
    convert(frame, pixels.data(), size.width * 4);
    return pixels;
}

} // namespace av::detail
