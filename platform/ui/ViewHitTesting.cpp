#include "platform/ui/View.h"

#include "platform/ui/Layer.h"

namespace ui {

namespace {

    // Below this alpha a view counts as invisible to touches.
    constexpr double kMinimumHitTestAlpha = 0.01;

} // namespace

bool View::pointInside(gfx::Point point, const Event*) const
{
    return bounds().contains(point);
}

View* View::hitTest(gfx::Point point, const Event* event)
{
    if (isHidden() || !m_userInteractionEnabled || alpha() < kMinimumHitTestAlpha)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    gfx::AffineTransform sublayerMatrix = m_layer->model().sublayerMatrix();
    // A copy, as an overridden hitTest may change the hierarchy.
    auto subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        View& subview = **it;
        auto toSuperview = subview.m_layer->model().transformToSuperlayer().concatenating(sublayerMatrix);
        auto fromSuperview = toSuperview.inverted();
        if (!fromSuperview)
            continue;
        if (View* hit = subview.hitTest(fromSuperview->apply(point), event))
            return hit;
    }
    return this;
}

} // namespace ui
