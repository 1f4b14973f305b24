#include "editor/LMImageObjectView.h"

void LMImageObjectView::changeHue(double angle)
{
    if (m_hueInProgress->load())
        return;
    mHueValue = angle;
    // FIXME: the hue rotation itself.
}

Ref<LMImageObjectView> LMImageObjectView::makeCopy()
{
    // FIXME: copy the look.
    return LMImageObjectView::create(bounds());
}
