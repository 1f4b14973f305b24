#pragma once

#include <vector>

#include "platform/ui/animation/Animation.h"

namespace ui {

// Runs several animations together on one layer. Member begin times count from the group's start; members
// without a duration of their own run for the group's duration; everything, springs included, is cut off at
// the group's end, after which (without a fill mode) the layer shows its model values.
class AnimationGroup final : public Animation {
public:
    static Ref<AnimationGroup> create();

    Ref<Animation> clone() const override;

    const std::vector<Ref<Animation>>& animations() const { return m_animations; }
    void setAnimations(std::vector<Ref<Animation>>);

protected:
    void applyProgress(LayerState&, double progress, double passDuration) const override;

private:
    std::vector<Ref<Animation>> m_animations;
};

} // namespace ui
