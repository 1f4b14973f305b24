#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/Tally.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/LayerRendererFrameSide.h"
#include "platform/ui/render/RenderNode.h"

namespace gfx {
class BitmapContext;
class GraphicsContext;
class Image;
}

namespace ui {

class Layer;

// Draws the frames of one window's layer tree into the same frame buffer, repainting only what changed since
// the previous frame. It keeps where each visible layer's subtree landed (in device pixels, shadow included,
// cut by the clips above it) and its visible sublayers; a new frame damages the old and new area of every
// layer that changed, is new, or animates to values or a way of drawing (a slide on whole pixels, say) other than
// those it was last drawn with, and of sublayers that came, left or changed places. Damage below a shadow caster
// also damages where the caster's shadow can change because of it, unless it lies where the caster is opaque in
// both frames (its outline, and so its shadow, stays). The damaged rectangles are cleared and the tree is drawn
// clipped to them over the rest of the previous frame. Owned by the compositor; main thread.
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
    // Every device rectangle whose pixels the last frame changed: those it repainted and those a scroll or slide moved
    // there from elsewhere in the frame. A copy of the frame kept elsewhere is up to date once it takes these.
    const std::vector<gfx::IntRect>& lastChanges() const { return m_changes; }

    // Frames that left a fade's rows of one colour in both its pictures as they were, and frames after a fade's
    // layer left that showed its kept picture of what lies below, for tests and benchmarks that watch them.
    static inline base::Tally steadyFadeFrames;
    static inline base::Tally fadesLeft;
    // Frames that moved the last frame's pixels for a scroll or a slide rather than paint them again.
    static inline base::Tally shiftedFrames;

private:
    struct Record {
        gfx::IntRect rect;
        std::vector<const Layer*> sublayers;
        // For a shadow caster: the device pixels it surely covers, and what casts its shadow.
        gfx::IntRect solid;
        gfx::IntRect caster;
        // For a layer with animations: the values they gave it, kept while they stay the same.
        std::shared_ptr<const LayerState> animated;
        // Where the layer was placed on the device, the clip it was cut by and how the renderer drew it there.
        gfx::AffineTransform toDevice;
        gfx::IntRect clip;
        LayerRenderer::FrameSide::Drawing drawing;
        // For a layer that clips its sublayers: its values, to tell a scroll (its bounds'
        // origin alone changed) from other changes, and where its sublayers' space landed on the device.
        std::shared_ptr<const LayerState> clipping;
        gfx::AffineTransform contentToDevice;
    };

    // A scroll or a slide moved what a layer shows by whole device pixels: the pixels of `pixels` are the last frame's
    // from `by` device pixels back.
    struct Shift {
        gfx::IntRect pixels;
        gfx::IntPoint by;
    };
    // Moves the last frame's pixels as the shifts say, in the order found.
    static void applyShifts(cairo_surface_t* frame, const std::vector<Shift>&);

    static void forgetChanges(Layer&);
    // Which of the root's sublayers (from the returned index on) are drawn over the underlay this frame, keeping,
    // taking or letting go of it; none when it does not serve.
    std::optional<size_t> underlaidSublayers(LayerRenderer::FrameSide&, const RenderNode& root, bool rootChanged,
        const std::vector<bool>& sublayersChanged, const std::vector<gfx::IntRect>& damage,
        const gfx::AffineTransform& rootToDevice, gfx::GraphicsContext&);

    // What the window showed below layers that came over a still window (a HUD fading in), taken from the frame
    // buffer before they were first drawn: while nothing below them changes, frames under them copy it rather
    // than paint the window again.
    struct Underlay {
        // The root's sublayers below, back to front, and where the root landed on the device.
        std::vector<const Layer*> below;
        gfx::AffineTransform rootToDevice;
        gfx::IntRect rect;
        std::unique_ptr<gfx::BitmapContext> pixels;
    };
    std::optional<Underlay> m_underlay;

