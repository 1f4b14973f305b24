#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"

namespace gfx {
class GraphicsContext;
class Image;
}

namespace ui {

struct ShadowCache;

// Draws the shadow picture stretched over `rect` in a frame from its kept pieces, when a copy of it whole would take
// too much memory: drawImage's pixels, copied (the filter rounds where a pixel lands by the area drawn at once, so a
// level apart at a few pixels, as a repaint of a strip of the shadow is). False when it does not (not a frame, not
// pixel for pixel on the device, drawn here the first time, or pieces would take too much themselves): drawn
// otherwise.
bool drawStretchedShadow(
    ShadowCache&, gfx::GraphicsContext&, const Ref<gfx::Image>& shadow, gfx::Rect rect, gfx::IntRect hidden);

} // namespace ui
