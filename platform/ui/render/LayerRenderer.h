#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/LayerState.h"
#include "platform/ui/render/BackdropCache.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/FadeCache.h"
#include "platform/ui/render/FadeOverBackdrop.h"
#include "platform/ui/render/MaskPainter.h"
#include "platform/ui/render/MaskedLayerCache.h"
#include "platform/ui/render/OcclusionTracker.h"
#include "platform/ui/render/RenderNode.h"
#include "platform/ui/render/RenderSwitch.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/render/ShadowPainter.h"
#include "platform/ui/render/SlidePainter.h"

namespace gfx {
class GraphicsContext;
class Image;
}

namespace ui {

class Layer;
class TransitionAnimation;

// Draws a layer tree as it looks at one moment (presentation values at `time`). A first pass gathers each
// visible layer's drawn values and the area it can cover (content, sublayers, shadow, limited by clipping
// and masks); the second pass paints back to front, skipping what lies outside the clip. Opacity, shadows
// and masks composite a layer's whole subtree as one picture, so a shadow follows the subtree's combined
// alpha. One renderer serves one render call on the main thread, for the target its maker states.
class LayerRenderer {
public:
    // A layer casting a wide shadow where it lands for the first time is drawn straight into a window's frame
    // (cheaper while a gesture moves it) and from its own picture the times after; a picture made once draws it
    // from its own picture the first time too, so what was drawn before never changes the result.
    LayerRenderer(double time, RenderTarget target)
        : m_time(time)
        , m_target(target)
        , m_occlusion(time)
        , m_masks(time,
              [this](RenderNode& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
                  RenderTarget drawnFor) {
                  DrawnFor drawn(*this, drawnFor);
                  CoverReset whole(*this);
                  paint(node, context, userToBase);
              })
        , m_shadows(
              time, paintCasterPicture(), [this](const gfx::GraphicsContext& context) { return drawsPlainly(context); })
        , m_slides(
              time, [this](RenderNode& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase) {
                  CoverReset kept(*this);
                  paintPicture(node, context, userToBase);
              })
    {
    }
    // Its rooms call back into it.
    LayerRenderer(const LayerRenderer&) = delete;
    LayerRenderer& operator=(const LayerRenderer&) = delete;

    // Whether the layer drawn by render casts its own shadow; its sublayers always cast theirs.
    enum class OwnShadow {
        Drawn,
        // A picture of what the layer holds, without the shadow that sets it off from what lies behind it on the
        // screen: that shadow is cast by whatever the layer holds, so a picture of a clear layer would gain a
        // glow around each thing in it.
        LeftOut,
    };
    // Draws the layer in its bounds space, without its own position and transform. The context's user
    // space on entry is taken as its base space for shadow offsets and blur.
    void render(Layer&, gfx::GraphicsContext&, OwnShadow = OwnShadow::Drawn);

    struct Snapshot {
        Ref<gfx::Image> image;
        // Where the picture goes in the layer's bounds space.
        gfx::Rect rect;
    };
    // The layer as it looks at `time`, drawn at `scale` over everything it covers; none when it draws nothing.
    static std::optional<Snapshot> snapshot(Layer&, double time, double scale);

    using SwitchRegistration = render::RenderSwitch::Registration;
    // While the registration lives, renderers draw every part, including those opaque layers hide, and keep no
    // picture of what lies below an animation, of a fading layer or of a mask: the plain repaint the shortcuts
    // must match, for tests.
    [[nodiscard]] static SwitchRegistration drawEverythingForTesting() { return s_drawsEverything.turnOn(); }
    static bool drawsEverything() { return s_drawsEverything.isOn(); }
    // Whether the layer's subtree draws at `time` as it would with no animations running: none runs, or each is
    // running and gives its layer the values it holds (a layout inside an animation that moved nothing), and none
    // cross-dissolves. The animations found, with whether each runs, are added to `animations`: a picture drawn
    // with them serves while the same ones are there, as a slide lands on whole pixels while its animation is.
    static bool drawsModelValues(const Layer&, double time, std::vector<const void*>& animations);
    // While the registration lives, renderers blur every shadow afresh from what the clip lets through, keeping
    // none: the plain drawing kept shadows must match, for tests.
    [[nodiscard]] static SwitchRegistration blurEveryShadowForTesting() { return s_blursEveryShadow.turnOn(); }
    static bool blursEveryShadow() { return s_blursEveryShadow.isOn(); }

    // What the frame tracker drawing a window's frames with this renderer uses of it (LayerRendererFrameSide.h).
    class FrameSide;
    FrameSide frameSide();

private:
    using Node = RenderNode;

