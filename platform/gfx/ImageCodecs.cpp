/*
 * Turns PNG, JPEG, GIF and WebP bytes or files into images, whole or made smaller. The format is
 * told from the leading bytes; the declared size can be checked against limits before decoding,
 * and the result is shrunk by area averaging, by the decoder itself or by drawing. The file
 * functions also read a scale from the name, put the path into errors, and hand the encoded bytes
 * to keepDecodedSource after a successful decode. Image::heldSurface comes back through
 * decodeImageAtSize to restore pixels it let go, so decoding the same bytes at the same size must
 * stay repeatable.
 */
#include "platform/gfx/ImageCodecs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BoxDownscale.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/detail/Codecs.h"
#include "platform/gfx/detail/EncodedSources.h"
#include "platform/gfx/gif/GifReader.h"

namespace gfx {

namespace {

    // The length is checked before the comparison, so input that is too short is simply no match.
    bool startsWith(std::span<const uint8_t> bytes, size_t offset, const char* magic, size_t length)
    {
        return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
    }

    // Files larger than this cannot hold an image within the pixel limits in any format we read.
    constexpr std::uintmax_t kMaxImageFileBytes = 1024u * 1024 * 1024;

    // Decodes the first frame alone. Another scale gives a second image over the same pixels,
    // without a copy.
    base::Expected<Ref<Image>> decodeGifFirstFrame(std::span<const uint8_t> bytes, double scale)
    {
        ASSIGN_OR_RETURN(Ref<GifReader> reader, GifReader::create(bytes));
        ASSIGN_OR_RETURN(Ref<Image> frame, reader->frameAt(0));
        if (scale == 1)
            return frame;
        return frame->withScaleAndOrientation(scale, ImageOrientation::Up);
    }

    // Reads `count` bytes, at most 4, with the highest first: 0x01 0x2C gives 300. The caller must
    // have checked that they lie within `bytes`.
    uint32_t bigEndian(std::span<const uint8_t> bytes, size_t at, int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[at + size_t(i)];
        return value;
    }

