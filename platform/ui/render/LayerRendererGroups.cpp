/*
 * Draws one layer with what applies to it as a whole: mask, bounds clip, shadow, opacity and blend
 * mode. paintLayer narrows the clip first, then tries the shadow, slide, fade and kept
 * masked-layer routes, returning at the first that does the drawing. Otherwise it paints the
 * picture itself, inside a transparency layer when an effect must act on the whole.
 * paintCasterPicture lends the same paintPicture to the shadow painter, with the renderer's
 * m_masked or m_reaching changed for that call.
 */
#include "platform/ui/render/LayerRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/KeptPicture.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

void LayerRenderer::paintLayer(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, double alphaScale)
{
    const LayerState& state = *node.state;
    // Mask, clip, alpha and shadow are set on the caller's context and the function returns from
    // many places, so the saver is what undoes them.
    gfx::GraphicsStateSaver saver(context);
    // Only the layer's own opacity is clamped: 1.4 with an alphaScale of 0.5 gives 0.5, not 0.7.
    double opacity = std::clamp(state.opacity, 0.0, 1.0) * alphaScale;
    // Drawn with another blend mode (as the new side of a transition), the layer must blend as a whole.
    bool blended = context.blendMode() != gfx::BlendMode::Normal;
    // Only a fade drawn as itself, over no clip of its own, can take the backdrop below it.
    if (m_fadeBackdrop.holds()
        && (opacity >= 1 || render::castsShadow(state) || node.mask || blended || state.masksToBounds))
        m_fadeBackdrop.drawHeld();
    // A shadow, a mask or a group draws before or around what the layer holds.
    if (render::castsShadow(state) || node.mask || blended
        || (opacity < 1 && !m_fadeBackdrop.isSteadyFade(*node.layer)))
        m_fadeBackdrop.touch();
    MaskedLayerCache* kept = node.mask ? m_masks.keptMaskedLayer(node, context, blended, m_masked, m_target) : nullptr;
    std::optional<MaskedLayerCache::Place> keptPlace;
    if (kept) {
        cairo_matrix_t target;
        cairo_get_matrix(context.cairo(), &target);
        gfx::AffineTransform deviceFromUser = context.ctm();
        gfx::Point device { deviceFromUser.tx, deviceFromUser.ty };
        // The translation travels beside the key, so the key's deviceFromUser stays equal when
        // only the place changes. The fields left empty below are filled in by applyMask.
        deviceFromUser.tx = deviceFromUser.ty = 0;
        keptPlace = MaskedLayerCache::Place { MaskedLayerCache::Key { node.layer->treeVersion(),
                                                  node.mask->layer->treeVersion(), deviceFromUser, userToBase,
                                                  int(context.interpolationQuality()), {}, nullptr, {} },
            device, { target.x0, target.y0 }, {} };
    }
    if (node.mask)
        m_masks.applyMask(*node.mask, context, userToBase, m_target, kept, keptPlace ? &*keptPlace : nullptr);
    if (state.masksToBounds)
        context.clip(render::boundsPath(state));

    // Any plan but Uncached draws shadow and layer here; Uncached goes on to the group below,
    // where the context casts the shadow.
    if (render::castsShadow(state)) {
        if (auto plan = m_shadows.prepare(node, context, node.layer->treeVersion(), m_target);
            plan != ShadowPainter::Plan::Uncached) {
            context.setAlpha(opacity);
            m_shadows.drawShadowAndLayer(node, context, userToBase, plan, m_masked, m_target);
            return;
        }
    }
    // At opacity 0.5, overlapping children drawn one by one would show through each other, so the
    // subtree is flattened first and faded once.
    bool group = opacity < 1 || render::castsShadow(state) || node.mask || blended;
    if (!group) {
        if (drawSlide(node, context, userToBase)) {
            m_fadeBackdrop.touch();
            return;
        }
    } else if (auto* caches = node.layer->renderCaches()) {
        caches->dropSlide();
    }
    // The alpha is not on the context yet, so drawFade is handed the opacity; when it returns
    // false, the group below applies it.
    if (opacity < 1 && !render::castsShadow(state) && !node.mask && !blended
        && drawFade(node, context, userToBase, opacity))
        return;
    std::optional<DrawnWhole> whole;
    if (group) {
        // The offscreen picture only needs to cover what the subtree draws.
        context.clipToRect(node.extent);
        context.setAlpha(opacity);
        if (render::castsShadow(state)) {
            ShadowPainter::setShadow(state, context, userToBase);
            // Held in the outer optional so that it lasts beyond this block, through paintPicture.
            whole.emplace(*this);
        }
        // keptMaskedLayer gives no cache to a layer with a shadow, so the shadow set above never
        // meets this branch.
        if (kept) {
            if (kept->drawKept(context, *keptPlace))
                return;
            auto* placement = kept->startKeeping(*keptPlace);
            // Asked for the first time, perhaps a single change, or past the memory pictures may take: drawn straight.
            if (!placement) {
                context.beginTransparencyLayer();
                paintPicture(node, context, userToBase);
                context.endTransparencyLayer();
                return;
            }
            // Kept past this frame: nothing may be left out for what covers it now.
            CoverReset cover(*this);
            context.beginTransparencyLayer();
            paintPicture(node, context, userToBase);
            kept->keep(*placement, std::move(keptPlace->key), context.endTransparencyLayerKeeping());
            return;
        }
        context.beginTransparencyLayer();
    }
    paintPicture(node, context, userToBase);
    if (group)
        context.endTransparencyLayer();
}

ShadowPainter::PaintPicture LayerRenderer::paintCasterPicture()
{
    return [this](Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
               ShadowPainter::Drawn drawn, RenderTarget drawnFor, const ShadowPainter::LeavesOut* leavesOut) {
        DrawnFor target(*this, drawnFor);
        if (drawn == ShadowPainter::Drawn::AsCaster) {
            CoverReset kept(*this);
            // Put back afterwards, as this can run inside another caster's drawing; without
            // leavesOut the outer value is cleared for this call.
            auto saved = std::exchange(m_reaching,
                leavesOut ? std::optional<Reaching>(Reaching { &context, leavesOut }) : std::optional<Reaching>());
            paintPicture(node, context, userToBase);
            m_reaching = std::move(saved);
            return;
        }
        bool masked = m_masked;
        // A mask already in force carries over: the flag can be turned on here, not off.
        m_masked = masked || drawn == ShadowPainter::Drawn::StraightUnderMask;
        paintPicture(node, context, userToBase);
        m_masked = masked;
    };
}

} // namespace ui
