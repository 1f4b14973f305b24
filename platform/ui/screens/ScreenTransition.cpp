/*
 * Runs a change of screens and guarantees its completion a single run. Both the animated and the
 * immediate path end in finishNow, where m_finished turns later calls away.
 */
#include "platform/ui/screens/ScreenTransition.h"

#include "platform/ui/View.h"

namespace ui {

Ref<ScreenTransition> ScreenTransition::run(
    bool animated, double duration, const std::function<void()>& animations, std::function<void()> completion)
{
    auto transition = base::makeRef<ScreenTransition>(base::PassKey<ScreenTransition>(), std::move(completion));
    if (!animated || duration <= 0) {
        View::performWithoutAnimation(animations);
        transition->finishNow();
        return transition;
    }
    // The callback holds the transition until the animation ends; if finishNow already ran, that
    // late call does nothing.
    View::animate(
        duration, 0, ViewAnimationCurve::EaseInOut, animations, [transition](bool) { transition->finishNow(); });
    return transition;
}

void ScreenTransition::finishNow()
{
    if (m_finished)
        return;
    m_finished = true;
    // Keeps this alive while the completion runs, as it may drop the last other reference.
    Ref<ScreenTransition> protect = shared_from_this();
    if (auto completion = std::move(m_completion))
        completion();
}

} // namespace ui
