#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/LayerState.h"

namespace ui {

class Layer;

// One visible layer of a tree as a frame draws it: its drawn values and the area it can cover, gathered before
// anything is painted so that every part of the renderer reads the same tree.
struct RenderNode {
    Layer* layer { nullptr };
    // Heap-held so `state` stays valid when nodes move.
    std::unique_ptr<LayerState> presentation;
    const LayerState* state { nullptr };
    // Maps this layer's bounds space into its parent's bounds space.
    gfx::AffineTransform toParent;
    // What the subtree can cover, in this layer's bounds space, shadow included.
    gfx::Rect extent;
    // The same without this layer's own shadow: what casts the shadow.
    gfx::Rect casterExtent;
    std::vector<RenderNode> children;
    std::unique_ptr<RenderNode> mask;
    // Where the subtree as drawn in its parent is surely opaque (its bounds space): an opaque background
    // short of rounded corners, or an opaque sublayer's such area; none under a mask, fade or transition.
    std::optional<gfx::Rect> opaqueArea;
    // Device pixels its kept picture of still sublayers showed opaque, with the layer's transform to the
    // device then: the subtree paints them opaque again wherever it lands exactly so.
    std::optional<std::pair<gfx::AffineTransform, gfx::IntRect>> keptOpaque;
    // Whether the layer or one below it has animations.
    bool animates { false };
    // Moves the sublayers within the bounds space so that the bounds' origin (a scroll's offset) moves them
    // by whole device pixels: a scrolled picture is then the last one shifted.
    gfx::Point contentSnap;
};

} // namespace ui
