#pragma once

#include "platform/gfx/GraphicsContext.h"

namespace ui {

// What a drawing of a layer tree is for, stated by whoever starts it (see docs/rendering.md).
enum class RenderTarget {
    // A window's frame, drawn again and again at one place: pictures may come from resampled copies kept for the
    // frames, and the shortcuts through what earlier frames kept apply (a masked layer composited from its kept
    // picture, a fade blended over its kept backdrop in one pass, a fade's first picture drawn in bands).
    WindowFrame,
    // A picture made once (an export, a thumbnail, a snapshot), or a part of a frame kept for such a picture to
    // take: drawn exactly, so what it gives never depends on what was drawn before.
    Picture,
};

inline gfx::ResampledCopiesAllowed resampledCopiesFor(RenderTarget target)
{
    return target == RenderTarget::WindowFrame ? gfx::ResampledCopiesAllowed::Yes : gfx::ResampledCopiesAllowed::No;
}

} // namespace ui
