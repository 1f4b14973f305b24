/*
 * Sorts a file into picture, GIF or movie by its leading bytes, and loads a picked file either as
 * raw bytes or as a decoded picture. The kind is fixed when the result is constructed; the loaders
 * read the file afresh and do not check the kind against it again.
 */
#include "platform/photos/PhotoPickerResult.h"

#include <array>
#include <fstream>

#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/photos/MovieFileType.h"

namespace photos {

std::optional<PickedMediaKind> PhotoPickerResult::kindOfFile(const std::filesystem::path& file)
{
    // With an error code the check returns false instead of throwing, so a missing path or a
    // folder simply has no kind.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    std::array<uint8_t, 16> head {};
    stream.read(reinterpret_cast<char*>(head.data()), head.size());
    // A file shorter than 16 bytes gives a shorter span, so the zero padding in the array is not
    // judged as content.
    auto length = static_cast<size_t>(stream.gcount());
    std::span<const uint8_t> bytes(head.data(), length);
    switch (gfx::sniffImageFormat(bytes)) {
    case gfx::ImageFormat::Gif:
        return PickedMediaKind::Gif;
    case gfx::ImageFormat::Png:
    case gfx::ImageFormat::Jpeg:
    case gfx::ImageFormat::Webp:
        return PickedMediaKind::Image;
    case gfx::ImageFormat::Unknown:
        break;
    }
    if (movieExtension(bytes))
        return PickedMediaKind::Movie;
    return std::nullopt;
}

base::Expected<std::vector<uint8_t>> PhotoPickerResult::loadData() const
{
    ASSIGN_OR_RETURN(std::string bytes, base::readFile(m_file));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

base::Expected<Ref<gfx::Image>> PhotoPickerResult::loadImage() const
{
    if (m_kind == PickedMediaKind::Movie)
        return base::makeError(base::ErrorCode::Unsupported, "a movie is no still picture", m_file.string());
    return gfx::decodeImageFile(m_file);
}

} // namespace photos
