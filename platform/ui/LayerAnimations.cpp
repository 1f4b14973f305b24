/*
 * Gives layers their animations, both those added explicitly and those a property change starts by
 * itself. A change calls beginPropertyChange before the model is written, to pick an action and
 * note the value on screen, and endPropertyChange after it, to add a copy of that action. Each
 * running animation ends once, through its finish timer or through removal, and notifyStop then
 * tells its listener and completion groups. The model is never touched by an animation:
 * presentationAt applies the animations to a copy.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/LayerDelegate.h"
#include "platform/ui/LayerHost.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/animation/AnimationCompletionGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/KeyPath.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/animation/TransitionAnimation.h"
#include "platform/ui/render/LayerRenderer.h"

namespace ui {

void Layer::setAction(const std::string& key, Ref<Animation> action)
{
    m_actions[key] = std::move(action);
}

void Layer::removeAction(const std::string& key)
{
    m_actions.erase(key);
}

// Looks for an action in order: the transaction's switch, the delegate, the layer's own table,
// then the transaction's duration. An empty answer from the delegate passes the question on, while
// an answer holding a null animation ends the search with no animation, as a null entry in the
// table does.
std::optional<Ref<Animation>> Layer::actionForKey(std::string_view key)
{
    if (Transaction::disableActions())
        return std::nullopt;
    if (m_delegate) {
        if (auto answer = m_delegate->actionForLayer(*this, key)) {
            if (!*answer)
                return std::nullopt;
            return answer;
        }
    }
    if (auto it = m_actions.find(key); it != m_actions.end()) {
        if (!it->second)
            return std::nullopt;
        return it->second;
    }
    // Layers animate on their own only when a transaction asks for it with a duration.
    auto duration = Transaction::animationDuration();
    if (!duration || *duration <= 0)
        return std::nullopt;
    auto animation = BasicAnimation::create(std::string(key));
    animation->setDuration(*duration);
    animation->setTimingFunction(Transaction::animationTimingFunction().value_or(TimingFunction::systemDefault()));
    return animation;
}

// Must run before the model is changed, or with no animation in flight the noted start value would
// already be the new one. Keys unknown to KeyPath get no action.
std::optional<Layer::PendingAction> Layer::beginPropertyChange(std::string_view key)
{
    auto property = KeyPath::find(key);
    if (!property)
        return std::nullopt;
    auto action = actionForKey(key);
    if (!action)
        return std::nullopt;
    // The animation starts from what is on screen now, so a change in flight turns smoothly.
    return PendingAction { *action, property->get(presentation()) };
}

std::optional<AnimationValue> Layer::modelValue(std::string_view key) const
{
    auto property = KeyPath::find(key);
    if (!property)
        return std::nullopt;
    return property->get(m_model);
}

void Layer::endPropertyChange(std::string_view key, std::optional<PendingAction> action, bool ownContentChanged)
{
    invalidate(ownContentChanged);
    if (!action)
        return;
    // The action may be shared, for instance by every change of the same key through m_actions, so
    // the key path and start value are filled into a copy.
    auto animation = action->animation->clone();
    if (auto* basic = dynamic_cast<BasicAnimation*>(animation.get())) {
        if (basic->keyPath().empty())
            basic->setKeyPath(std::string(key));
        // The value noted on screen is used only when the animation states no value of its own; a
        // single from, to or by value is enough to leave it alone.
        if (!basic->fromValue() && !basic->toValue() && !basic->byValue())
            basic->setFromValue(action->fromValue);
    }
    addAnimation(animation, std::string(key));
}

void Layer::addAnimation(const Ref<Animation>& animation, const std::string& key)
{
    if (!animation)
        return;
    auto copy = animation->clone();
    double now = currentMediaTime();
    if (auto* transition = dynamic_cast<TransitionAnimation*>(copy.get())) {
        // What shows now is what fades out, whatever changes next.
        if (auto picture = LayerRenderer::snapshot(*this, now, displayScale()))
            transition->setSnapshot({}, picture->image, picture->rect);
    }
    if (copy->beginTime() == 0)
        copy->setBeginTime(now);
    // Removed only after the snapshot above, so a transition's picture still shows the old
    // animation at work, and before the new one is stored, which this call would otherwise remove.
    if (!key.empty())
        removeAnimation(key);

    // The id tells the finish timer which animation it belongs to: positions shift as others are
    // removed, and a key can be empty or used again.
    RunningAnimation running { m_nextAnimationId++, key, copy, 0, false, {}, {} };
    std::vector<Ref<AnimationCompletionGroup>> groups;
    for (auto& group : AnimationCompletionGroup::openGroups()) {
        // Each start reported here is matched by one memberDidStop in notifyStop, so a group can
        // tell when its members are done.
        group->memberDidStart();
        running.groups.push_back(group);
        groups.push_back(group);
    }
    double end = copy->endTime();
    auto* loop = base::RunLoop::main();
    // An animation without a finite end gets no timer and runs until it is removed. One whose end
    // has already passed gets a delay of 0: with now at 10 and an end of 9.5, the maximum of 0 and
    // -0.5 is used, and the stop still comes through the loop.
    if (loop && std::isfinite(end)) {
        // A weak reference, so that a waiting timer does not keep the layer alive.
        WeakRef<Layer> weakThis = weak_from_this();
        std::uint64_t id = running.id;
        running.finishTimer = loop->postAfter(std::max(0.0, end - now), [weakThis, id, groups = std::move(groups)] {
            if (auto layer = weakThis.lock())
                layer->animationDidReachEnd(id);
        });
    } else {
        running.heldGroups = std::move(groups);
    }
    m_animations.push_back(std::move(running));
    animationsDidChange();
}

void Layer::notifyStop(RunningAnimation& running, bool finished, bool deferred)
{
    // An animation that finished but was kept on the layer has already reported, so removing it
    // later must not report a second time.
    if (running.stopped)
        return;
    running.stopped = true;
    // Taken before the timer that owns them is cancelled.
    std::vector<Ref<AnimationCompletionGroup>> groups;
    for (auto& weakGroup : running.groups) {
        if (auto group = weakGroup.lock())
            groups.push_back(std::move(group));
    }
    running.heldGroups.clear();
    auto* loop = base::RunLoop::main();
    if (running.finishTimer && loop)
        loop->cancelTimer(running.finishTimer);
    // The closure holds the animation and the groups itself, since the running entry may be gone
    // by the time it is called.
    auto deliver = [animation = running.animation, groups = std::move(groups), finished] {
        if (auto& onStop = animation->onStop())
            onStop(finished);
        for (auto& group : groups)
            group->memberDidStop(finished);
    };
    // Stops caused by removal reach their listeners on a later turn, so a completion never runs inside the
    // call that replaced or removed the animation.
    if (deferred && loop)
        loop->post(std::move(deliver));
    else
        deliver();
}

void Layer::animationDidReachEnd(std::uint64_t id)
{
    for (size_t i = 0; i < m_animations.size(); ++i) {
        if (m_animations[i].id != id)
            continue;
        // The timer is firing now, so clearing its id keeps notifyStop from cancelling it.
        m_animations[i].finishTimer = 0;
        // A copy taken while stopped is still false, so notifyStop accepts it even when the stored
        // entry is marked below. It also stays valid if the entry is erased or a listener changes
        // the list.
        RunningAnimation running = m_animations[i];
        if (running.animation->isRemovedOnCompletion()) {
            m_animations.erase(m_animations.begin() + long(i));
            animationsDidChange();
        } else {
            // The kept animation goes on shaping the presentation values; only its report is
            // settled.
            m_animations[i].stopped = true;
        }
        notifyStop(running, true, false);
        // The listeners have just run and may have added or removed animations, so the loop must
        // not go on.
        return;
    }
}

void Layer::removeAnimation(std::string_view key)
{
    for (size_t i = 0; i < m_animations.size(); ++i) {
        if (m_animations[i].key != key)
            continue;
        RunningAnimation running = std::move(m_animations[i]);
        m_animations.erase(m_animations.begin() + long(i));
        notifyStop(running, false, true);
        animationsDidChange();
        return;
    }
}

void Layer::removeAllAnimations()
{
    auto animations = std::move(m_animations);
    m_animations.clear();
    for (auto& running : animations)
        notifyStop(running, false, true);
    animationsDidChange();
}

void Layer::animationsDidChange()
{
    // True only when the list turned empty or stopped being empty. The first animation adds 1 to
    // the count, a second changes nothing, and removing the last one takes the 1 away again, so
    // the count is of layers, not of animations.
    if (m_countedAsAnimated == m_animations.empty()) {
        m_countedAsAnimated = !m_animations.empty();
        countAnimatedInTree(m_countedAsAnimated ? 1 : -1);
    }
    m_frameChanges.animations = true;
    requestFrame(true, false);
}

const Animation* Layer::animation(std::string_view key) const
{
    for (auto& running : m_animations) {
        if (!running.key.empty() && running.key == key)
            return running.animation.get();
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& running : m_animations) {
        if (!running.key.empty())
            keys.push_back(running.key);
    }
    return keys;
}

// The nearest host wins. A mask has no superlayer, so the walk goes on through its owner.
double Layer::displayScale() const
{
    for (const Layer* layer = this; layer; layer = layer->m_superlayer ? layer->m_superlayer : layer->m_maskOwner) {
        if (layer->m_host)
            return layer->m_host->displayScale();
    }
    return 1;
}

LayerState Layer::presentation() const
{
    return presentationAt(currentMediaTime());
}

LayerState Layer::presentationAt(double time) const
{
    LayerState state = m_model;
    // Applied oldest first, so where two animations set the same property, the later one works on
    // what the earlier one left.
    for (auto& running : m_animations)
        running.animation->apply(state, time);
    return state;
}

void Layer::countAnimatedInTree(std::ptrdiff_t delta)
{
    if (delta == 0)
        return;
    // Goes up to the root, past any host, because every tree that holds this layer includes it in
    // its count. The sum is done in signed numbers since delta can be negative.
    for (Layer* layer = this; layer; layer = layer->m_superlayer ? layer->m_superlayer : layer->m_maskOwner)
        layer->m_animatedInTree = std::size_t(std::ptrdiff_t(layer->m_animatedInTree) + delta);
}

bool Layer::hasRunningAnimationsInTree(double time) const
{
    if (m_animatedInTree == 0)
        return false;
    ++animationWalkVisits;
    // A count above zero does not settle the question: a finished animation kept on the layer is
    // still counted, though its end time has passed. One that has yet to begin does count as
    // running.
    for (auto& running : m_animations) {
        if (time < running.animation->endTime())
            return true;
    }
    if (m_mask && m_mask->hasRunningAnimationsInTree(time))
        return true;
    // Topmost first: what animates (a cover fading, a sheet sliding in) was mostly added last, over a still screen
    // that need not be walked then.
    return std::any_of(m_sublayers.rbegin(), m_sublayers.rend(),
        [time](const Ref<Layer>& sublayer) { return sublayer->hasRunningAnimationsInTree(time); });
}

} // namespace ui
