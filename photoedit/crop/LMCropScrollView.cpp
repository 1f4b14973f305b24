#include "photoedit/crop/LMCropScrollView.h"

Ref<LMCropScrollView> LMCropScrollView::create(gfx::Rect frame)
{
    return base::makeRef<LMCropScrollView>(frame);
}

LMCropScrollView::LMCropScrollView(gfx::Rect frame)
    : ScrollView(frame)
{
}

void LMCropScrollView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touchesBeganBlock)
        touchesBeganBlock();
    ScrollView::touchesBegan(touches, event);
}

void LMCropScrollView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touchesEndedBlock)
        touchesEndedBlock();
    ScrollView::touchesEnded(touches, event);
}

void LMCropScrollView::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touchesCancelledBlock)
        touchesCancelledBlock();
    ScrollView::touchesCancelled(touches, event);
}
