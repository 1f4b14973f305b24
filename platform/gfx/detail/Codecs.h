#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Size.h"

namespace gfx::detail {

// With `size` (no side larger than the picture's own), the picture comes at that stored size, area-averaged down
// (see boxDownscale) as its rows are read, so that its whole size is never held (but when it is stored in passes).
base::Expected<Ref<Image>> decodePng(
    std::span<const uint8_t>, double scale, std::optional<IntSize> size = std::nullopt);
// With `largest`, the picture comes at the stored size sizeUnder gives (at scale 1 when smaller), area-averaged
// down as its rows are read, so that its whole size is never held.
base::Expected<Ref<Image>> decodeJpeg(
    std::span<const uint8_t>, double scale, std::optional<Size> largest = std::nullopt);
base::Expected<Ref<Image>> decodeWebp(std::span<const uint8_t>, double scale);

// A few bytes can declare a canvas of hundreds of megapixels. Up to kPixelsFreeOfProportion (a 4096-pixel
// square, the largest image the app itself works with) any size within the image limits is taken; beyond it
// every kMostPixelsPerDataByte pixels must be paid for by one byte of the file. Natural content never
// compresses that far in the formats this applies to: a baseline JPEG needs at least two bits per 8x8 block
// (256 pixels a byte), lossy WebP some three bits per 16x16 macroblock for its modes (about 700 pixels a
// byte), GIF's LZW passes 1,024 only for large areas of one colour, and PNG's deflate (at most 1,032 bytes
// out of one) passes it only for one-channel or palette images that are nearly all one colour.
constexpr int64_t kPixelsFreeOfProportion = 4096 * 4096;
constexpr int64_t kMostPixelsPerDataByte = 1024;
// Animation canvases are composited and kept whole in memory for every frame shown; no screen of the app
// shows more than an 8192-pixel square (four times its largest working image), however large the file.
constexpr int64_t kMaxAnimationCanvasPixels = 8192 * 8192;

// Refuses, with a TooLarge error naming the format, a declared size out of proportion to `dataBytes` or of more
// than `maximumPixels` (the most the caller needs).
base::Expected<void> checkDeclaredPixels(
    const char* format, IntSize, size_t dataBytes, int64_t maximumPixels = kMaxImagePixels);
// The same for animation canvases, with kMaxAnimationCanvasPixels as the absolute limit.
base::Expected<void> checkAnimationCanvas(
    const char* format, IntSize, size_t dataBytes, int64_t maximumPixels = kMaxImagePixels);

// The WebP budget applied to a file's first bytes, as decodeWebp applies it to the whole file.
base::Expected<void> checkWebpHeader(
    std::span<const uint8_t> head, size_t fileBytes, int64_t maximumPixels = kMaxImagePixels);

// The image's stored pixels area-averaged down to `size` (no side larger) at `scale`, with its orientation and
// alpha; the image itself at its own size and scale.
base::Expected<Ref<Image>> shrunkTo(const Ref<Image>&, IntSize size, double scale);

// Reads the orientation tag of an EXIF block (the APP1 payload after "Exif\0\0"); 1 when absent or damaged.
int exifOrientation(std::span<const uint8_t> tiff);

} // namespace gfx::detail
