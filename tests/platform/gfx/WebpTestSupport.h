/*
 * Builds WebP bytes in memory for tests: a real animation made with the libwebp encoder, and a
 * hand-written still header with a chosen size but no decodable image.
 */
#pragma once

#include <cstdint>
#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

#include "platform/gfx/Image.h"

namespace gfx::testing {

// The frames as a lossless animation, 100 ms each, at the first frame's pixel size.
inline std::vector<uint8_t> encodeAnimatedWebp(const std::vector<Ref<Image>>& frames)
{
    // Needs at least one frame, because the canvas size is read from frames[0].
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(frames[0]->pixelWidth(), frames[0]->pixelHeight(), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const Ref<Image>& frame : frames) {
        std::vector<uint8_t> rgba = frame->toRGBA(AlphaFormat::Straight);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = frame->pixelWidth();
        picture.height = frame->pixelHeight();
        // Set before the import, which otherwise converts the pixels to YUV and loses colour
        // precision.
        picture.use_argb = 1;
        WebPPictureImportRGBA(&picture, rgba.data(), frame->pixelWidth() * 4);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // The null frame marks the end and gives the last picture its duration: two frames start at 0
    // and 100 and end at 200.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    std::vector<uint8_t> result(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return result;
}

// A lossless still's header claiming a size; the image data after it is junk.
inline std::vector<uint8_t> webpLosslessHeader(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes
        = { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 16, 0, 0, 0, 0x2f };
    // Sizes are stored less one in 14 bits each, so both must lie in 1 to 16384.
    uint32_t bits = (width - 1) | ((height - 1) << 14);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(bits >> (8 * i)));
    // Pads the chunk to its declared 16 bytes: 1 + 4 + 11.
    bytes.resize(bytes.size() + 11, 0x55);
    uint32_t riffSize = uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = uint8_t(riffSize >> (8 * i));
    return bytes;
}

} // namespace gfx::testing
