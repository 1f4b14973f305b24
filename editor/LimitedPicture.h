#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// The picture within the size the canvas shows (shell::AppUtils::limitImageSize). An upright picture that had
// to be made smaller keeps the encoded bytes it came from: the canvas stores those, and its reader applies the
// same limit to what they decode to, which gives back these pixels.
Ref<gfx::Image> limitedPicture(const Ref<gfx::Image>&);
