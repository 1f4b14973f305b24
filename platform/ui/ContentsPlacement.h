#pragma once

#include "platform/gfx/Rect.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/LayerState.h"

namespace ui {

// The layer gravity that places contents as a view's content mode asks.
ContentsGravity contentsGravityFor(ContentMode);

// Where contents of `natural` size go inside `bounds`: stretched over them, scaled to fit or fill them
// (centred), or at their own size placed as the gravity names.
gfx::Rect placeContents(gfx::Rect bounds, gfx::Size natural, ContentsGravity);

} // namespace ui
