#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/base/Tally.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Image.h"

namespace gfx {

enum class ImageFormat {
    Unknown,
    Png,
    Jpeg,
    Gif,
    Webp,
};

// The format the bytes are in, from their first bytes (never from a file name).
ImageFormat sniffImageFormat(std::span<const uint8_t>);

// Decodes a PNG, JPEG (its EXIF orientation becomes the image's orientation), WebP (first frame) or GIF
// (first composited frame). Sizes over kMaxImageDimension/kMaxImagePixels, sizes out of proportion to the
// data and sizes of more than `maximumPixels` (the largest picture the caller needs) are refused (TooLarge)
// from the header, before anything is allocated; truncated or corrupt data gives a Decode error, as does a
// JPEG of more scans than any encoder writes.
base::Expected<Ref<Image>> decodeImage(
    std::span<const uint8_t>, double scale = 1, std::int64_t maximumPixels = kMaxImagePixels);
// Pictures decodeImage began decoding, for tests and benchmarks.
inline base::Tally picturesDecoded;
// Pixels of the bitmaps the decoders made, for tests and benchmarks: a picture made smaller while its rows are read
// counts at its smaller size.
inline base::Tally pixelsDecoded;
// Checks what the first bytes of an image file of `fileBytes` bytes declare against the limits and budget
// decodeImage applies (`maximumPixels` among them), so that a file can be refused before it is read: TooLarge
// for a file or declared size beyond them, Unsupported for bytes of no known format, Decode for a header that
// is damaged or does not lie within `head`. Passing says nothing of the data after the header.
base::Expected<void> checkImageHeader(
    std::span<const uint8_t> head, std::uintmax_t fileBytes, std::int64_t maximumPixels = kMaxImagePixels);
// Reads and decodes a file; a name ending in "@2x" or "@3x" before the extension sets the scale. A PNG or JPEG
// file's bytes are kept with the image (see keepEncodedSource), and its pixels may be let go and decoded again from
// them (see Image::releasePixels).
base::Expected<Ref<Image>> decodeImageFile(const std::filesystem::path&, std::int64_t maximumPixels = kMaxImagePixels);
// The stored size a picture of `natural` stored pixels at `scale`, shown with `orientation`, is kept at within
// `largest` points across and down as shown, as keptWithin keeps it: `natural` when it is under both sides, else
// the side beyond its bound brought to it, the other following, each rounded up to whole pixels at scale 1.
IntSize sizeUnder(IntSize natural, double scale, ImageOrientation, Size largest);
// The picture kept within `largest` points across and down as shown: itself when it is under both sides; else a
// new upright picture at scale 1 of the size sizeUnder gives, its stored pixels area-averaged down (see
// boxDownscale), so that a file decoded straight to that size (decodeImageFileUnder) gives the same pixels.
base::Expected<Ref<Image>> keptWithin(const Ref<Image>&, Size largest);
// Decodes as decodeImage does, at `size` stored pixels (no side larger than the picture's own): the stored pixels
// are area-averaged down (see boxDownscale), a PNG's as its rows are read, so that its whole size is never held
// (unless it is stored in passes).
base::Expected<Ref<Image>> decodeImageAtSize(
    std::span<const uint8_t>, IntSize size, double scale = 1, std::int64_t maximumPixels = kMaxImagePixels);
// Reads and decodes a file as decodeImageFile does, at the size sizeUnder gives for `largest` (a PNG never decoded
// whole; made smaller, at scale 1): the pixels keptWithin makes of the whole picture. The picture keeps the file's
// bytes as decodeImageFile's do: its pixels may be let go and are decoded again at the same size.
base::Expected<Ref<Image>> decodeImageFileUnder(const std::filesystem::path&, Size largest);
// The image upright, scaled down (never up) so that its longer side is at most `longestSide` pixels; the upright
// image itself when it is that small already (or `longestSide` is not positive).
Ref<Image> scaledToFit(const Ref<Image>&, int longestSide);
// Decodes within `maximumPixels` as decodeImage does and gives the picture upright, scaled down (never up) so
// that its longer side is at most `longestSide` pixels: what a cell shows, without keeping the whole picture.
base::Expected<Ref<Image>> decodeImageFitting(
    std::span<const uint8_t>, int longestSide, std::int64_t maximumPixels = kMaxImagePixels);

// The encoded bytes an image shows, kept with it so that storing the unchanged image again can write them as
// they are instead of encoding its pixels.
struct EncodedSource {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    ImageFormat format { ImageFormat::Unknown };
};
// Keeps the source with the image for as long as the image lives (replacing one kept before). Only PNG and
// JPEG bytes are kept: other formats are not stored as they are.
void keepEncodedSource(const Ref<Image>&, EncodedSource);
std::optional<EncodedSource> encodedSourceOf(const Image&);
// Decodes as decodeImage and keeps a copy of the bytes with the image (see keepEncodedSource); a PNG's or JPEG's
// pixels may be let go and decoded again from them (see Image::releasePixels).
base::Expected<Ref<Image>> decodeImageKeepingSource(
    std::span<const uint8_t>, std::int64_t maximumPixels = kMaxImagePixels);

// Encodes the image as shown (orientation applied). PNG keeps alpha unless the image has none.
base::Expected<std::vector<uint8_t>> encodePng(const Image&);
// The image that decoding encodePng's output gives (upright, scale 1, colours through straight alpha and
// back), pixel for pixel, made without encoding.
base::Expected<Ref<Image>> decodedAsPng(const Image&);
// Quality 0..1 (0.8 is libjpeg quality 80). Transparent areas come out black.
base::Expected<std::vector<uint8_t>> encodeJpeg(const Image&, double quality);
// Lossless WebP of the image as shown: opaque pixels decode exactly as they were, translucent ones within one
// step of each channel (decoding multiplies alpha in with its own rounding). An image with no see-through
// pixel decodes as opaque.
base::Expected<std::vector<uint8_t>> encodeLosslessWebp(const Image&);
// Quality 0..1, as encodeJpeg. Decodes about three times faster than lossless and is a third of its size; alpha is
// kept exactly, and an image with no see-through pixel decodes as opaque.
base::Expected<std::vector<uint8_t>> encodeLossyWebp(const Image&, double quality);

} // namespace gfx
