#pragma once

#include "platform/ui/screens/ViewControllerTransitioning.h"

// The crop screen's animator: the platform fades the screen in or out by its cross-dissolve, over this
// animator's 0.45 s. The crop screen makes one for its life and hands it out as its own transitioning delegate.
class LMCropViewControllerTransitioning : public ui::AnimatedTransitioning {
public:
    static constexpr double kTransitionDuration = double(0.45f);

    double transitionDuration() const override { return kTransitionDuration; }

    // The transition timed last takes the crop screen away (true) or brings it in (false).
    bool isDismissing { false };
};
