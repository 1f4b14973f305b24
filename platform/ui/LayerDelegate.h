#pragma once

#include <optional>
#include <string_view>

#include "platform/base/Ref.h"

namespace gfx {
class GraphicsContext;
}

namespace ui {

class Animation;
class Layer;

// What a layer asks its owner (a view, for a view's layer). Every method has a do-nothing default.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;

    // Custom drawing, in the layer's bounds space, clipped to the bounds.
    virtual void drawLayer(Layer&, gfx::GraphicsContext&) { }
    virtual void layoutSublayersOfLayer(Layer&) { }
    // The animation to run when `key` changes: none means "no opinion" (the layer decides); a null animation
    // means "do not animate".
    virtual std::optional<Ref<Animation>> actionForLayer(Layer&, std::string_view) { return std::nullopt; }
    // The sublayer list changed (added, removed or reordered).
    virtual void layerDidChangeSublayers(Layer&) { }
};

} // namespace ui
