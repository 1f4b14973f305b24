#pragma once

#include <functional>

#include "platform/base/Ref.h"

namespace ui {

// One change of screens (a push, a pop, a presentation or a dismissal): the animations run, then the
// completion runs exactly once, when the animations stop on the run loop, at once when not animated, or
// early when finishNow() cuts the transition short because another one starts. Main thread only.
class ScreenTransition : public std::enable_shared_from_this<ScreenTransition> {
public:
    static constexpr double kDuration = 0.35;

    // `animations` changes views to their final state; the starting state must be set before.
    static Ref<ScreenTransition> run(
        bool animated, double duration, const std::function<void()>& animations, std::function<void()> completion);

    void finishNow();
    bool isFinished() const { return m_finished; }

    explicit ScreenTransition(base::PassKey<ScreenTransition>, std::function<void()> completion)
        : m_completion(std::move(completion))
    {
    }

private:
    std::function<void()> m_completion;
    bool m_finished { false };
};

} // namespace ui
