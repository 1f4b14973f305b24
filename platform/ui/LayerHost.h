#pragma once

namespace ui {

// Who shows a layer tree: told whenever anything in the tree changed, so it can schedule a frame.
class LayerHost {
public:
    virtual ~LayerHost() = default;
    virtual void layerTreeNeedsFrame() = 0;
    // Device pixels per point where the tree is shown.
    virtual double displayScale() const { return 1; }
};

} // namespace ui
