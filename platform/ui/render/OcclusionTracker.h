#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/render/RenderNode.h"

namespace ui {

// Knows which device pixels opaque layers surely paint over, and which parts of a layer those drawn later in the
// frame hide wholly, so that they are not drawn at all.
class OcclusionTracker {
public:
    // Tells sliding layers by their animations at `time`: they land on whole pixels, up to half a pixel from their
    // place.
    explicit OcclusionTracker(double time)
        : m_time(time)
    {
    }

    // Sets where the subtree as drawn in its parent is surely opaque (`opaqueArea`), from its sublayers' such areas
    // (already found); none when it is faded, masked or shows a `transition`. `toDevice` places the layer's bounds
    // space on the device, where sliding sublayers land on whole pixels.
    void findOpaqueArea(RenderNode&, bool transition, const gfx::AffineTransform& toDevice) const;
    // The device pixels a sublayer surely paints opaque over, as drawn now in its parent; none when unknown.
    gfx::IntRect occludingPixels(const RenderNode&, const gfx::AffineTransform& deviceFromUser) const;
    // The same from the layers' opaque areas alone.
    gfx::IntRect knownOpaquePixels(const RenderNode&, const gfx::AffineTransform& deviceFromUser) const;
    // Which of the layer's own background and content (first) and its sublayers (after) are wholly covered by
    // what lies above the layer or, when `siblings` (sublayers land as drawn), by opaque sublayers drawn later
    // among the first `occluders`; `clip` (user space) limits what a part can touch. Empty when none is covered.
    std::vector<bool> coveredParts(const RenderNode&, const gfx::AffineTransform& deviceFromUser, const gfx::Rect& clip,
        bool siblings, size_t occluders) const;

    // Device pixels of the target that opaque layers drawn later in this frame, outside the layer being drawn,
    // wholly cover: what lies there is not drawn.
    const std::vector<gfx::IntRect>& coverAbove() const { return m_coverAbove; }
    // Replaces what covers the layer drawn next, returning what did.
    std::vector<gfx::IntRect> exchangeCoverAbove(std::vector<gfx::IntRect> cover)
    {
        return std::exchange(m_coverAbove, std::move(cover));
    }
    // What covers a sublayer: what covers its layer, and the largest of what sublayers drawn after it cover.
    void coverSublayer(const std::vector<gfx::IntRect>& above, const gfx::IntRect* later, size_t count);

private:
    double m_time;
    std::vector<gfx::IntRect> m_coverAbove;
};

} // namespace ui
