#pragma once

#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/FadeOverBackdrop.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderNode.h"

namespace gfx {
class GraphicsContext;
}

namespace ui {

class Layer;

// The renderer as the frame tracker (FrameDamage) drawing a window's frames sees it: the tree it draws, how it draws
// each layer, painting, and the parts of its rooms a frame steers. The tracker reaches nothing else of the renderer,
// so a change to the renderer's own state shows here or nowhere. Handed out by LayerRenderer::frameSide(); it must
// not outlive the renderer. Main thread.
class LayerRenderer::FrameSide {
public:
    FrameSide(base::PassKey<LayerRenderer>, LayerRenderer& renderer)
        : m_renderer(renderer)
    {
    }

    // The tree as drawn with the root's bounds space mapped onto the device by `rootToDevice`; none when it draws
    // nothing.
    std::optional<RenderNode> buildTree(Layer& root, const gfx::AffineTransform& rootToDevice)
    {
        return m_renderer.buildNode(root, rootToDevice);
    }
    // Draws the node's subtree into the context, whose user space is the node's bounds space (`userToBase` maps it
    // onto the context's base space for shadow offsets and blur).
    void paint(RenderNode& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
    {
        m_renderer.paint(node, context, userToBase);
    }
    // The same, but only the device pixels `kept` of the context are kept: a subtree that reaches none of them is not
    // drawn there.
    void paintKeepingOnly(
        RenderNode& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, gfx::IntRect kept)
    {
        m_renderer.paintKeepingOnly(node, context, userToBase, kept);
    }

    // How a layer is drawn besides its values and place.
    using Drawing = LayerRenderer::Drawing;
    Drawing drawingOf(const RenderNode& node) const { return m_renderer.drawingOf(node); }
    // Whether the layer's only animations change its opacity, its mask still.
    bool fadesOnly(const Layer& layer) const { return m_renderer.fadesOnly(layer); }
    // Whether the layer's only animations move it, nothing below it animating: it is drawn at whole device pixels.
    bool slidesOnly(const RenderNode& node) const { return m_renderer.m_slides.slidesOnly(node); }

    // Draws a shadow caster's outline again where its subtree changed, before the frame's damage is decided, and
    // returns the device pixels where it changed: none when its kept blur stands; unknown (nullopt) when no outline
    // is kept to tell by. The node's place as walked (`toDevice`) is where it is painted.
    std::optional<std::vector<gfx::IntRect>> outlineChanges(RenderNode& node, const gfx::AffineTransform& toDevice)
    {
        return m_renderer.m_shadows.outlineChanges(node, toDevice, m_renderer.m_target);
    }
    // Shadow casters whose outline stays where this frame changes below them: their kept shadows still serve.
    void setSteadyOutlines(std::unordered_set<const Layer*> outlines)
    {
        m_renderer.m_shadows.setSteadyOutlines(std::move(outlines));
    }

    // The frame painter's side of a window frame's fade over its kept backdrop (see FadeOverBackdrop).
    const FadeOverBackdrop::Counts& fadeCounts() const { return m_renderer.m_fadeBackdrop.counts(); }
    const std::optional<FadeOverBackdrop::Blended>& blendedFade() const { return m_renderer.m_fadeBackdrop.blended(); }
    void forgetBlendedFade() { m_renderer.m_fadeBackdrop.forgetBlended(); }
    void startSteadyFade(const FadeOverBackdrop::Steady& steady) { m_renderer.m_fadeBackdrop.startSteady(steady); }
    void endSteadyFade() { m_renderer.m_fadeBackdrop.endSteady(); }

private:
    LayerRenderer& m_renderer;
};

inline LayerRenderer::FrameSide LayerRenderer::frameSide()
{
    return FrameSide(base::PassKey<LayerRenderer>(), *this);
}

} // namespace ui
