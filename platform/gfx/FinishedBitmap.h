#pragma once

#include <memory>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"

namespace gfx {

// The pixels a bitmap that is done drew, as a picture without a copy (makeImage copies them): the bitmap goes
// with the call, so nothing draws into those pixels afterwards.
inline Ref<Image> finishBitmap(std::unique_ptr<BitmapContext> bitmap)
{
    cairo_surface_flush(bitmap->surface());
    return Image::adoptSurface(
        cairo_surface_reference(bitmap->surface()), bitmap->scale(), ImageOrientation::Up, !bitmap->isOpaque());
}

} // namespace gfx
