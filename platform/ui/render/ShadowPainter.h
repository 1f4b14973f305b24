#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/render/CasterOutline.h"
#include "platform/ui/render/RenderNode.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/render/ShadowCache.h"

namespace gfx {
class GraphicsContext;
class Image;
}

namespace ui {

class Layer;

// Draws a shadow caster with its shadow from the blur it keeps for it (and its picture, where that serves),
// blurring afresh only when its outline or where it lands changes. Each call is told what the drawing is for: only a
// window frame keeps pictures and blurs drawn from resampled copies.
class ShadowPainter {
public:
    // How the core is asked to draw a caster's picture (background, content, sublayers and border).
    enum class Drawn {
        // To cast a shadow from, or to keep: nothing may be left out for what covers it in the frame.
        AsCaster,
        // Straight into the frame, as the layer's own drawing.
        Straight,
        // The same, a mask set on the context applying to each part as it is drawn.
        StraightUnderMask,
    };
    // Asked of each layer of an outline about to be drawn into the context, with the device pixels its drawing can
    // reach: true leaves the layer out, its drawing changing nothing the outline keeps there.
    using LeavesOut = std::function<bool(gfx::IntRect reached)>;
    // The caster is drawn for the target given (an outline a blur is cast from is drawn as a picture). With
    // `leavesOut`, the layers it leaves out are not drawn, the others as whole.
    using PaintPicture = std::function<void(RenderNode&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase,
        Drawn, RenderTarget, const LeavesOut* leavesOut)>;
    // Whether drawing into the context lands as drawn (see LayerRenderer::drawsPlainly).
    using DrawsPlainly = std::function<bool(const gfx::GraphicsContext&)>;

    ShadowPainter(double time, PaintPicture paintPicture, DrawsPlainly drawsPlainly)
        : m_time(time)
        , m_paintPicture(std::move(paintPicture))
        , m_drawsPlainly(std::move(drawsPlainly))
    {
    }

    // How a shadow caster is drawn: from its cached picture, straight into the frame after its cached shadow
    // (while what is below it keeps changing), or afresh with a new blur (animations below, or too big).
    enum class Plan { Picture, Direct, Uncached };
    // Makes sure the caster's cached shadow (and picture, for Picture) match what it draws now (its subtree's
    // `treeVersion`) and where it lands on the device. For a picture made once, a caster landing somewhere for the
    // first time is drawn from its own picture, as every time after, so what was drawn before never changes the
    // result; a window frame draws it straight in then (cheaper while a gesture moves it).
    Plan prepare(RenderNode&, gfx::GraphicsContext&, std::uint64_t treeVersion, RenderTarget);
    // Draws the cached shadow and the caster as `plan` says; `masked` when a mask set on the context applies to
    // what is drawn now.
    void drawShadowAndLayer(
        RenderNode&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, Plan, bool masked, RenderTarget);
    // Sets the context to cast the layer's shadow as drawn afresh.
    static void setShadow(const LayerState&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase);

    // Casters whose outline is known to be as it was last drawn though something below changed: their kept blur
    // is used without drawing the outline again.
    void setSteadyOutlines(std::unordered_set<const Layer*> outlines) { m_steadyOutlines = std::move(outlines); }

    // Draws again, before the frame's damage is decided, the cells of the caster's outline where its subtree may
    // draw otherwise than when its kept blur was cast (the caster landing by `deviceFromUser`, as walked), and
    // returns the device pixels of the cells whose alpha changed: none when the outline stands, so the kept blur
    // does. What was drawn serves prepare() in the same frame. Unknown (nullopt) where prepare() would not draw the
    // outline again from a kept one: no such outline at this placement, something below animates, or a picture made
    // once.
    std::optional<std::vector<gfx::IntRect>> outlineChanges(
        RenderNode&, const gfx::AffineTransform& deviceFromUser, RenderTarget);

private:
    // Where a caster's picture lands on the device, and the grid its blur is made on: cells of about `step` device
    // pixels fitting the picture exactly, `reach` cells more around it for the blur.
    struct Grid {
        gfx::IntRect deviceRect;
        // The blur's sigma in device pixels.
        double sigma { 0 };
        int step { 1 };
        int reach { 0 };
        gfx::IntSize maskSize;
        double cellWidth { 1 };
        double cellHeight { 1 };
        // Where the blurred alpha goes, not yet offset, in device pixels.
        gfx::Rect maskRect;
    };
    // None when the caster covers nothing or is too big to keep a shadow for.
    static std::optional<Grid> gridOf(const RenderNode&, const gfx::AffineTransform& deviceFromUser);
    // The caster drawn whole as one picture of its device pixels; null when no bitmap can be had.
    Ref<gfx::Image> drawCasterPicture(
        RenderNode&, const gfx::AffineTransform& deviceFromUser, gfx::IntRect deviceRect, RenderTarget);
    // The picture's alpha placed on the blur's grid of device pixels (step 1).
    static std::vector<std::uint8_t> casterAlphaOf(const gfx::Image& picture, const Grid&);
    // The caster's alpha drawn on the blur's coarse grid only; false when no bitmap can be had. With `only`, the
    // alpha held is drawn again in those cells (which do not overlap) alone.
    bool drawCasterOutline(RenderNode&, const Grid&, const gfx::AffineTransform& deviceFromUser,
        std::vector<std::uint8_t>& casterAlpha, const std::vector<gfx::IntRect>* only = nullptr);
    // The cells of the grid drawing within `pixels` (device pixels) can touch, as rectangles that do not overlap.
    static std::vector<gfx::IntRect> cellsReached(const std::vector<gfx::IntRect>& pixels, const Grid&);
    static std::vector<std::uint8_t> blurredAlpha(const std::vector<std::uint8_t>& casterAlpha, const Grid&);
    static ShadowCache::Key keyOf(const LayerState&, const gfx::AffineTransform& deviceFromUser,
        std::uint64_t treeVersion, std::vector<const void*> animations);

    // An outline drawn again by outlineChanges() that changed: the blur is cast afresh from it when the caster is
    // painted at the same placement.
    struct Foreseen {
        ShadowCache::Key key;
        CasterOutline outline;
        std::vector<std::uint8_t> casterAlpha;
    };

    double m_time;
    PaintPicture m_paintPicture;
    DrawsPlainly m_drawsPlainly;
    std::unordered_set<const Layer*> m_steadyOutlines;
    std::unordered_map<const Layer*, Foreseen> m_foreseen;
};

} // namespace ui
