#include "platform/ui/Transaction.h"

#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/animation/AnimationCompletionGroup.h"

namespace ui {

namespace {

    struct Frame {
        std::optional<bool> disableActions;
        std::optional<double> animationDuration;
        std::optional<TimingFunction> timingFunction;
        Ref<AnimationCompletionGroup> completion;
        bool implicit { false };
    };

    std::vector<Frame>& frames()
    {
        static std::vector<Frame> stack;
        return stack;
    }

    // The setting of the innermost frame that made one; an outer frame's holds until an inner one sets its own.
    template<typename T> std::optional<T> innermost(std::optional<T> Frame::*setting)
    {
        auto& stack = frames();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if ((*it).*setting)
                return (*it).*setting;
        }
        return std::nullopt;
    }

    void sealCompletion(Frame& frame)
    {
        if (!frame.completion)
            return;
        frame.completion->close();
        frame.completion->seal();
        frame.completion = nullptr;
    }

    // The frame setters write to, opening an implicit transaction when none is open.
    Frame& currentFrame()
    {
        auto& stack = frames();
        if (stack.empty()) {
            Frame implicitFrame;
            implicitFrame.implicit = true;
            stack.push_back(std::move(implicitFrame));
            if (auto* loop = base::RunLoop::main()) {
                loop->post([] {
                    auto& stack = frames();
                    // Only the implicit frame at the bottom is ours to commit; explicit ones end themselves.
                    if (!stack.empty() && stack.front().implicit && stack.size() == 1) {
                        sealCompletion(stack.front());
                        stack.clear();
                    }
                });
            }
        }
        return stack.back();
    }

} // namespace

void Transaction::begin()
{
    frames().push_back(Frame {});
}

void Transaction::commit()
{
    auto& stack = frames();
    if (stack.empty() || stack.back().implicit)
        return;
    sealCompletion(stack.back());
    stack.pop_back();
}

void Transaction::setDisableActions(bool disable)
{
    currentFrame().disableActions = disable;
}

bool Transaction::disableActions()
{
    return innermost(&Frame::disableActions).value_or(false);
}

void Transaction::setAnimationDuration(double seconds)
{
    currentFrame().animationDuration = seconds;
}

std::optional<double> Transaction::animationDuration()
{
    return innermost(&Frame::animationDuration);
}

void Transaction::setAnimationTimingFunction(TimingFunction function)
{
    currentFrame().timingFunction = function;
}

std::optional<TimingFunction> Transaction::animationTimingFunction()
{
    return innermost(&Frame::timingFunction);
}

void Transaction::setCompletionBlock(std::function<void()> completion)
{
    Frame& frame = currentFrame();
    // A new block replaces the old one, which then no longer waits for anything.
    sealCompletion(frame);
    if (!completion)
        return;
    frame.completion
        = base::makeRef<AnimationCompletionGroup>([completion = std::move(completion)](bool) { completion(); });
    frame.completion->open();
}

void Transaction::performWithoutActions(const std::function<void()>& changes)
{
    begin();
    setDisableActions(true);
    changes();
    commit();
}

} // namespace ui
