/*
 * Builds the entrance animation of a text layer and maps effect kinds to their stored names and
 * picker entries. apply picks the members for the kind, puts them in one group beside an opacity
 * fade, keeps the layer and the group, and attaches the group now or after a delay. replay works
 * only on what apply kept, so it does nothing before the first apply. The random number generator
 * is shared without a lock, which ties apply to one thread.
 */
#include "text/LMTextAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/animation/SpringAnimation.h"
#include "text/TextImages.h"

namespace {

struct EffectName {
    LM_Text_EFFECT_Type type;
    std::string_view raw;
};

// Both lookups below scan this table, one by type and one by text, so each type and each text must
// appear once. The texts are not the picker titles: _opacity is "Fade In" here but "Fade" in the
// picker. Changing a text makes documents saved with the old one unreadable for that effect.
constexpr EffectName kEffectNames[] = {
    { LM_Text_EFFECT_Type::_none, "none" },
    { LM_Text_EFFECT_Type::_chain, "Kicker" },
    { LM_Text_EFFECT_Type::_chime_bell, "Chime" },
    { LM_Text_EFFECT_Type::_curtain, "Chop" },
    { LM_Text_EFFECT_Type::_drop, "180 Turn" },
    { LM_Text_EFFECT_Type::_hang, "Hang" },
    { LM_Text_EFFECT_Type::_paper, "Unfold" },
    { LM_Text_EFFECT_Type::_random_typo, "Random Typo" },
    { LM_Text_EFFECT_Type::_spring, "Teeter" },
    { LM_Text_EFFECT_Type::_twist, "Twister" },
    { LM_Text_EFFECT_Type::_typo, "Typo" },
    { LM_Text_EFFECT_Type::_blur, "Blur" },
    { LM_Text_EFFECT_Type::_bottom_top, "Rise Up" },
    { LM_Text_EFFECT_Type::_offset, "Offset" },
    { LM_Text_EFFECT_Type::_opacity, "Fade In" },
    { LM_Text_EFFECT_Type::_rotate, "Spin" },
    { LM_Text_EFFECT_Type::_scale, "Zoom In" },
    { LM_Text_EFFECT_Type::_slide, "Slide" },
    { LM_Text_EFFECT_Type::_top_bottom, "Drop Down" },
};

// The distribution excludes its upper bound, so the bound is moved to the next larger double to
// let high itself be drawn. The generator is seeded once and then keeps its state between calls.
double uniform(double low, double high)
{
    static std::mt19937 generator { std::random_device {}() };
    return std::uniform_real_distribution<double>(low, std::nextafter(high, high + 1))(generator);
}

// Keeps a scale factor between 0.001 and 1, because a scale of exactly 0 gives a matrix that
// cannot be inverted. An input of 0 becomes 0.001 and 1.4 becomes 1.
double clampedLevel(double value)
{
    return std::min(std::max(value, 0.001), 1.0);
}

double radians(double degrees)
{
    return degrees * M_PI / 180;
}

Ref<ui::BasicAnimation> basic(const char* keyPath, ui::AnimationValue from, ui::AnimationValue to, bool ease)
{
    auto animation = ui::BasicAnimation::create(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    if (ease)
        animation->setTimingFunction(ui::TimingFunction::easeInEaseOut());
    return animation;
}

Ref<ui::SpringAnimation> spring(const char* keyPath, ui::AnimationValue from, ui::AnimationValue to)
{
    auto animation = ui::SpringAnimation::create(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    return animation;
}

} // namespace

std::string_view rawValue(LM_Text_EFFECT_Type type)
{
    for (auto& name : kEffectNames) {
        if (name.type == type)
            return name.raw;
    }
    // Reached only by a value that has no row in the table; it is then written as no effect.
    return "none";
}

std::optional<LM_Text_EFFECT_Type> textEffectTypeFromRawValue(std::string_view raw)
{
    for (auto& name : kEffectNames) {
        if (name.raw == raw)
            return name.type;
    }
    return std::nullopt;
}

std::vector<Ref<LMTextEffectItem>> LMTextEffectItem::effectList()
{
    using T = LM_Text_EFFECT_Type;
    struct Entry {
        T type;
        const char* icon;
        const char* title;
    };
    // The order here is the order of the returned list. _random_typo, _typo and _blur are left
    // out; apply only logs their names and animates nothing for them.
    static const Entry kEntries[] = {
        { T::_none, "text-anim-none.png", "None" },
        { T::_opacity, "text-anim-fade.png", "Fade" },
        { T::_top_bottom, "text-anim-drop.png", "Drop" },
        { T::_slide, "text-anim-slide.png", "Slide" },
        { T::_offset, "text-anim-offset.png", "Offset" },
        { T::_bottom_top, "text-anim-rise.png", "Rise" },
        { T::_rotate, "text-anim-spin.png", "Spin" },
        { T::_scale, "text-anim-zoom.png", "Zoom" },
        { T::_twist, "text-anim-twister.png", "Twister" },
        { T::_spring, "text-anim-teeter.png", "Teeter" },
        { T::_paper, "text-anim-unfold.png", "Unfold" },
        { T::_hang, "text-anim-hang.png", "Hang" },
        { T::_drop, "text-anim-180.png", "180" },
        { T::_curtain, "text-anim-chop.png", "Chop" },
        { T::_chain, "text-anim-kicker.png", "Kicker" },
        { T::_chime_bell, "text-anim-chime.png", "Chime" },
    };
    std::vector<Ref<LMTextEffectItem>> items;
    for (auto& entry : kEntries) {
        auto item = std::make_shared<LMTextEffectItem>();
        item->type = entry.type;
        item->icon = textImageNamed(entry.icon);
        item->title = entry.title;
        items.push_back(std::move(item));
    }
    return items;
}

LMTextAnimation::LMTextAnimation(LM_Text_EFFECT_Type type, bool isLoop, double duration)
    : type(type)
    , isLoop(isLoop)
    , duration(duration)
{
}

Ref<LMTextAnimation> LMTextAnimation::copy() const
{
    return std::make_shared<LMTextAnimation>(type, isLoop, duration);
}

void LMTextAnimation::apply(const Ref<ui::Layer>& layer, bool addAfterDelay, bool startAtZeroTime)
{
    // Stored before the null check, so applying to a null layer also forgets the previous layer,
    // and replay then does nothing.
    contentLayer = layer;
    if (!layer)
        return;
    using T = LM_Text_EFFECT_Type;
    double width = layer->bounds().width();
    double height = layer->bounds().height();

    // With the default value of 1 the text fades from 0 to 1; with 0.8 it would run from 0.2 to
    // 0.8.
    auto fade = basic("opacity", 1 - value, value, true);
    auto group = ui::AnimationGroup::create();
    group->setDuration(duration);
    // The largest float stands for endless repetition. A looping group also plays backwards after
    // each forward run, so the text leaves the way it came instead of jumping back to the start.
    group->setRepeatCount(isLoop ? static_cast<double>(std::numeric_limits<float>::max()) : 1);
    group->setAutoreverses(isLoop);
    group->setRemovedOnCompletion(false);
    if (startAtZeroTime)
        group->setBeginTime(ui::kAnimationBeginTimeAtZero);

    std::vector<Ref<ui::Animation>> members { fade };
    // Cleared by the kinds that animate nothing. Their group then gets no members at all, not even
    // the fade, so the text simply stays visible.
    bool hasMembers = true;
    switch (type) {
    case T::_none:
        hasMembers = false;
        break;
    case T::_random_typo:
    case T::_typo:
    case T::_blur:
        base::log(rawValue(type));
        hasMembers = false;
        break;
    case T::_chain:
        // Rotations turn about the anchor point, so the kinds that swing from an edge or corner
        // move it first. The position is adjusted along with it; moving the anchor alone would
        // shift the text on the canvas.
        layer->setAnchorPointKeepingPosition({ 0, 0 });
        members.push_back(spring("transform.rotation", radians(-270), 0.0));
        break;
    case T::_chime_bell: {
        layer->setAnchorPointKeepingPosition({ 0.5, 0 });
        auto member = spring("transform", gfx::Transform3D::makeRotation(M_PI, 1, 0, 0), gfx::Transform3D::identity());
        // Damping is low for this stiffness, so the text swings past its rest position before it
        // settles. _hang and _spring use 4 and 50, which at equal mass die down more slowly still.
        member->setDamping(6);
        member->setStiffness(60);
        members.push_back(member);
        break;
    }
    case T::_curtain:
        layer->setAnchorPointKeepingPosition({ 0, 0 });
        members.push_back(spring("transform.rotation", radians(80), 0.0));
        break;
    case T::_drop:
        members.push_back(basic("transform.scale", 7.0, clampedLevel(value), true));
        // The angle is drawn when the group is built. Each apply therefore gives a new turn, while
        // replay repeats the angle of the last apply.
        members.push_back(basic("transform", gfx::Transform3D::makeRotation(radians(uniform(-270, 270)), 0, 0, 1),
            gfx::Transform3D::identity(), true));
        break;
    case T::_hang: {
        layer->setAnchorPointKeepingPosition({ 0.5, 0 });
        auto member = spring("transform", gfx::Transform3D::makeRotation(M_PI, 0, 1, 1), gfx::Transform3D::identity());
        member->setStiffness(50);
        member->setDamping(4);
        members.push_back(member);
        break;
    }
    case T::_paper: {
        members.push_back(spring("transform.translation.x", height, 0.0));
        layer->setAnchorPointKeepingPosition({ 0, 0.5 });
        members.push_back(
            basic("transform", gfx::Transform3D::makeRotation(-M_PI, 0, 1, 0), gfx::Transform3D::identity(), true));
        break;
    }
    case T::_spring: {
        layer->setAnchorPointKeepingPosition({ 0.5, 1 });
        auto member = spring("transform", gfx::Transform3D::makeRotation(M_PI, 0, 0, 1), gfx::Transform3D::identity());
        member->setStiffness(50);
        member->setDamping(4);
        members.push_back(member);
        break;
    }
    case T::_twist: {
        members.push_back(basic("transform.scale", 4.0, clampedLevel(value), true));
        auto move = spring("transform.translation", gfx::Point { 30, -50 }, 0.0);
        move->setTimingFunction(ui::TimingFunction::easeInEaseOut());
        members.push_back(move);
        members.push_back(basic("transform.rotation", radians(360), 0.0, true));
        break;
    }
    case T::_bottom_top:
        // The distance follows the height of the layer: a text 40 points high starts 100 points
        // below its place. _top_bottom starts the same distance above.
        members.push_back(basic("transform.translation.y", 2.5 * height, 0.0, true));
        break;
    case T::_offset:
        members.push_back(basic("transform.translation.y", uniform(-100, 100), 0.0, true));
        break;
    case T::_opacity:
        break;
    case T::_rotate:
        // Animating the angle as a number keeps turns beyond 360 degrees: 460 is one full turn and
        // another 100 degrees. Between two matrices the full turn would be lost.
        members.push_back(basic("transform.rotation", radians(460), 0.0, true));
        break;
    case T::_scale:
        // With value 1 the start is 1 - 1 = 0, raised to 0.001, and the end is 1.
        members.push_back(basic("transform.scale", clampedLevel(1 - value), clampedLevel(value), true));
        break;
    case T::_slide:
        members.push_back(basic("transform.translation.x", width, 0.0, true));
        break;
    case T::_top_bottom:
        members.push_back(basic("transform.translation.y", -2.5 * height, 0.0, true));
        break;
    }
    if (hasMembers)
        group->setAnimations(std::move(members));
    // Kept even when it has no members, so replay and apply treat every kind alike.
    animation = group;

    if (addAfterDelay) {
        // The block holds its own references to the layer and the group, so both outlive the wait,
        // and a later apply cannot swap the group that this block attaches.
        base::DispatchQueue::main().asyncAfter(0.3, [layer, group] { layer->addAnimation(group); });
    } else {
        layer->addAnimation(group);
    }
}

void LMTextAnimation::replay()
{
    if (!contentLayer || !animation)
        return;
    std::string key(kAnimationName);
    // Removing first makes the group start again from its beginning under the same key.
    contentLayer->removeAnimation(key);
    contentLayer->addAnimation(animation, key);
}
