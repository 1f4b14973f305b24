/*
 * Turns property changes made inside a block into layer animations. The static entry points pack
 * duration, delay and curve or spring into a context, which runAnimationBlock keeps on a stack
 * while the caller's closure runs. Layers that change meanwhile ask actionForLayer, which reads
 * the innermost context and builds the animation. A depth counter above zero switches this off.
 * Stack and counter are shared by all views, so blocks must nest properly.
 */
#include "platform/ui/View.h"

#include <array>
#include <vector>

#include "platform/ui/animation/AnimationCompletionGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/animation/SpringAnimation.h"

namespace ui {

namespace {

    struct AnimationContext {
        double duration { 0 };
        double delay { 0 };
        TimingFunction timing;
        std::optional<std::pair<double, double>> spring; // damping ratio, initial velocity
    };

    // The animation blocks being run (innermost last); main thread only.
    std::vector<AnimationContext>& contexts()
    {
        static std::vector<AnimationContext> stack;
        return stack;
    }

    int& animationsDisabledDepth()
    {
        static int depth = 0;
        return depth;
    }

    // The layer properties a view animation block animates.
    bool isViewAnimatable(std::string_view key)
    {
        // Names must match the layer's keys exactly. View names such as center are absent because
        // setCenter changes the layer's position. The count is fixed, so an eighth name needs it
        // raised to compile.
        static constexpr std::array<std::string_view, 7> keys = {
            "position",
            "bounds",
            "transform",
            "opacity",
            "backgroundColor",
            "anchorPoint",
            "cornerRadius",
        };
        for (auto candidate : keys) {
            if (candidate == key)
                return true;
        }
        return false;
    }

    TimingFunction timingFor(ViewAnimationCurve curve)
    {
        switch (curve) {
        case ViewAnimationCurve::EaseInOut:
            return TimingFunction::easeInEaseOut();
        case ViewAnimationCurve::EaseIn:
            return TimingFunction::easeIn();
        case ViewAnimationCurve::EaseOut:
            return TimingFunction::easeOut();
        case ViewAnimationCurve::Linear:
            return TimingFunction::linear();
        }
        // Reached only by a value outside the enumeration, such as a cast integer.
        return TimingFunction::easeInEaseOut();
    }

    void runAnimationBlock(
        const AnimationContext& context, const std::function<void()>& animations, std::function<void(bool)> completion)
    {
        auto group = base::makeRef<AnimationCompletionGroup>(completion ? std::move(completion) : [](bool) {});
        // With no time to animate, the changes run with animations disabled, so they do not pick
        // up the context of an enclosing block either. The delay is ignored, and the group is
        // sealed without having been opened.
        if (context.duration <= 0) {
            View::performWithoutAnimation(animations);
            group->seal();
            return;
        }
        group->open();
        // A nested block is governed wholly by its own context: inside a 1 second block, a 0.2
        // second one animates for 0.2, and once it is popped later changes use 1 again.
        contexts().push_back(context);
        if (animations)
            animations();
        contexts().pop_back();
        group->close();
        group->seal();
    }

} // namespace

std::optional<Ref<Animation>> View::actionForLayer(Layer&, std::string_view key)
{
    // A view's own layer never animates by itself: only inside an animation block.
    Ref<Animation> none;
    // The result holds a null animation, which is not the same as std::nullopt. The disabled depth
    // outranks the stack, so an animate call inside performWithoutAnimation does not animate.
    if (animationsDisabledDepth() > 0 || contexts().empty() || !isViewAnimatable(key))
        return none;
    const AnimationContext& context = contexts().back();
    Ref<BasicAnimation> animation;
    if (context.spring)
        animation = SpringAnimation::createSettling(
            std::string(key), context.duration, context.spring->first, context.spring->second);
    else
        animation = BasicAnimation::create(std::string(key));
    animation->setDuration(context.duration);
    if (!context.spring)
        animation->setTimingFunction(context.timing);
    // At media time 100 a delay of 0.5 gives a begin time of 100.5. The model value already holds
    // the target, so without the fill the layer would show it during the delay and then jump back.
    if (context.delay > 0) {
        // Until the delay passes the layer keeps showing where it started.
        animation->setBeginTime(currentMediaTime() + context.delay);
        animation->setFillMode(FillMode::Backwards);
    }
    return Ref<Animation>(animation);
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    animate(duration, 0, ViewAnimationCurve::EaseInOut, animations, std::move(completion));
}

void View::animate(double duration, double delay, ViewAnimationCurve curve, const std::function<void()>& animations,
    std::function<void(bool)> completion)
{
    runAnimationBlock({ duration, delay, timingFor(curve), std::nullopt }, animations, std::move(completion));
}

void View::animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
    const std::function<void()>& animations, std::function<void(bool)> completion)
{
    // Linear only fills the field: actionForLayer leaves the timing aside when a spring is set.
    runAnimationBlock({ duration, delay, TimingFunction::linear(), std::pair(dampingRatio, initialVelocity) },
        animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    // A count rather than a flag, so that the end of a nested call (2 back to 1) does not switch
    // animations on for the rest of the outer one.
    ++animationsDisabledDepth();
    if (changes)
        changes();
    --animationsDisabledDepth();
}

} // namespace ui
