#pragma once

#include <optional>
#include <vector>

#include "platform/gfx/IntRect.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/LayerState.h"

namespace gfx {
class GraphicsContext;
}

namespace ui {
class Layer;
}

// The shapes a layer's own drawing takes: its bounds' outline, where an opaque picture covers it, and its
// background filled around what hides it.
namespace ui::render {

gfx::Path boundsPath(const LayerState&);

// Where a layer's contents picture lands when every pixel of it is opaque (a photo): drawn clipped to that
// rectangle with its edges padded, it covers each pixel wholly inside. None for layers that draw their content
// otherwise.
std::optional<gfx::Rect> opaqueContentsRect(const Layer&, const LayerState&);

// Fills the layer's background but for the whole device pixels in `hidden`, which opaque drawing that follows
// replaces. Square corners only: the rest is filled as rectangles meeting on whole device pixels, whose
// outer sides are the bounds' very own, so every pixel filled gets the coverage one rectangle gives it.
void fillBackground(gfx::GraphicsContext&, const LayerState&, std::vector<gfx::IntRect> hidden);

} // namespace ui::render
