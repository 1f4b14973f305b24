/*
 * Finds the deepest layer under a point by undoing each layer's placement on the way down. It uses
 * presentation values, so a moving layer is hit where it currently appears.
 */
#include "platform/ui/Layer.h"

namespace ui {

Layer* Layer::hitTest(gfx::Point pointInSuperlayer)
{
    LayerState state = presentation();
    if (state.hidden)
        return nullptr;
    auto toLocal = state.transformToSuperlayer().inverted();
    if (!toLocal)
        return nullptr;
    gfx::Point pointInBounds = toLocal->apply(pointInSuperlayer);
    bool inside = state.bounds.contains(pointInBounds);
    // Without masking, the search goes on, since sublayers may extend past these bounds.
    if (state.masksToBounds && !inside)
        return nullptr;
    // Sublayers are placed in the bounds space through the sublayer matrix.
    gfx::Point pointForSublayers = pointInBounds;
    if (auto fromSublayers = state.sublayerMatrix().inverted())
        pointForSublayers = fromSublayers->apply(pointInBounds);
    else
        return inside ? this : nullptr;
    // Goes backwards so that the later of two overlapping sublayers wins.
    for (auto it = m_sublayers.rbegin(); it != m_sublayers.rend(); ++it) {
        if (Layer* hit = (*it)->hitTest(pointForSublayers))
            return hit;
    }
    return inside ? this : nullptr;
}

} // namespace ui