    // A value above INT32_MAX would turn negative as an int and be reported as empty: 0xFFFFFFFF
    // would be -1. Clamped, it is refused as over the limit instead.
    IntSize clampedSize(uint32_t width, uint32_t height)
    {
        return { int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX)) };
    }

    // The header chunk comes right after the 8 byte signature: 4 bytes of length, the type at 12,
    // the width at 16 and the height at 20, hence the 24 bytes needed.
    base::Expected<IntSize> declaredPngSize(std::span<const uint8_t> head)
    {
        if (head.size() < 24 || !startsWith(head, 12, "IHDR", 4))
            return base::makeError(base::ErrorCode::Decode, "PNG: no image header");
        return clampedSize(bigEndian(head, 16, 4), bigEndian(head, 20, 4));
    }

    // Walks the markers up to the frame header; every segment before it must lie within `head`.
    base::Expected<IntSize> declaredJpegSize(std::span<const uint8_t> head)
    {
        auto beyondHead
            = [] { return base::makeError(base::ErrorCode::Decode, "JPEG: no frame header in the first bytes"); };
        // Starts after the two byte start marker, which sniffImageFormat has matched by the time
        // checkImageHeader calls this.
        size_t at = 2;
        while (true) {
            // Stray bytes before a marker are skipped, as the decoder skips them.
            while (at < head.size() && head[at] != 0xFF)
                ++at;
            // A marker may be preceded by several 0xFF fill bytes, so the whole run is skipped and
            // the byte after it is the marker code.
            while (at < head.size() && head[at] == 0xFF)
                ++at;
            if (at >= head.size())
                return beyondHead();
            uint8_t marker = head[at++];
            // A stuffed zero is no marker; restart markers and TEM stand alone.
            if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
                continue;
            // At the end of the image or the start of the scan data it is too late for a frame
            // header, and scan data cannot be walked as segments.
            if (marker == 0xD9 || marker == 0xDA)
                return base::makeError(base::ErrorCode::Decode, "JPEG: no frame header before the image data");
            if (at + 2 > head.size())
                return beyondHead();
            // The length counts its own two bytes, so anything below 2 is damaged. After FF D8 FF
            // E0, `at` is 4; a length of 16 then moves it to 20, where the next marker is looked
            // for.
            uint32_t length = bigEndian(head, at, 2);
            if (length < 2)
                return base::makeError(base::ErrorCode::Decode, "JPEG: damaged segment");
            // The frame headers are C0 to CF except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding conditions).
            bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frameHeader) {
                // Seven bytes are read from the segment: two of length, one of precision, two of
                // height and two of width.
                if (length < 7 || at + 7 > head.size())
                    return base::makeError(base::ErrorCode::Decode, "JPEG: damaged frame header");
                // JPEG stores the height before the width, so the width is read from the later
                // position.
                return clampedSize(bigEndian(head, at + 5, 2), bigEndian(head, at + 3, 2));
            }
            at += length;
        }
    }

    // "name@2x.png" → 2; names without such a suffix load at scale 1.
    double scaleFromFileName(const std::filesystem::path& path)
    {
        std::string stem = path.stem().string();
        if (stem.size() >= 3 && stem[stem.size() - 1] == 'x' && stem[stem.size() - 3] == '@') {
            char digit = stem[stem.size() - 2];
            if (digit >= '1' && digit <= '9')
                return digit - '0';
        }
        return 1;
    }

    // The size is asked first, so an oversized file is refused before memory is set aside for it.
    // Any failure to learn the size is reported as NotFound.
    base::Expected<std::vector<uint8_t>> readImageFile(const std::filesystem::path& path)
    {
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error)
            return base::makeError(base::ErrorCode::NotFound, error.message(), path.string());
        if (size > kMaxImageFileBytes)
            return base::makeError(base::ErrorCode::TooLarge, "image file is too large", path.string());
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes(size);
        // A file that could not be opened, or that has become shorter since its size was asked,
        // fails here as an Io error.
        if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
            return base::makeError(base::ErrorCode::Io, "cannot read the file", path.string());
        return bytes;
    }

    // Puts the path into a failure's context, since the decoders see bytes and not files. A
    // success passes through untouched.
    base::Expected<Ref<Image>> inContext(base::Expected<Ref<Image>> image, const std::filesystem::path& path)
    {
        if (image.hasValue())
            return image;
        base::Error failure = image.error();
        failure.context = path.string();
        return failure;
    }

    // The stored pixels area-averaged down to `size` (no side larger) in a picture of their own at `scale`, with the
    // image's orientation and alpha: the same pixels when the size is the image's own.
    base::Expected<Ref<Image>> areaAveraged(const Image& image, IntSize size, double scale)
    {
        IntSize from = image.pixelSize();
        // Refuses to enlarge and refuses empty sizes. What passes is no larger than an existing
        // image, so the size limits are not checked again.
        if (size.width > from.width || size.height > from.height || size.width < 1 || size.height < 1)
            return base::makeError(base::ErrorCode::InvalidArgument, "a picture is only made smaller");
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return base::makeError(base::ErrorCode::TooLarge, "cannot allocate the image");
        }
        // The hold keeps the source pixels in memory until the averaging is done, even if
        // releasePixels is asked meanwhile.
        auto held = image.heldSurface();
        cairo_surface_flush(surface);
        boxDownscale(cairo_image_surface_get_data(held.get()), from, size_t(cairo_image_surface_get_stride(held.get())),
            cairo_image_surface_get_data(surface), size, size_t(cairo_image_surface_get_stride(surface)));
        // boxDownscale wrote straight into the pixel memory, so Cairo is told of the change.
        cairo_surface_mark_dirty(surface);
        return Image::adoptSurface(surface, scale, image.orientation(), image.hasAlpha());
    }

    // The points across and down a picture shown `shown` points large is kept at within `largest`: none when it is
    // under both sides; else the width brought to its bound when over it, then the height, the other side following
    // each time so that the shape stays.
    std::optional<Size> keptSize(Size shown, Size largest)
    {
        // Shown at 400 x 300 within 200 x 100, the width step gives 200 x 150 and the height step
        // 133.3 x 100. The second step can only narrow the width further, so the first bound still
        // holds.
        double width = shown.width, height = shown.height;
        // A side exactly on its bound is not under it: 200 x 50 within 200 x 100 comes back as 200
        // x 50, not as none. For a picture at scale 2 this means it is still brought down to scale
        // 1.
        if (width < largest.width && height < largest.height)
            return std::nullopt;
        if (width > largest.width) {
            height = height * largest.width / width;
            width = largest.width;
        }
        if (height > largest.height) {
            width = width * largest.height / height;
            height = largest.height;
        }
        return Size { width, height };
    }

    // The stored pixels of a picture kept within `largest`, at scale 1: each side of keptSize rounded up as a bitmap
    // of that many points is (see BitmapContext::create); none when the picture is under both sides.
    std::optional<IntSize> keptStoredSize(IntSize natural, double scale, ImageOrientation orientation, Size largest)
    {
        // `largest` bounds the picture as shown, so the sides are swapped for quarter turns and
        // swapped back at the end. Stored 200 x 100 with Left is shown 100 x 200; within 50 x 50
        // it is kept at 25 x 50, which is 50 x 25 stored.
        bool turned = orientationSwapsAxes(orientation);
        int across = turned ? natural.height : natural.width, down = turned ? natural.width : natural.height;
        auto kept = keptSize({ across / scale, down / scale }, largest);
        if (!kept)
            return std::nullopt;
        // Never larger: a picture is only made smaller here.
        auto pixels = [](double points, int most) { return std::clamp(int(std::ceil(points - 1e-6)), 1, most); };
        // Rounds up, so 133.3 points take 134 pixels, but the 1e-6 taken off first keeps a
        // rounding error such as 100.0000001 from costing another pixel. The clamp keeps at least
        // one pixel and no more than the picture has.
        int keptAcross = pixels(kept->width, across), keptDown = pixels(kept->height, down);
        return turned ? IntSize { keptDown, keptAcross } : IntSize { keptAcross, keptDown };
    }

} // namespace

