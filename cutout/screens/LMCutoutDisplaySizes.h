#pragma once

#include "platform/gfx/Size.h"

namespace ui {
class View;
}

// The sizes a photo is shown at on the cut-out screens, in points: fitted, aspect kept, into the screen less
// the reserved height (the bottom safe-area inset plus the screens' 188 points of bars), once with the
// screen upright and once turned.
struct LMCutoutDisplaySizes {
    static constexpr double kReservedHeight = 188;

    gfx::Size portrait;
    gfx::Size landscape;

    // `screen` is the view's size as it is now; `isLandscape` says which of its sides is the long one.
    // A zero image gives zero sizes.
    static LMCutoutDisplaySizes fit(gfx::Size image, gfx::Size screen, bool isLandscape, double bottomInset);
    // The view's size, the app's orientation and the bottom inset of its first window.
    static LMCutoutDisplaySizes fitInView(gfx::Size image, const ui::View&);
    static bool isLandscape();
};
