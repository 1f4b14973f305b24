#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntRect.h"

namespace photoedit {

// An image cut to its visible pixels and where that box lies in the source's stored pixels.
struct TrimmedImage {
    Ref<gfx::Image> image;
    gfx::IntRect rectInPixels;
    // False when no pixel is visible: image is then null.
    bool hasContent { true };
};

// Cuts the image to the bounding box of its visible pixels: alpha above 0, or with `strict` only fully opaque
// ones. Images under 2 x 2 and images without see-through pixels come back unchanged with the full
// rectangle.
TrimmedImage trimmedToContent(bool strict, const Ref<gfx::Image>&);

} // namespace photoedit