namespace detail {

    // The same picture comes back when neither size nor scale changes. A change of scale alone
    // still makes a new copy of the pixels, and a larger size is an error.
    base::Expected<Ref<Image>> shrunkTo(const Ref<Image>& image, IntSize size, double scale)
    {
        if (size == image->pixelSize() && scale == image->scale())
            return image;
        return areaAveraged(*image, size, scale);
    }

    // Judges a size that a header merely declares, so that a few bytes cannot ask for a huge
    // allocation. checkSize runs first, which makes the product below positive and bounded.
    base::Expected<void> checkDeclaredPixels(const char* format, IntSize size, size_t dataBytes, int64_t maximumPixels)
    {
        RETURN_IF_ERROR(Image::checkSize(size));
        int64_t pixels = int64_t(size.width) * size.height;
        if (pixels > maximumPixels)
            return base::makeError(base::ErrorCode::TooLarge,
                std::string(format) + ": " + size.toString() + " pixels are more than the "
                    + std::to_string(maximumPixels) + " this picture may have");
        // Small pictures are exempt, as a plain one may compress to very little. Dividing the
        // pixels, rather than multiplying the bytes, cannot overflow.
        if (pixels > kPixelsFreeOfProportion && uint64_t(pixels) / kMostPixelsPerDataByte > dataBytes)
            return base::makeError(base::ErrorCode::TooLarge,
                std::string(format) + ": " + size.toString() + " pixels declared by only " + std::to_string(dataBytes)
                    + " bytes of data");
        return {};
    }

    // An animation's canvas has to pass the checks for a still picture and then a pixel limit of
    // its own.
    base::Expected<void> checkAnimationCanvas(const char* format, IntSize size, size_t dataBytes, int64_t maximumPixels)
    {
        RETURN_IF_ERROR(checkDeclaredPixels(format, size, dataBytes, maximumPixels));
        if (int64_t(size.width) * size.height > kMaxAnimationCanvasPixels)
            return base::makeError(base::ErrorCode::TooLarge,
                std::string(format) + ": animation canvas " + size.toString() + " is larger than any screen can show");
        return {};
    }

} // namespace detail

// Goes by the leading bytes and not by a file name. Input too short for a signature does not match
// it, so empty input is Unknown.
ImageFormat sniffImageFormat(std::span<const uint8_t> bytes)
{
    if (startsWith(bytes, 0, "\x89PNG\r\n\x1a\n", 8))
        return ImageFormat::Png;
    if (startsWith(bytes, 0, "\xFF\xD8\xFF", 3))
        return ImageFormat::Jpeg;
    if (startsWith(bytes, 0, "GIF87a", 6) || startsWith(bytes, 0, "GIF89a", 6))
        return ImageFormat::Gif;
    // Bytes 4 to 7 of a RIFF file hold its size, which varies, so they are skipped between the two
    // tags.
    if (startsWith(bytes, 0, "RIFF", 4) && startsWith(bytes, 8, "WEBP", 4))
        return ImageFormat::Webp;
    return ImageFormat::Unknown;
}

