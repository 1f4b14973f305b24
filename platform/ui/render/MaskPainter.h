#pragma once

#include <functional>
#include <utility>

#include "platform/gfx/AffineTransform.h"
#include "platform/ui/render/MaskedLayerCache.h"
#include "platform/ui/render/RenderNode.h"
#include "platform/ui/render/RenderTarget.h"

namespace gfx {
class GraphicsContext;
}

namespace ui {

// Clips what a masked layer draws to its mask's coverage, drawing the mask into a bitmap on a grid of its own and
// keeping it (and the masked layer's picture, in window frames) while it stays still. Each call is told what the
// drawing is for.
class MaskPainter {
public:
    // Draws a mask's tree as the frame would, nothing left out for what covers it in the frame, for the target given.
    using PaintMask
        = std::function<void(RenderNode&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, RenderTarget)>;
    MaskPainter(double time, PaintMask paintMask)
        : m_time(time)
        , m_paintMask(std::move(paintMask))
    {
    }

    // Clips to the mask's coverage. With a kept masked layer, `keptPlace` (all but the mask's part filled in) gets
    // the mask's place and picture, and the coverage kept with the layer serves when one was kept for them.
    // A window frame draws a mask the clip cuts from resampled copies; a whole one, and any for a picture, exactly.
    void applyMask(RenderNode& maskNode, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, RenderTarget,
        MaskedLayerCache* kept = nullptr, MaskedLayerCache::Place* keptPlace = nullptr) const;
    // The cache of a masked layer that composites through its mask as a still picture in a window frame; null when
    // it cannot be kept so (also when `masked`: a mask set on the context already applies), and for a picture.
    MaskedLayerCache* keptMaskedLayer(
        RenderNode&, const gfx::GraphicsContext&, bool blended, bool masked, RenderTarget) const;

private:
    double m_time;
    PaintMask m_paintMask;
};

} // namespace ui
