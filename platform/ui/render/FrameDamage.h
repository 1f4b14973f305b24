#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"

namespace gfx {
class BitmapContext;
class GraphicsContext;
}

namespace ui {

class Layer;

// Draws the frames of one window's layer tree into the same frame buffer, repainting only what changed since
// the previous frame. It keeps where each visible layer's subtree landed (in device pixels, shadow included,
// cut by the clips above it) and its visible sublayers; a new frame damages the old and new area of every
// layer that changed, animates or is new, and of sublayers that came, left or changed places. Damage below a
// shadow caster also damages where the caster's shadow can change because of it, unless it lies where the
// caster is opaque in both frames (its outline, and so its shadow, stays). The damaged rectangles are cleared
// and the tree is drawn clipped to them over the rest of the previous frame. Owned by the compositor; main
// thread.
class FrameDamage {
public:
    FrameDamage();
    ~FrameDamage();

    // Draws the frame at `time`. The context draws into a frame buffer `pixelSize` device pixels big at `scale`
    // pixels per point, in the root's bounds space, and holds the previous frame unless `repaintAll` (a new or
    // resized buffer).
    // Returns the device rectangles repainted, none when nothing changed.
    const std::vector<gfx::IntRect>& renderFrame(
        Layer& root, gfx::GraphicsContext&, gfx::IntSize pixelSize, double scale, double time, bool repaintAll);
    const std::vector<gfx::IntRect>& lastDamage() const { return m_damage; }

private:
    struct Record {
        gfx::IntRect rect;
        std::vector<const Layer*> sublayers;
        // For a shadow caster: the device pixels it surely covers, and what casts its shadow.
        gfx::IntRect solid;
        gfx::IntRect caster;
    };
    class Walk;

    static void forgetChanges(Layer&);

    std::unordered_map<const Layer*, Record> m_records;
    // The bitmap a damaged rectangle is drawn into, kept for the next of the same size (an animation damages
    // the same rectangle frame after frame).
    std::unique_ptr<gfx::BitmapContext> m_piece;
    std::optional<gfx::AffineTransform> m_rootToDevice;
    std::vector<gfx::IntRect> m_damage;
};

} // namespace ui
