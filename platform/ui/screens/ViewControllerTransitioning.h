#pragma once

#include "platform/base/Ref.h"

namespace ui {

class ViewController;

// Times one presentation or dismissal of a screen in place of the platform's ScreenTransition::kDuration; the
// views still move by the presented screen's transition style (a cross-dissolve fades, cover-vertical slides).
class AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    // Seconds, asked once as the transition starts.
    virtual double transitionDuration() const = 0;
};

// A presented screen's say in how it comes and goes: a screen that is (publicly) also this delegate is asked as each
// of its animated presentations and dismissals starts, once its view has loaded; none keeps the platform's timing.
class ViewControllerTransitioningDelegate {
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    // `presenting` is the screen that presents (the presentation context).
    virtual Ref<AnimatedTransitioning> animationControllerForPresented(
        ViewController& /*presented*/, ViewController& /*presenting*/)
    {
        return nullptr;
    }
    virtual Ref<AnimatedTransitioning> animationControllerForDismissed(ViewController& /*dismissed*/)
    {
        return nullptr;
    }
};

} // namespace ui