    // The tree as drawn with the layer's bounds space mapped onto the device by `toDevice`.
    std::optional<Node> buildNode(Layer&, const gfx::AffineTransform& toDevice);
    // `placement` maps the layer's bounds space onto the device when `placesBounds`, else its superlayer's space.
    std::optional<Node> buildNode(Layer&, const gfx::AffineTransform& placement, bool placesBounds);
    // How far the sublayers move so that the bounds' origin lands on whole device pixels.
    static gfx::Point contentSnapOf(const LayerState&, const gfx::AffineTransform& toDevice);
    void paint(Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase);
    // Paints keeping only `pixels` of the context (device pixels): what reaches none of them is left out there.
    void paintKeepingOnly(Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, gfx::IntRect pixels);
    // Draws the layer with its opacity, clip, mask and shadow; `alphaScale` fades it as a whole.
    void paintLayer(Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, double alphaScale);
    // The transition the layer shows at this time, with its progress.
    std::optional<std::pair<const TransitionAnimation*, double>> activeTransition(Node&) const;
    // The layer's background, content, sublayers and border, without its opacity, shadow, clip or mask.
    // Parts marked in `leaveOut` (as in coveredParts) are not drawn.
    void paintPicture(
        Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, const std::vector<bool>& leaveOut = {});
    // Which of the layer's own background and content (first) and its sublayers (after) opaque sublayers drawn
    // later (among the first `occluders`) or what lies above the layer cover wholly; empty when none is known
    // to.
    std::vector<bool> coveredParts(Node&, gfx::GraphicsContext&, size_t occluders);
    // Draws the background and content (when `own`) and sublayers [from, to), leaving out covered parts.
    void paintParts(Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase,
        const std::vector<bool>& covered, bool own, size_t from, size_t to);
    // Draws what lies below the first animating sublayer from the layer's kept picture of it; returns how many
    // sublayers that picture holds (0: none used, draw everything).
    size_t drawBackdrop(
        Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, const std::vector<bool>& covered);
    // The layer's kept picture of its first `below` sublayers over `pixels`, made on the second frame in a row that
    // asks for it (at once for a window frame's fade that takes it); null when it is drawn directly this time.
    BackdropCache* keptBackdrop(Node&, size_t below, bool plainly, const gfx::IntRect& pixels,
        const gfx::AffineTransform& deviceFromUser, const gfx::AffineTransform& userToBase);
    // Drawing that lands as drawn: no alpha, blend mode, shadow, mask or antialiased clip applies on top, so a
    // later opaque fill replaces what was below it, and a group drawn as one picture gives the same pixels.
    bool drawsPlainly(const gfx::GraphicsContext&) const;
    // The same but for the clip, which may have edges between pixels.
    bool drawsPlainlyButForTheClip(const gfx::GraphicsContext&) const;
    // How the shadow painter draws a caster's picture.
    ShadowPainter::PaintPicture paintCasterPicture();
    // Whether the layer's only animations change its opacity, its mask still.
    bool fadesOnly(const Layer&) const;
    // Draws a fading layer as its kept picture at `opacity` (made when the subtree changed), and afresh where
    // an animating sublayer can draw; false when the layer cannot be drawn that way.
    bool drawFade(Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, double opacity);
    // The sublayers of a fading layer left out of its kept picture: those that animate or were drawn anew lately.
    struct FadeMovers {
        // As in coveredParts.
        std::vector<bool> leaveOut;
        std::vector<const void*> movers;
        // The device pixels they can touch.
        gfx::IntRect moving;
        // The layer's tree version less theirs.
        std::uint64_t restVersion { 0 };
    };
    FadeMovers fadeMovers(
        const Node&, FadeCache&, const gfx::AffineTransform& deviceFromUser, gfx::IntRect clipPixels) const;
    // Draws the fading layer's kept picture afresh for `key`; false when no picture can be had.
    bool redrawFade(Node&, FadeCache&, const FadeCache::Key&, bool overBackdrop, const std::vector<bool>& leaveOut,
        const gfx::AffineTransform& userToBase);
    // Blends the fade's opaque picture over the pending backdrop where the clip to its extent falls on whole
    // pixels; returns the device pixels blended (empty: none).
    gfx::IntRect blendFade(Node&, gfx::GraphicsContext&, const FadeCache&, FadeOverBackdrop::Pending& below,
        gfx::IntRect pixels, gfx::IntRect moving, double opacity);
    // Where a fade's picture lands (device pixels), where its movers draw, and what was blended already.
    struct FadePixels {
        gfx::IntRect pixels;
        gfx::IntRect moving;
        gfx::IntRect blended;
    };
    // Draws the kept picture at `opacity` but where it was blended, and the layer afresh where its movers draw.
    void drawFadePicture(Node&, gfx::GraphicsContext&, const FadeCache&, const FadePixels&, double opacity,
        bool withoutAlpha, const gfx::AffineTransform& userToBase);
    // Whether drawing the subtree in bands of rows gives the pixels of drawing it whole: nothing below the layer
    // animates or is blurred or masked from what the clip lets through, no stroke reaches far past its path, and
    // no layer shows a picture (its resampled copy is made for one place on the device); false past `layers` layers.
    static bool drawsAlikeInBands(const Node&, bool below, int& layers);
    // How a layer is drawn besides its values and place, as decided from its animations: drawn the same way with
    // the same values at the same place, it gives the same pixels.
    struct Drawing {
        // A sliding layer lands on whole device pixels, drawn from its kept picture where it can be.
        bool slides { false };
        // A fading one short of opaque is drawn from its kept picture at its opacity where it can be.
        bool fades { false };
        // A transition cross-dissolves a picture by a progress no values hold.
        bool transition { false };
        bool operator==(const Drawing&) const = default;
    };
    Drawing drawingOf(const Node&) const;
    // Draws a sliding layer that is opaque all over as its kept picture copied to where it is now; false when
    // it cannot be drawn that way.
    bool drawSlide(Node&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase);