    // A fade that is all that changes, drawn over everything else and blended over the kept picture of what lies
    // below it, the two pictures filling the window: where both are the same opaque colour, every alpha gives
    // that colour, so the frames after one that blended them leave the rows all so as they are. Held from a frame
    // that blended the pictures to the next, which may leave them out when the same pictures serve it too.
    struct SteadyFade {
        const Layer* layer { nullptr };
        const Layer* parent { nullptr };
        // The pictures, known by address and by their caches' generations: none was drawn again while those stay.
        const gfx::Image* front { nullptr };
        const gfx::Image* back { nullptr };
        std::uint64_t fadeGeneration { 0 };
        std::uint64_t backdropGeneration { 0 };
        gfx::AffineTransform rootToDevice;
        gfx::IntRect window;
        // What is drawn: the window less the bands of rows all one colour in both pictures; found once for them.
        std::vector<gfx::IntRect> drawn;
        // The picture below, held into the next frame past its cache (which lets it go once nothing fades) until
        // that frame finds whether the layer left, and whether the frame showed the pictures' blend all over: once
        // the layer leaves, the frame after shows that picture alone.
        Ref<gfx::Image> below;
        // The coverage of the fading picture the frame was blended at all over, when it was.
        int coverage { fadeBlend::kUnknownCoverage };
        bool blendedAllOver() const { return coverage != fadeBlend::kUnknownCoverage; }
        // Blended all over at no coverage: the frame shows the picture below as it is.
        bool showsBelow() const { return coverage == 0; }
    };
    struct FadeAlone {
        const Layer* layer;
        const Layer* parent;
    };
    class Walk;
    std::optional<FadeAlone> fadingAlone(const LayerRenderer::FrameSide&, const RenderNode& root, const Walk&,
        const gfx::AffineTransform& rootToDevice, gfx::IntRect window) const;
    // The layer drawn last of all whose opacity alone animates, over the whole window (the given layer, or else the
    // first such on the way down), whatever else changed.
    static std::optional<FadeAlone> fadingLast(const LayerRenderer::FrameSide&, const RenderNode& root,
        const Layer* fading, const gfx::AffineTransform& rootToDevice, gfx::IntRect window);
    // The fade's pictures as their caches hold them now, when they serve the whole window.
    static std::optional<SteadyFade> steadyFadeOf(
        const FadeAlone&, const gfx::AffineTransform& rootToDevice, gfx::IntRect window);
    std::optional<SteadyFade> m_steadyFade;

    // What one frame paints with, and where.
    struct Painting {
        LayerRenderer::FrameSide& renderer;
        // Null when the root draws nothing.
        RenderNode* node;
        gfx::GraphicsContext& context;
        gfx::AffineTransform rootToDevice;
        gfx::IntRect window;
        // Where the tree surely paints opaque whole pixels, in device pixels.
        gfx::IntRect opaque;
    };
    struct FadeCounts;
    // Paints a frame damaged all over: as the last frame's picture below a steady fade once the fade's layer left,
    // else the window, leaving the rows a steady fade's blend keeps as they are when it can.
    void paintWholeWindow(Painting&, const Walk&, bool fadeLeft, bool repaintAll);
    // Paints the window, clearing first where the tree may not paint opaque; only within `only` (over the last
    // frame's blend of the steady fade's pictures) when given. Returns the counts from before it painted.
    FadeCounts paintWindow(Painting&, const std::vector<gfx::IntRect>* only);
    // Paints each damaged rectangle: one across the window in place, any other into a bitmap of whole rows copied
    // in.
    void paintDamage(Painting&, std::optional<size_t> firstAbove, double widestStroke, double scale);
    // Draws what the device rectangle shows straight into the frame, through a clip.
    void paintThroughClip(Painting&, gfx::IntRect rect);
    // Paints `rect`, as wide as the window, straight into the frame's rows `drawn` (its margin rows put back after
    // as they were); false when the rectangle or the frame does not allow it.
    bool paintRowsInPlace(Painting&, gfx::IntRect drawn, gfx::IntRect rect, std::optional<size_t> firstAbove);
    // Whether `rect` is drawn over the underlay, from the root's sublayer `firstAbove` on.
    bool underlaidIn(const Painting&, gfx::IntRect rect, std::optional<size_t> firstAbove) const;
    // Makes m_piece ready to draw rows `drawn` into for `rect`; false when no bitmap can be had.
    bool preparePiece(gfx::IntRect drawn, gfx::IntRect rect, double scale, gfx::IntRect opaque);
    // Draws what `rect` shows into m_piece, which holds rows `drawn`: over the underlay from `firstAbove` on where
    // it serves.
    void paintPiece(Painting&, gfx::IntRect drawn, gfx::IntRect rect, std::optional<size_t> firstAbove);
    // Draws the tree into `target` (its ctm the root's placement there), leaving out what reaches none of `kept`
    // (device pixels of the target): only the root's sublayers from `underlaidFrom` on, when given.
    void drawTree(Painting&, gfx::GraphicsContext& target, gfx::IntRect kept, std::optional<size_t> underlaidFrom);
    // Whether the last frame's fade left its parent as the walk found, nothing else changing: the window then
    // shows what lay below it.
    bool fadeLeftAlone(const Walk&) const;
    // Whether the cache of the picture below the steady fade drew again since, into the pixels that picture shares.
    bool drawnBelowSince() const;

    std::unordered_map<const Layer*, Record> m_records;
    // The bitmap a damaged rectangle is drawn into, kept for the next of the same size (an animation damages
    // the same rectangle frame after frame).
    std::unique_ptr<gfx::BitmapContext> m_piece;
    // The frame's rows painted in place past a damaged rectangle, held while they are drawn over.
    std::vector<unsigned char> m_keptRows;
    std::optional<gfx::AffineTransform> m_rootToDevice;
    std::vector<gfx::IntRect> m_damage;
    std::vector<gfx::IntRect> m_changes;
};

} // namespace ui
