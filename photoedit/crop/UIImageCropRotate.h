#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Rect.h"

// Turning the crop screen's result into a new picture.
namespace photoedit {

// True when the image's pixels carry an alpha channel.
bool hasAlpha(const gfx::Image&);

// The part `frame` (points of the image after its quarter turns) of the image turned by `angle` whole degrees
// (quarter turns plus straightening, clockwise positive) about the centre of the quarter-turned image, drawn
// with bilinear filtering at the image's scale. Opaque unless the image has alpha or a circle is asked; the
// circle keeps only the ellipse inscribed in the frame. Null only when no bitmap of that size can be made.
Ref<gfx::Image> croppedImageWithFrame(const gfx::Image&, gfx::Rect frame, int angle, bool circularClip);

// The linear part of a view's transform as whole quarter turns and a mirror: the scale and whatever a free turn
// adds beyond its nearest quarter are dropped; the entries are exact 0 and ±1.
gfx::AffineTransform quarterTurnsAndMirror(const gfx::AffineTransform&);

// The picture as a view with that transform shows it (the transform reduced as above), at the picture's scale;
// the picture itself when the reduction leaves it as it is. Null only when no bitmap can be made.
Ref<gfx::Image> imageShownThrough(const Ref<gfx::Image>&, const gfx::AffineTransform&);

} // namespace photoedit
