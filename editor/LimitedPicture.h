#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// The picture within the size the canvas shows (shell::AppUtils::limitImageSize). An upright picture that had
// to be made smaller keeps the encoded bytes it came from: the canvas stores those, and its reader decodes them
// straight to the same size by the same averaging (LMProjectManager::loadAssetImageUnder), which gives back these
// pixels; a picture so read is already within the size and comes back itself.
Ref<gfx::Image> limitedPicture(const Ref<gfx::Image>&);
