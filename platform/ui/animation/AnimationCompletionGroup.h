#pragma once

#include <functional>
#include <vector>

#include "platform/base/Ref.h"

namespace ui {

// Waits for a set of layer animations to stop and then calls one completion on the main run loop, with
// finished = true only when every one of them ran to its end. While a group is open (a view animation block
// or a transaction with a completion), every animation added to a layer joins it; once it is sealed and the
// last member stopped, the completion runs. A sealed group without members completes on the next turn of
// the run loop. Main thread only.
class AnimationCompletionGroup : public std::enable_shared_from_this<AnimationCompletionGroup> {
public:
    explicit AnimationCompletionGroup(std::function<void(bool finished)>);

    // Pushes the group so that animations added from now on join it; close() pops it.
    void open();
    void close();
    // No more members can join; completes now if none is still running.
    void seal();

    void memberDidStart();
    void memberDidStop(bool finished);

    // The groups animations join while they are added.
    static const std::vector<Ref<AnimationCompletionGroup>>& openGroups();

private:
    void completeIfDone();

    std::function<void(bool)> m_completion;
    int m_running { 0 };
    bool m_allFinished { true };
    bool m_sealed { false };
    bool m_completed { false };
};

} // namespace ui
