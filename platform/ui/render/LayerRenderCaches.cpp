/*
 * Creates a layer's kept pictures on first request, and drops or marks them as its shadow,
 * visibility and animations change.
 */
#include "platform/ui/render/LayerRenderCaches.h"

#include <utility>

#include "platform/ui/Layer.h"

namespace ui {

namespace {

    template<typename Cache> Cache& ensureCache(std::unique_ptr<Cache>& cache)
    {
        if (!cache)
            cache = std::make_unique<Cache>();
        return *cache;
    }

} // namespace

// Takes a member such as &LayerRenderCaches::dropFade; a layer without caches is left as it is.
void LayerRenderCaches::drop(Layer& layer, void (LayerRenderCaches::*drop)())
{
    if (auto* caches = layer.renderCaches())
        (caches->*drop)();
}

BackdropCache& LayerRenderCaches::ensureBackdrop()
{
    return ensureCache(m_backdrop);
}

FadeCache& LayerRenderCaches::ensureFade()
{
    return ensureCache(m_fade);
}

SlideCache& LayerRenderCaches::ensureSlide()
{
    return ensureCache(m_slide);
}

MaskedLayerCache& LayerRenderCaches::ensureMasked()
{
    return ensureCache(m_masked);
}

void LayerRenderCaches::replaceShadow(std::unique_ptr<ShadowCache> shadow)
{
    // Must come before the move below, which destroys the old shadow; `shadow` may not be null
    // here.
    if (m_shadow)
        shadow->takeColouredShadowOf(*m_shadow);
    m_shadow = std::move(shadow);
    m_slide.reset();
}

// The shadow, backdrop and mask pair stay.
void LayerRenderCaches::layerStoppedDrawing()
{
    m_fade.reset();
    m_slide.reset();
    m_masked.reset();
}

void LayerRenderCaches::markAnimating()
{
    // The masked picture is left out, as the renderer marks it separately while building a masked
    // layer's node.
    for (KeptPicture* kept : { static_cast<KeptPicture*>(m_backdrop.get()), static_cast<KeptPicture*>(m_fade.get()),
             static_cast<KeptPicture*>(m_slide.get()) }) {
        if (kept)
            kept->markSeen();
    }
}

} // namespace ui
