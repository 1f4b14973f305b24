#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace photos {

// What a picked file holds, judged from its first bytes.
enum class PickedMediaKind {
    Image,
    Gif,
    Movie,
};

// One item the photo picker returns: the file as it stands in the library (or where the user opened it)
// and its kind. Loading reads the file at the time of the call.
class PhotoPickerResult {
public:
    PhotoPickerResult(PickedMediaKind kind, std::filesystem::path file)
        : m_kind(kind)
        , m_file(std::move(file))
    {
    }

    // The kind of a file's content, or none when it is no picture or movie we know (or cannot be read).
    static std::optional<PickedMediaKind> kindOfFile(const std::filesystem::path&);

    PickedMediaKind kind() const { return m_kind; }
    const std::filesystem::path& file() const { return m_file; }

    // The bytes as stored (a GIF's animation intact).
    base::Expected<std::vector<uint8_t>> loadData() const;
    // The still picture (a GIF's first frame); fails for a movie.
    base::Expected<Ref<gfx::Image>> loadImage() const;

    bool operator==(const PhotoPickerResult&) const = default;

private:
    PickedMediaKind m_kind;
    std::filesystem::path m_file;
};

} // namespace photos
