#pragma once

#include <cairo.h>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/IntRect.h"

namespace gfx {

// Coverage in device pixels of the cairo_t it was made on, placed at (x, y).
struct GraphicsContext::MaskSurface {
    cairo_surface_t* surface { nullptr };
    int x { 0 };
    int y { 0 };
    // Kept with a transparency layer, in memory of its own rather than the pool's.
    bool own { false };

    ~MaskSurface() { cairo_surface_destroy(surface); }
};

struct GraphicsContext::Layer {
    // Null for a layer that could not be allocated: its drawing goes straight to the parent.
    cairo_surface_t* surface { nullptr };
    cairo_t* cr { nullptr };
    int x { 0 };
    int y { 0 };
    cairo_t* parentCr { nullptr };
    // m_states.size() while the layer is open and nothing inside is saved.
    size_t stateDepth { 0 };
    // Alpha, blend mode, shadow and mask that apply when the layer is composited.
    State compositeState;

    ~Layer()
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }
};

struct GraphicsContext::KeptLayer {
    cairo_surface_t* surface { nullptr };
    // Where the pixels lay on the target.
    IntRect region;
    std::shared_ptr<MaskSurface> mask;

    ~KeptLayer() { cairo_surface_destroy(surface); }
};

} // namespace gfx
