/*
 * Each touch override locks the weak touch delegate, reports to it if it still exists, and then
 * passes the same touches on to ScrollView, whose own handling depends on that call.
 */
#include "photoedit/crop/LMCropScrollView.h"

Ref<LMCropScrollView> LMCropScrollView::create(gfx::Rect frame)
{
    return base::makeRef<LMCropScrollView>(frame);
}

LMCropScrollView::LMCropScrollView(gfx::Rect frame)
    : ScrollView(frame)
{
}

// Reporting first lets the delegate change this view before ScrollView acts on the touch.
void LMCropScrollView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    if (auto delegate = m_touchDelegate.lock())
        delegate->cropScrollViewTouchesBegan(*this);
    ScrollView::touchesBegan(touches, event);
}

void LMCropScrollView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    if (auto delegate = m_touchDelegate.lock())
        delegate->cropScrollViewTouchesEnded(*this);
    ScrollView::touchesEnded(touches, event);
}

void LMCropScrollView::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)
{
    if (auto delegate = m_touchDelegate.lock())
        delegate->cropScrollViewTouchesCancelled(*this);
    ScrollView::touchesCancelled(touches, event);
}
