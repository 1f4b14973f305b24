#pragma once

#include "platform/base/Ref.h"

namespace gfx {
struct SvgLayer;
}
namespace ui {
class Layer;
}

namespace kit {

// The SVG facility's layer tree (gfx::SvgDocument::layerTree) as UI layers: groups and other elements become
// plain layers, shapes become shape layers holding their outline, each with the SVG layer's frame and its id as
// the name. Shapes are filled opaque black so the tree works as a mask. Main thread.
Ref<ui::Layer> makeLayerTree(const gfx::SvgLayer&);

// A deep copy of a layer and its sublayers (shape layers stay shape layers with their path and paints);
// animations, masks and delegates are not copied.
Ref<ui::Layer> copyLayerTree(const ui::Layer&);

} // namespace kit