base::Expected<Ref<Image>> decodeImage(std::span<const uint8_t> bytes, double scale, int64_t maximumPixels)
{
    // A caller that needs less than the decoders' own limits has the header judged first, before any pixel is
    // made.
    if (maximumPixels < kMaxImagePixels)
        RETURN_IF_ERROR(checkImageHeader(bytes, bytes.size(), maximumPixels));
    // Counted before the format is known, so attempts that fail are included.
    picturesDecoded.add(1);
    // Adds the pixels of a successful decode to the tally and passes the result on, failure or
    // not.
    auto counted = [](base::Expected<Ref<Image>> image) {
        if (image.hasValue())
            pixelsDecoded.add(uint64_t(image.value()->pixelWidth()) * uint64_t(image.value()->pixelHeight()));
        return image;
    };
    switch (sniffImageFormat(bytes)) {
    case ImageFormat::Png:
        return detail::decodePng(bytes, scale);
    case ImageFormat::Jpeg:
        return counted(detail::decodeJpeg(bytes, scale));
    case ImageFormat::Webp:
        return counted(detail::decodeWebp(bytes, scale));
    case ImageFormat::Gif:
        return counted(decodeGifFirstFrame(bytes, scale));
    case ImageFormat::Unknown:
        break;
    }
    return base::makeError(base::ErrorCode::Unsupported, "not a PNG, JPEG, GIF or WebP image");
}

// Gives stored pixels, not shown ones. A picture under both sides keeps its natural size, which
// lets decodeImageFileUnder tell whether anything was made smaller.
IntSize sizeUnder(IntSize natural, double scale, ImageOrientation orientation, Size largest)
{
    return keptStoredSize(natural, scale, orientation, largest).value_or(natural);
}

// A picture under both sides is returned as it is, with its own scale and orientation; otherwise
// the result is upright at scale 1. Averaging comes before turning, so fewer pixels have to be
// turned.
base::Expected<Ref<Image>> keptWithin(const Ref<Image>& image, Size largest)
{
    auto size = keptStoredSize(image->pixelSize(), image->scale(), image->orientation(), largest);
    if (!size)
        return image;
    ASSIGN_OR_RETURN(Ref<Image> kept, areaAveraged(*image, *size, 1));
    return kept->redrawnUpright();
}

// A PNG is handed to its decoder with the target size; the other formats are decoded whole and
// then shrunk, which fails if `size` is larger than the picture. `maximumPixels` bounds the size
// declared by the header, not `size`.
base::Expected<Ref<Image>> decodeImageAtSize(
    std::span<const uint8_t> bytes, IntSize size, double scale, int64_t maximumPixels)
{
    if (sniffImageFormat(bytes) != ImageFormat::Png) {
        ASSIGN_OR_RETURN(Ref<Image> image, decodeImage(bytes, scale, maximumPixels));
        return detail::shrunkTo(image, size, scale);
    }
    if (maximumPixels < kMaxImagePixels)
        RETURN_IF_ERROR(checkImageHeader(bytes, bytes.size(), maximumPixels));
    picturesDecoded.add(1);
    return detail::decodePng(bytes, scale, size);
}

base::Expected<Ref<Image>> decodeImageFileUnder(const std::filesystem::path& path, Size largest)
{
    ASSIGN_OR_RETURN(std::vector<uint8_t> read, readImageFile(path));
    // Shared and constant, so the image can keep these bytes for decoding again without copying
    // them.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(read));
    double scale = scaleFromFileName(path);
    // The value is a placeholder: the branches below either replace it or return.
    base::Expected<Ref<Image>> image = base::makeError(base::ErrorCode::Decode, "");
    // Made smaller, it is at scale 1 as keptWithin makes it.
    auto scaleAt = [scale](IntSize size, IntSize natural) { return size == natural ? scale : 1.0; };
    if (sniffImageFormat(*bytes) == ImageFormat::Png) {
        // A PNG is upright and says its size first: it is decoded at the smaller size straight away.
        auto declared = declaredPngSize(*bytes);
        if (!declared.hasValue())
            return inContext(declared.error(), path);
        // Worked out from the header alone, before any pixel is decoded.
        IntSize size = sizeUnder(declared.value(), scale, ImageOrientation::Up, largest);
        image = decodeImageAtSize(*bytes, size, scaleAt(size, declared.value()));
    } else if (sniffImageFormat(*bytes) == ImageFormat::Jpeg) {
        // Its size and turn are known only once its header is read: the decoder shrinks it as it reads.
        picturesDecoded.add(1);
        // The decoder gets the bounds instead of a pixel size, because the orientation that
        // decides which side is which is not known yet.
        image = detail::decodeJpeg(*bytes, scale, largest);
        if (image.hasValue())
            pixelsDecoded.add(uint64_t(image.value()->pixelWidth()) * uint64_t(image.value()->pixelHeight()));
    } else {
        image = decodeImage(*bytes, scale);
        if (image.hasValue()) {
            // Refers into `image`, so the size and scale are worked out from it before `image` is
            // assigned, and it must not be used after that.
            const auto& whole = image.value();
            IntSize size = sizeUnder(whole->pixelSize(), scale, whole->orientation(), largest);
            image = detail::shrunkTo(whole, size, scaleAt(size, whole->pixelSize()));
        }
    }
    if (!image.hasValue())
        return inContext(image, path);
    // Reached after a successful decode, so no bytes are kept for a picture that failed.
    keepDecodedSource(image.value(), std::move(bytes));
    return image;
}

