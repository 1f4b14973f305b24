#include "editor/LMEffectView.h"

void LMEffectView::updateOutline()
{
    // FIXME: outline rendering.
}

void LMEffectView::renderOutlineImage()
{
}
