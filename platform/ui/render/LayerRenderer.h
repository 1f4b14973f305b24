#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/LayerState.h"

namespace gfx {
class GraphicsContext;
}

namespace ui {

class Layer;

// Draws a layer tree as it looks at one moment (presentation values at `time`). A first pass gathers each
// visible layer's drawn values and the area it can cover (content, sublayers, shadow, limited by clipping
// and masks); the second pass paints back to front, skipping what lies outside the clip. Opacity, shadows
// and masks composite a layer's whole subtree as one picture, so a shadow follows the subtree's combined
// alpha. One renderer serves one render call on the main thread.
class LayerRenderer {
public:
    explicit LayerRenderer(double time)
        : m_time(time)
    {
    }

    // Draws the layer in its bounds space, without its own position and transform. The context's user
    // space on entry is taken as its base space for shadow offsets and blur.
    void render(Layer&, gfx::GraphicsContext&);

private:
    struct Node {
        Layer* layer { nullptr };
        std::optional<LayerState> presentation;
        const LayerState* state { nullptr };
        // Maps this layer's bounds space into its parent's bounds space.
        gfx::AffineTransform toParent;
        // What the subtree can cover, in this layer's bounds space, shadow included.
        gfx::Rect extent;
        std::vector<Node> children;
        std::unique_ptr<Node> mask;
    };

    std::optional<Node> buildNode(Layer&);
    void paint(Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase);
    void paintOwnContent(Node&, gfx::GraphicsContext&);
    void applyMask(Node& maskNode, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase);

    double m_time;
};

} // namespace ui
