#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntRect.h"

namespace cutout {

// A cut-out cropped to its visible pixels, and the crop in the source's stored pixels.
struct TrimmedCutout {
    Ref<gfx::Image> image;
    gfx::IntRect rectInPixels;
};

// The widths, in pixels, of the fully transparent margins (alpha 0) on each side; zero on every side for an
// image that is wholly transparent or opaque.
gfx::EdgeInsets transparentEdgeInsets(const gfx::Image&);

// Crops to the box of pixels whose alpha is above 0. Images under 2 points on a side, and images without
// transparent margins (fully transparent ones too) come back as they are with the full rectangle. Never fails.
TrimmedCutout trimmedToContent(const Ref<gfx::Image>&);

} // namespace cutout
