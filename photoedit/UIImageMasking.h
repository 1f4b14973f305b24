#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"

// Image operations of the editor on the CPU: clipping to a mask, the coloured silhouette of a picture and
// the outline made by stamping that silhouette around it. Each returns a new image and never changes its
// input. Results drawn "at the screen scale" read ui::Screen on the main thread unless a scale is given.
namespace photoedit {

// The image drawn stretched into its own size in points, only where the mask (stretched over it) lets it
// land: a scale-1 bitmap of the point size truncated to whole pixels. Null without a mask or for a side of 0.
Ref<gfx::Image> clipToMask(const gfx::Image& image, const gfx::Image* mask);

// The colour wherever the image has coverage, weighted by its alpha; the image's size at the screen scale
// (or `scale` when above 0).
Ref<gfx::Image> filledSilhouette(const gfx::Image& image, gfx::Color color, double scale = 0);

// A canvas grown by 2 x width with the silhouette stamped behind itself at angleCount angles and ringCount
// distances up to width around the centre, and the image on top when asked. A negative width counts as 0.
// Drawn at the screen scale (or `scale` when above 0). Null when the canvas cannot be made.
Ref<gfx::Image> drawBlended(const gfx::Image& image, gfx::Color color, bool drawImageOnTop, int angleCount,
    int ringCount, double width, double scale = 0);

} // namespace photoedit
