#pragma once

#include <cstdint>
#include <span>

namespace photos {

// The extension of a movie in an ISO base-media file ("mov" for QuickTime, else "mp4"), judged from its first
// 12 bytes: the "ftyp" box and its major brand. Sound-only files (M4A and kin) and still pictures in the same
// container (HEIF, AVIF) share the box but are no movies: nullptr for them and for anything else.
const char* movieExtension(std::span<const uint8_t> head);

} // namespace photos
