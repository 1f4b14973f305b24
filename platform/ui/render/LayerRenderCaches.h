#pragma once

#include <memory>

#include "platform/ui/render/BackdropCache.h"
#include "platform/ui/render/FadeCache.h"
#include "platform/ui/render/MaskPair.h"
#include "platform/ui/render/MaskedLayerCache.h"
#include "platform/ui/render/ShadowCache.h"
#include "platform/ui/render/SlideCache.h"

namespace ui {

class Layer;

// What the renderer keeps of one layer's drawing from frame to frame: its shadow, its picture of what lies below
// its first animating sublayer, its picture while it fades or slides, the coverage of the mask it owns and its
// subtree as composited through that mask. Each is made when first needed; a layer keeps this for as long as it
// lives.
class LayerRenderCaches {
public:
    LayerRenderCaches() = default;
    LayerRenderCaches(const LayerRenderCaches&) = delete;
    LayerRenderCaches& operator=(const LayerRenderCaches&) = delete;

    // Null when none is kept.
    ShadowCache* shadow() const { return m_shadow.get(); }
    BackdropCache* backdrop() const { return m_backdrop.get(); }
    FadeCache* fade() const { return m_fade.get(); }
    SlideCache* slide() const { return m_slide.get(); }
    MaskedLayerCache* masked() const { return m_masked.get(); }
    MaskPair& masks() { return m_masks; }

    BackdropCache& ensureBackdrop();
    FadeCache& ensureFade();
    SlideCache& ensureSlide();
    MaskedLayerCache& ensureMasked();

    // A shadow blurred anew replaces the one kept; the slide's picture, drawn with the old shadow, goes with it,
    // and the other kept pictures stay.
    void replaceShadow(std::unique_ptr<ShadowCache>);
    void dropBackdrop() { m_backdrop.reset(); }
    void dropFade() { m_fade.reset(); }
    void dropSlide() { m_slide.reset(); }
    void dropMasked() { m_masked.reset(); }
    // One of the drops above on the layer's kept pictures, where it keeps any.
    static void drop(Layer&, void (LayerRenderCaches::*)());
    // The layer draws nothing: a fade or slide that ended out of sight, and the masked pictures, are needed no more.
    void layerStoppedDrawing();
    // Something in the layer's subtree animates this frame: the pictures kept for it stay.
    void markAnimating();

private:
    std::unique_ptr<ShadowCache> m_shadow;
    std::unique_ptr<BackdropCache> m_backdrop;
    MaskPair m_masks;
    std::unique_ptr<FadeCache> m_fade;
    std::unique_ptr<SlideCache> m_slide;
    std::unique_ptr<MaskedLayerCache> m_masked;
};

} // namespace ui
