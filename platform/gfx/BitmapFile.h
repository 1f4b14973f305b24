#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace gfx {

// What identifies one version of a file: its size and modification time, as stat gives them. Files that are
// replaced by a rename get a new one at each write.
struct FileStamp {
    std::uint64_t bytes { 0 };
    std::int64_t modifiedNanoseconds { 0 };
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file, not following a link: NotFound when there is none, Unsupported when it is a link
// or anything but a regular file.
base::Expected<FileStamp> fileStampOf(const std::filesystem::path&);

// A bitmap file: an image's own premultiplied pixels behind a checked header, for a small picture read far more
// often than written (a grid's cell), which a read puts straight into an image with no decoding nor conversion.
// The header carries the stamp of the file the pixels were drawn from, so a reader can tell a copy of another
// version of it, and a checksum over the header and the pixels, so a damaged file is refused, never shown.
constexpr std::uint64_t kBitmapFileHeaderBytes = 48;

// The image as shown (upright, one pixel a pixel) stored with `source`, the stamp of what it was drawn from.
std::vector<std::uint8_t> encodeBitmapFile(const Ref<Image>&, FileStamp source);
// Reads a bitmap file of a regular file (a link or a pipe is not opened) whose pixels were drawn from the version
// `source` of their file and are at most `maximumSide` pixels wide and high. Refused: NotFound for no file,
// Unsupported for no regular file, Decode for a damaged one (header, length or checksum), TooLarge for a larger
// picture and InvalidArgument for a copy of another version of the source (a stale one).
base::Expected<Ref<Image>> readBitmapFile(const std::filesystem::path&, FileStamp source, int maximumSide);
// The same for the file of that name in the open folder `folder` (a name with no folder in it), so that what is
// read is in the folder as it was opened, whatever its path leads to by now.
base::Expected<Ref<Image>> readBitmapFileAt(
    int folder, const std::filesystem::path& name, FileStamp source, int maximumSide);

} // namespace gfx
