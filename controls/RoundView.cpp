/*
 * Builds the two concrete rounded views. Each constructor ends in setupRoundLayer(), which pushes
 * the starting values to the layer; the field initialisers alone would not reach it.
 */
#include "controls/RoundView.h"

#include "platform/ui/Layer.h"

namespace controls {

Ref<RoundView> RoundView::create(gfx::Rect frame)
{
    return base::makeRef<RoundView>(frame);
}

RoundView::RoundView(gfx::Rect frame)
    : RoundLayerProperties<ui::View>(frame)
{
    setupRoundLayer();
}

Ref<RoundButton> RoundButton::create(gfx::Rect frame)
{
    return base::makeRef<RoundButton>(frame);
}

RoundButton::RoundButton(gfx::Rect frame)
    : RoundLayerProperties<ui::Button>(ui::ButtonType::Custom, frame)
{
    setupRoundLayer();
}

} // namespace controls
