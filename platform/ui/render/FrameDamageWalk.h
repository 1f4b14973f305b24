#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/FrameDamage.h"
#include "platform/ui/render/LayerRendererFrameSide.h"

namespace ui {

// One frame's walk over the layer tree: records where each visible layer landed and what it drew, against the
// last frame's records, and damages what changed.
class FrameDamage::Walk {
public:
    // With `canShift`, a scroll over an opaque background moves the last frame's pixels (see `shifts`).
    Walk(const FrameDamage& previous, LayerRenderer::FrameSide& renderer, gfx::IntRect window, bool canShift);

    // Records the node's subtree; damages what changed unless an ancestor's damage covers it already.
    // Returns whether anything in the subtree was damaged.
    bool visit(RenderNode& node, const gfx::AffineTransform& toDevice, gfx::IntRect clip, bool covered, bool moved,
        double time);
    // Makes the damage final: all of the window when `repaintAll`; else where the root was when it draws nothing
    // now (`drawn` false), merged into a few rectangles, with the shadows they cut taken whole.
    void finish(const Layer& root, bool drawn, bool repaintAll);

    // Where each visible layer landed and what it drew.
    const std::unordered_map<const Layer*, Record>& records() const { return m_records; }
    std::unordered_map<const Layer*, Record> takeRecords() { return std::move(m_records); }
    const std::vector<gfx::IntRect>& damage() const { return m_damage; }
    std::vector<gfx::IntRect> takeDamage() { return std::move(m_damage); }
    // Shadow casters with changes below them, all where they are opaque: their shadows stand.
    std::unordered_set<const Layer*> takeSteadyOutlines() { return std::move(m_steadyOutlines); }
    double widestStroke() const { return m_widestStroke; }
    // Layers damaged for a change of their own; whether anything else added damage (sublayers that came, left
    // or moved, shadows).
    const std::vector<const Layer*>& damagedLayers() const { return m_damagedLayers; }
    bool otherDamage() const { return m_otherDamage; }
    // Layers whose sublayers came, left or moved (none damaged for a change of its own).
    const std::vector<const Layer*>& sublayersChanged() const { return m_sublayersChanged; }
    // Whether the root itself changed, and whether anything changed in each of its sublayers' subtrees.
    bool rootChanged() const { return m_rootChanged; }
    const std::vector<bool>& rootSublayersChanged() const { return m_rootSublayersChanged; }
    // Pixels of the last frame to move before the damage is painted, for scrolls by whole device pixels.
    const std::vector<Shift>& shifts() const { return m_shifts; }

private:
    // How the layer changed since the last frame, which only the frame tracker reads.
    static const Layer::FrameChanges& changesOf(const Layer& layer)
    {
        return layer.frameChanges(base::PassKey<FrameDamage>());
    }
    // A shadow blurred from a clipped picture would miss what lies outside the clip: such casters are
    // repainted whole wherever damage touches them.
    void includeClippedShadows();
    const Record* previous(const Layer& layer) const;
    // Where the last frame's pixels at `rect` are now: moved with the scroll being walked through.
    gfx::IntRect was(gfx::IntRect rect) const;
    void addDamage(const Record* before, gfx::IntRect now);
    // The move of the last frame's pixels that a scroll of the layer allows: its bounds' origin alone changed, its
    // sublayers moved by whole device pixels, and what it shows is its own opaque drawing alone.
    std::optional<Shift> scrollShift(const RenderNode&, const Record* before, const gfx::AffineTransform& toDevice,
        const gfx::AffineTransform& contentToDevice, gfx::IntRect clip) const;
    // The move of the last frame's pixels that a slide of the layer allows: only its place changed, it landed on
    // whole device pixels in both frames (by none: its pixels stand), and what moves is over one colour or its own
    // opaque drawing. Its sublayers that changed are damaged as in a scroll.
    struct Slide {
        Shift shift;
        // Where its subtree drew then and now: what does not move there is painted.
        gfx::IntRect touched;
    };
    std::optional<Slide> slideShift(const RenderNode&, const Record* before, const LayerRenderer::FrameSide::Drawing&,
        const gfx::AffineTransform& toDevice, gfx::IntRect clip) const;
    // The clip less the pixels at its edges, which it may cut partly; the window's edges cut none.
    gfx::IntRect wholePixelsOf(gfx::IntRect clip) const;
    // Whether what lies below the layer's subtree at `pixels` is one opaque colour: the background of a layer above
    // it, with nothing drawn between.
    bool overOneColour(const RenderNode&, gfx::IntRect pixels) const;
    // Whether a gradient layer is drawn in the subtree.
    static bool holdsGradient(const RenderNode&);
    // Whether the layer's own drawing (its content, not its background) leaves any ink.
    static bool drawsItself(Layer&, const LayerState&);
    // Damages what a layer drawn over moved pixels showed there and shows now.
    void damageOverShifts(
        const RenderNode&, const Record* before, const gfx::AffineTransform& toDevice, gfx::IntRect clip, bool changed);
    // Damages where the caster's shadow can change because of the damage below it from `first` on: none
    // where that lies inside what the caster surely covered and covers (its outline stays there), else where the
    // renderer finds the outline changed, moved by the shadow's offset and spread by its blur (the damage itself
    // when it cannot tell); the whole caster when it changed size or place. Returns whether the outline is known
    // to stay.
    bool damageShadow(RenderNode& node, const gfx::AffineTransform& toDevice, const Record* before, gfx::IntRect solid,
        gfx::IntRect caster, size_t first, gfx::IntRect rect);
    // Sublayers that left are damaged where they were; those that came or changed places among the others
    // are marked moved, so they are damaged where they were and where they are now.
    void damageSublayerChanges(const std::vector<const Layer*>& before, const std::vector<const Layer*>& now,
        std::unordered_set<const Layer*>& moved);

    const FrameDamage& m_previous;
    LayerRenderer::FrameSide& m_renderer;
    gfx::IntRect m_window;
    bool m_rootSeen { false };
    bool m_canShift { false };
    // The move of the scroll whose subtree is being walked: its layers' last records lie that far back.
    std::optional<gfx::IntPoint> m_shift;
    // The layers above the one being walked, with where each landed on the device.
    std::vector<std::pair<const RenderNode*, gfx::AffineTransform>> m_path;
    // Layers above that draw their subtree other than plainly (translucent, masked, bordered, rounded clip).
    int m_unplainAbove { 0 };

    std::unordered_map<const Layer*, Record> m_records;
    std::vector<gfx::IntRect> m_damage;
    // Shadow casters whose blur is made from what the clip lets through, so a clip through them must
    // take all of them.
    std::vector<gfx::IntRect> m_clippedShadows;
    std::unordered_set<const Layer*> m_steadyOutlines;
    double m_widestStroke { 0 };
    std::vector<const Layer*> m_damagedLayers;
    bool m_otherDamage { false };
    std::vector<const Layer*> m_sublayersChanged;
    bool m_rootChanged { false };
    std::vector<bool> m_rootSublayersChanged;
    std::vector<Shift> m_shifts;
};

} // namespace ui
