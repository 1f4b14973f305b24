/*
 * Counts members in and out and runs the stored completion at most once. Open groups sit on one
 * shared stack, which openGroups() exposes. Both seal() and the last memberDidStop() lead to
 * completeIfDone(), which checks the sealed, running and completed state again, so either may come
 * last.
 */
#include "platform/ui/animation/AnimationCompletionGroup.h"

#include <algorithm>

#include "platform/base/RunLoop.h"

namespace ui {

namespace {

    std::vector<Ref<AnimationCompletionGroup>>& openGroupStack()
    {
        static std::vector<Ref<AnimationCompletionGroup>> stack;
        return stack;
    }

} // namespace

AnimationCompletionGroup::AnimationCompletionGroup(std::function<void(bool finished)> completion)
    : m_completion(std::move(completion))
{
}

void AnimationCompletionGroup::open()
{
    openGroupStack().push_back(shared_from_this());
}

void AnimationCompletionGroup::close()
{
    auto& stack = openGroupStack();
    // The search starts at the top, so a group opened twice loses its innermost entry, and a group
    // that is not open changes nothing.
    auto it = std::find(stack.rbegin(), stack.rend(), shared_from_this());
    if (it != stack.rend())
        stack.erase(std::next(it).base());
}

const std::vector<Ref<AnimationCompletionGroup>>& AnimationCompletionGroup::openGroups()
{
    return openGroupStack();
}

void AnimationCompletionGroup::seal()
{
    m_sealed = true;
    if (m_running > 0 || m_completed)
        return;
    // Nothing animated: the completion still comes asynchronously, as callers expect it after they return.
    auto* loop = base::RunLoop::main();
    if (!loop) {
        completeIfDone();
        return;
    }
    // The captured reference keeps the group alive until the task has run.
    loop->post([self = shared_from_this()] { self->completeIfDone(); });
}

void AnimationCompletionGroup::memberDidStart()
{
    ++m_running;
}

void AnimationCompletionGroup::memberDidStop(bool finished)
{
    if (!finished)
        m_allFinished = false;
    if (m_running > 0)
        --m_running;
    if (m_sealed && m_running == 0)
        completeIfDone();
}

void AnimationCompletionGroup::completeIfDone()
{
    if (m_completed || !m_sealed || m_running > 0)
        return;
    // Set before the call, so a completion that re-enters this group cannot start a second one.
    m_completed = true;
    if (auto completion = std::move(m_completion))
        completion(m_allFinished);
}

} // namespace ui
