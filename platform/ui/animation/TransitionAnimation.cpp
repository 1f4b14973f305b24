/*
 * Keeps a transition's type together with the captured picture and its rectangle. Layer supplies
 * both through setSnapshot, whose PassKey parameter keeps other callers out, and clone carries
 * them into the copy.
 */
#include "platform/ui/animation/TransitionAnimation.h"

#include "platform/gfx/Image.h"

namespace ui {

Ref<TransitionAnimation> TransitionAnimation::create(TransitionType type)
{
    return base::makeRef<TransitionAnimation>(type);
}

TransitionAnimation::TransitionAnimation(TransitionType type)
    : m_type(type)
{
}

Ref<Animation> TransitionAnimation::clone() const
{
    return Ref<TransitionAnimation>(new TransitionAnimation(*this));
}

void TransitionAnimation::setSnapshot(base::PassKey<Layer>, Ref<gfx::Image> snapshot, gfx::Rect rect)
{
    m_snapshot = std::move(snapshot);
    m_snapshotRect = rect;
}

} // namespace ui
