#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// The picture with every colour turned about the grey axis by the angle (radians), keeping luminance and
// alpha: the hue change of image objects, on the CPU. Same size and scale; null when no bitmap can be made.
// Any thread.
Ref<gfx::Image> hueRotatedImage(const gfx::Image&, double angle);
