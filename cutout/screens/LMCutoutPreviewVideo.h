#pragma once

#include "platform/av/Forward.h"
#include "platform/base/Ref.h"

namespace kit {
class PlayerLayer;
}
namespace ui {
class View;
}

// The looping "cutout_preview.mp4" of the cut-out intro screens, shown fitted in a host view. A missing
// clip leaves the host empty. Lives as long as its screen; it is not paused off screen. Main thread only.
struct LMCutoutPreviewVideo {
    Ref<av::Player> mPlayer;
    Ref<av::PlayerLooper> mPlayerLooper;
    Ref<kit::PlayerLayer> mPlayerLayer;

    // The host view, tagged "cutoutPreviewVideo" and added to `root`; the screen gives it its frame.
    static Ref<ui::View> addHost(ui::View& root);
    void start(ui::View& host);
    // On every layout pass: the layer follows the host's bounds.
    void layout(ui::View& host);
};
