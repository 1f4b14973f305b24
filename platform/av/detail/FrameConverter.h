#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"

namespace av::detail {

// Turns decoded frames into 8-bit BGRA or RGBA pixels, scaled when asked, honouring the frame's colour
// matrix and range. Keeps its scaler between frames of the same shape. One user at a time.
class FrameConverter {
public:
    // An opaque image (Cairo's native BGRA) of `size`, or of the frame's size when empty.
    base::Expected<Ref<gfx::Image>> toImage(const AVFrame&, gfx::IntSize size = {});
    // Tightly packed rows in the given format (AV_PIX_FMT_BGRA or AV_PIX_FMT_RGBA) at the frame's size.
    base::Expected<std::vector<uint8_t>> toPixels(const AVFrame&, AVPixelFormat);

private:
    base::Expected<void> prepare(const AVFrame&, gfx::IntSize, AVPixelFormat);
    void convert(const AVFrame&, uint8_t* destination, int bytesPerRow);

    SwsPtr m_scaler;
    int m_sourceWidth { 0 };
    int m_sourceHeight { 0 };
    int m_sourceFormat { AV_PIX_FMT_NONE };
    int m_sourceColorSpace { AVCOL_SPC_UNSPECIFIED };
    int m_sourceRange { AVCOL_RANGE_UNSPECIFIED };
    gfx::IntSize m_outputSize;
    // Rows padded for the scaler, for widths it would write past.
    std::vector<uint8_t> m_paddedRows;
    AVPixelFormat m_outputFormat { AV_PIX_FMT_NONE };
};

// Creates a scaler with slice threads; the colour details are the caller's to set.
SwsPtr makeScaler(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int outputWidth, int outputHeight,
    AVPixelFormat outputFormat, int flags);
// The scaler's coefficient table for a colour matrix; unspecified matrices follow the frame height, as players
// do (HD and larger is BT.709).
const int* colorCoefficients(int colorSpace, int frameHeight);

} // namespace av::detail
