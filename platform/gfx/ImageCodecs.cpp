#include "platform/gfx/ImageCodecs.h"

#include <cstring>
#include <fstream>
#include <string>

#include "platform/gfx/GifReader.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/detail/Codecs.h"

namespace gfx {

namespace {

    bool startsWith(std::span<const uint8_t> bytes, size_t offset, const char* magic, size_t length)
    {
        return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
    }

    // Files larger than this cannot hold an image within the pixel limits in any format we read.
    constexpr std::uintmax_t kMaxImageFileBytes = 1024u * 1024 * 1024;

    base::Expected<Ref<Image>> decodeGifFirstFrame(std::span<const uint8_t> bytes, double scale)
    {
        ASSIGN_OR_RETURN(Ref<GifReader> reader, GifReader::create(bytes));
        ASSIGN_OR_RETURN(Ref<Image> frame, reader->frameAt(0));
        if (scale == 1)
            return frame;
        return frame->withScaleAndOrientation(scale, ImageOrientation::Up);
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

} // namespace

namespace detail {

    base::Expected<void> checkDeclaredPixels(const char* format, IntSize size, size_t dataBytes)
    {
        RETURN_IF_ERROR(Image::checkSize(size));
        int64_t pixels = int64_t(size.width) * size.height;
        if (pixels > kPixelsFreeOfProportion && uint64_t(pixels) / kMostPixelsPerDataByte > dataBytes)
            return base::makeError(base::ErrorCode::TooLarge,
                std::string(format) + ": " + size.toString() + " pixels declared by only " + std::to_string(dataBytes)
                    + " bytes of data");
        return {};
    }

    base::Expected<void> checkAnimationCanvas(const char* format, IntSize size, size_t dataBytes)
    {
        RETURN_IF_ERROR(checkDeclaredPixels(format, size, dataBytes));
        if (int64_t(size.width) * size.height > kMaxAnimationCanvasPixels)
            return base::makeError(base::ErrorCode::TooLarge,
                std::string(format) + ": animation canvas " + size.toString() + " is larger than any screen can show");
        return {};
    }

} // namespace detail

ImageFormat sniffImageFormat(std::span<const uint8_t> bytes)
{
    if (startsWith(bytes, 0, "\x89PNG\r\n\x1a\n", 8))
        return ImageFormat::Png;
    if (startsWith(bytes, 0, "\xFF\xD8\xFF", 3))
        return ImageFormat::Jpeg;
    if (startsWith(bytes, 0, "GIF87a", 6) || startsWith(bytes, 0, "GIF89a", 6))
        return ImageFormat::Gif;
    if (startsWith(bytes, 0, "RIFF", 4) && startsWith(bytes, 8, "WEBP", 4))
        return ImageFormat::Webp;
    return ImageFormat::Unknown;
}

base::Expected<Ref<Image>> decodeImage(std::span<const uint8_t> bytes, double scale)
{
    switch (sniffImageFormat(bytes)) {
    case ImageFormat::Png:
        return detail::decodePng(bytes, scale);
    case ImageFormat::Jpeg:
        return detail::decodeJpeg(bytes, scale);
    case ImageFormat::Webp:
        return detail::decodeWebp(bytes, scale);
    case ImageFormat::Gif:
        return decodeGifFirstFrame(bytes, scale);
    case ImageFormat::Unknown:
        break;
    }
    return base::makeError(base::ErrorCode::Unsupported, "not a PNG, JPEG, GIF or WebP image");
}

base::Expected<Ref<Image>> decodeImageFile(const std::filesystem::path& path)
{
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return base::makeError(base::ErrorCode::NotFound, error.message(), path.string());
    if (size > kMaxImageFileBytes)
        return base::makeError(base::ErrorCode::TooLarge, "image file is too large", path.string());
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return base::makeError(base::ErrorCode::Io, "cannot read the file", path.string());
    auto image = decodeImage(bytes, scaleFromFileName(path));
    if (!image.hasValue()) {
        base::Error failure = image.error();
        failure.context = path.string();
        return failure;
    }
    return image;
}

} // namespace gfx
