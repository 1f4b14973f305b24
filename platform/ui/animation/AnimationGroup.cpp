/*
 * Keeps private copies of its member animations and drives them from one clock. The members are
 * applied in list order to the same state, so a later one works on what the earlier ones left
 * there.
 */
#include "platform/ui/animation/AnimationGroup.h"

namespace ui {

Ref<AnimationGroup> AnimationGroup::create()
{
    return base::makeRef<AnimationGroup>();
}

Ref<Animation> AnimationGroup::clone() const
{
    auto copy = Ref<AnimationGroup>(new AnimationGroup(*this));
    // Members are copied too, so the group a layer keeps cannot change under it.
    std::vector<Ref<Animation>> members;
    for (auto& member : m_animations)
        members.push_back(member->clone());
    copy->m_animations = std::move(members);
    return copy;
}

void AnimationGroup::setAnimations(std::vector<Ref<Animation>> animations)
{
    std::vector<Ref<Animation>> members;
    for (auto& animation : animations) {
        // Null entries are dropped here, which lets the other methods call members unchecked.
        if (animation)
            members.push_back(animation->clone());
    }
    m_animations = std::move(members);
}

void AnimationGroup::applyProgress(LayerState& state, double progress, double passDuration) const
{
    // Progress 0.5 of a 2 second pass gives the members time 1.
    double groupTime = progress * passDuration;
    for (auto& member : m_animations)
        member->apply(state, groupTime, passDuration);
}

} // namespace ui
