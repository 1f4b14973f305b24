#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Expected.h"

namespace gfx {

// The encoded picture in an open file, for a decoder: read from the file's start to where the format says the picture
// ends (a PNG's IEND, a JPEG's end of image, a GIF's trailer, a WebP's RIFF size) and no further, so that what follows
// it is never read, however large. A JPEG's blocks are walked by their lengths, so its frame header is found behind
// EXIF, ICC and any other blocks; a PNG keeps its critical chunks and those that change its colours, and the others
// (text, animation frames) are skipped unread. The header is checked as gfx::checkImageHeader checks it before the
// picture's data is read. Refused (TooLarge) as soon as the walk meets it, before it is read where its length is known:
// data past what the declared size can need in its format (each frame of an animation by its own size; see
// detail/EncodedPictureNeeds.h), more than 32 MB of everything else (metadata, stray bytes) or more than a million
// blocks. The walk reads the file in pieces. A file that ends early gives what it has, for the decoder to judge, but a
// JPEG, whose decoder takes no picture cut short, is refused (Decode); a read that fails gives Io. `fileBytes` is the
// file's size. Any thread.
base::Expected<std::string> readEncodedPicture(int fd, std::uintmax_t fileBytes);

} // namespace gfx