// `head` may be just the beginning of a file, while `fileBytes` is the size of the whole, which
// the declared pixels are weighed against. Passing means that the header is acceptable, not that
// the picture will decode.
base::Expected<void> checkImageHeader(std::span<const uint8_t> head, std::uintmax_t fileBytes, int64_t maximumPixels)
{
    // Also makes the casts to size_t below lossless.
    if (fileBytes > kMaxImageFileBytes)
        return base::makeError(base::ErrorCode::TooLarge, "image file is too large");
    switch (sniffImageFormat(head)) {
    case ImageFormat::Png: {
        ASSIGN_OR_RETURN(IntSize declared, declaredPngSize(head));
        return detail::checkDeclaredPixels("PNG", declared, size_t(fileBytes), maximumPixels);
    }
    case ImageFormat::Jpeg: {
        // Metadata segments can push the frame header far into a JPEG. If `head` ends before it,
        // the result is a Decode error, so callers must pass enough bytes.
        ASSIGN_OR_RETURN(IntSize declared, declaredJpegSize(head));
        return detail::checkDeclaredPixels("JPEG", declared, size_t(fileBytes), maximumPixels);
    }
    // The canvas size follows the 6 byte signature, two bytes a side with the low byte first: 0x2C
    // 0x01 is 300. That makes 10 bytes in all.
    case ImageFormat::Gif:
        if (head.size() < 10)
            return base::makeError(base::ErrorCode::Decode, "GIF: no screen descriptor");
        return detail::checkAnimationCanvas(
            "GIF", { int(head[6] | head[7] << 8), int(head[8] | head[9] << 8) }, size_t(fileBytes), maximumPixels);
    case ImageFormat::Webp:
        return detail::checkWebpHeader(head, size_t(fileBytes), maximumPixels);
    case ImageFormat::Unknown:
        break;
    }
    return base::makeError(base::ErrorCode::Unsupported, "not a PNG, JPEG, GIF or WebP image");
}

base::Expected<Ref<Image>> decodeImageFile(const std::filesystem::path& path, int64_t maximumPixels)
{
    ASSIGN_OR_RETURN(std::vector<uint8_t> bytes, readImageFile(path));
    auto image = decodeImage(bytes, scaleFromFileName(path), maximumPixels);
    if (!image.hasValue())
        return inContext(image, path);
    // The bytes are moved away only now, since decoding reads them.
    keepDecodedSource(image.value(), std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
    return image;
}

// Null gives null. The picture is turned upright first, so the longest side is measured on what is
// shown, and it is never enlarged; a `longestSide` of zero or less means no limit.
Ref<Image> scaledToFit(const Ref<Image>& image, int longestSide)
{
    if (!image)
        return nullptr;
    auto upright = image->redrawnUpright();
    int width = upright->pixelWidth();
    int height = upright->pixelHeight();
    int longer = std::max(width, height);
    if (longer <= longestSide || longestSide <= 0)
        return upright;
    double factor = double(longestSide) / longer;
    // Each side stays at least one pixel: 3000 x 2 brought down to 100 gives a height of 0.07,
    // which rounds to 0 and is raised to 1.
    IntSize size { std::max(1, int(std::lround(width * factor))), std::max(1, int(std::lround(height * factor))) };
    // If the bitmap cannot be made, the caller gets the upright picture at full size rather than
    // nothing, so the result may be longer than `longestSide`.
    auto bitmap = BitmapContext::createWithPixels(size);
    if (!bitmap.hasValue())
        return upright;
    bitmap.value()->context().setInterpolationQuality(InterpolationQuality::Medium);
    bitmap.value()->context().drawImage(*upright, Rect(0, 0, size.width, size.height));
    return bitmap.value()->makeImage();
}

// The picture is decoded whole before it is shrunk, so `maximumPixels` applies to the source and
// is what bounds the memory used in between.
base::Expected<Ref<Image>> decodeImageFitting(std::span<const uint8_t> bytes, int longestSide, int64_t maximumPixels)
{
    ASSIGN_OR_RETURN(Ref<Image> image, decodeImage(bytes, 1, maximumPixels));
    return scaledToFit(image, longestSide);
}

} // namespace gfx
