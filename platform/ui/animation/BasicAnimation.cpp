/*
 * Picks a start and an end from whichever of the from, to and by values are set, blends them and
 * writes the result into the layer state through the key path's accessors. The key path is looked
 * up once, when it is set, and an unknown one leaves the animation without effect.
 */
#include "platform/ui/animation/BasicAnimation.h"

#include "platform/ui/LayerState.h"

namespace ui {

namespace {

    // Transforms, rects, colours, images and flags have no negative here and give none.
    std::optional<AnimationValue> negated(const AnimationValue& value, AnimationValueKind kind)
    {
        auto coerced = coerceAnimationValue(value, kind);
        if (!coerced)
            return std::nullopt;
        if (auto* number = std::get_if<double>(&*coerced))
            return AnimationValue(-*number);
        if (auto* point = std::get_if<gfx::Point>(&*coerced))
            return AnimationValue(gfx::Point(-point->x, -point->y));
        if (auto* size = std::get_if<gfx::Size>(&*coerced))
            return AnimationValue(gfx::Size(-size->width, -size->height));
        return std::nullopt;
    }

} // namespace

Ref<BasicAnimation> BasicAnimation::create(std::string keyPath)
{
    return base::makeRef<BasicAnimation>(std::move(keyPath));
}

BasicAnimation::BasicAnimation(std::string keyPath)
{
    setKeyPath(std::move(keyPath));
}

Ref<Animation> BasicAnimation::clone() const
{
    return Ref<BasicAnimation>(new BasicAnimation(*this));
}

void BasicAnimation::setKeyPath(std::string keyPath)
{
    m_keyPath = std::move(keyPath);
    m_property = KeyPath::find(m_keyPath);
}

double BasicAnimation::changeFraction(double progress, double) const
{
    return progress;
}

void BasicAnimation::applyProgress(LayerState& state, double progress, double passDuration) const
{
    if (!m_property)
        return;
    auto kind = m_property->kind;
    AnimationValue current = m_property->get(state);

    AnimationValue start = current;
    AnimationValue end = current;
    if (m_from && m_to) {
        start = *m_from;
        end = *m_to;
    } else if (m_from && m_by) {
        start = *m_from;
        // From 10 by 5 runs to 15. If the kind cannot be added, the end equals the start and the
        // property holds `from`.
        end = addAnimationValues(*m_from, *m_by, kind).value_or(*m_from);
    } else if (m_by && m_to) {
        // To 10 by 4 starts at 6, found by adding -4 to 10. Without a negative or a sum, the start
        // falls back to `to` and the property holds that.
        start = negated(*m_by, kind) ? addAnimationValues(*m_to, *negated(*m_by, kind), kind).value_or(*m_to) : *m_to;
        end = *m_to;
    } else if (m_from) {
        start = *m_from;
    } else if (m_to) {
        end = *m_to;
    } else if (m_by) {
        end = addAnimationValues(current, *m_by, kind).value_or(current);
    }
    m_property->set(state, interpolateAnimationValues(start, end, changeFraction(progress, passDuration), kind));
}

} // namespace ui
