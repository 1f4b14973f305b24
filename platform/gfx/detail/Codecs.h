#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace gfx::detail {

base::Expected<Ref<Image>> decodePng(std::span<const uint8_t>, double scale);
base::Expected<Ref<Image>> decodeJpeg(std::span<const uint8_t>, double scale);
base::Expected<Ref<Image>> decodeWebp(std::span<const uint8_t>, double scale);

// Reads the orientation tag of an EXIF block (the APP1 payload after "Exif\0\0"); 1 when absent or damaged.
int exifOrientation(std::span<const uint8_t> tiff);

} // namespace gfx::detail