    // A blur reads around every pixel it writes: what a shadow is cast from is drawn whole, wherever it lands.
    struct DrawnWhole {
        explicit DrawnWhole(LayerRenderer& renderer)
            : renderer(renderer)
        {
            ++renderer.m_drawnWhole;
        }
        ~DrawnWhole() { --renderer.m_drawnWhole; }
        DrawnWhole(const DrawnWhole&) = delete;
        DrawnWhole& operator=(const DrawnWhole&) = delete;
        LayerRenderer& renderer;
    };

    // A part of the drawing made for another target than the whole (a piece of a window frame kept for pictures
    // made once to take is drawn as a picture).
    struct DrawnFor {
        DrawnFor(LayerRenderer& renderer, RenderTarget target)
            : renderer(renderer)
            , saved(std::exchange(renderer.m_target, target))
        {
        }
        ~DrawnFor() { renderer.m_target = saved; }
        DrawnFor(const DrawnFor&) = delete;
        DrawnFor& operator=(const DrawnFor&) = delete;
        LayerRenderer& renderer;
        RenderTarget saved;
    };

    // Drawing into a picture kept past this frame, or one a shadow is cast from: nothing may be left out for
    // what covers it in this frame, nor for lying outside the pixels the frame keeps.
    struct CoverReset {
        explicit CoverReset(LayerRenderer& renderer)
            : renderer(renderer)
            , saved(renderer.m_occlusion.exchangeCoverAbove({}))
            , whole(renderer)
        {
        }
        ~CoverReset() { renderer.m_occlusion.exchangeCoverAbove(std::move(saved)); }
        CoverReset(const CoverReset&) = delete;
        CoverReset& operator=(const CoverReset&) = delete;
        LayerRenderer& renderer;
        std::vector<gfx::IntRect> saved;
        DrawnWhole whole;
    };

    // Draws a kept picture as FadeOverBackdrop::drawKept does, but only where none of `hidden` lies (device pixels that
    // opaque drawing later in the frame replaces); returns how many device pixels it drew.
    static std::uint64_t drawKeptShowing(gfx::GraphicsContext&, const gfx::Image&, const gfx::IntRect& pixels,
        bool opaque, std::vector<gfx::IntRect> hidden);
    static inline render::RenderSwitch s_drawsEverything;
    static inline render::RenderSwitch s_blursEveryShadow;

    double m_time;
    // What is drawn now: the target stated at construction, or that of the part being drawn (DrawnFor).
    RenderTarget m_target;
    FadeOverBackdrop m_fadeBackdrop;
    OcclusionTracker m_occlusion;
    MaskPainter m_masks;
    ShadowPainter m_shadows;
    SlidePainter m_slides;
    // The only device pixels of one context that are kept (a frame's damaged rectangle, drawn into a bitmap of
    // whole rows): a subtree that reaches none of them is not drawn there, unless m_drawnWhole. Set only while
    // paintKeepingOnly paints.
    struct KeptPixels {
        const gfx::GraphicsContext* context { nullptr };
        gfx::IntRect pixels;
    };
    std::optional<KeptPixels> m_keptPixels;
    // What a caster's outline drawn into one context leaves out (layers reaching none of the cells drawn again, or
    // only cells already opaque); the others are drawn whole (nothing clips them), as when the whole outline is drawn.
    struct Reaching {
        const gfx::GraphicsContext* context { nullptr };
        const ShadowPainter::LeavesOut* leavesOut { nullptr };
    };
    std::optional<Reaching> m_reaching;
    int m_drawnWhole { 0 };
    // Whether a mask set on the context applies to what is drawn now (a shadow caster drawn straight into the
    // frame under its mask).
    bool m_masked { false };
};

} // namespace ui
