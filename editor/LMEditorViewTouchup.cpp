// The canvas's touch-up: the tool view that covers the photo while a touch-up runs, its start, its result and
// the compare button.
#include "editor/LMEditorView.h"

#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "photoedit/BundleImages.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "shell/NotificationNames.h"

void LMEditorView::setupTouchupTool()
{
    touchupContainerView()->setHidden(true);
    btnCompare()->setHidden(true);
    if (m_touchupToolView)
        return;
    m_touchupToolView = LMTouchupToolView::create(touchupContainerView()->bounds());
    m_touchupToolView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    touchupContainerView()->addSubview(m_touchupToolView);
    auto press = ui::LongPressGestureRecognizer::create();
    press->setMinimumPressDuration(0.1);
    press->addTarget(this, [this](ui::GestureRecognizer& recognizer) { pressCompare(recognizer); });
    btnCompare()->addGestureRecognizer(press);
    btnCompare()->setImage(photoedit::bundleImageNamed("touchup_compare"));
}

void LMEditorView::startTouchup(
    const Ref<LMTouchupItem>& item, const Ref<gfx::Image>& picture, const LMEffectLook& look)
{
    if (!item || !picture || !m_touchupToolView)
        return;
    m_touchupToolView->startTouchup(picture, item, look);
    m_touchupToolView->containerScrollView->setScrollEnabled(false);
    m_touchupToolView->mDisableDrawing = false;
    // Over the objects and their handles while the tool runs.
    bringSubviewToFront(*touchupContainerView());
    bringSubviewToFront(*btnCompare());
    // In the picture's lower right corner, clear of the panels under the canvas.
    auto shown = viewMainImageContainer()->frame();
    btnCompare()->setFrame({ shown.maxX() - 56, shown.maxY() - 56, 44, 44 });
    btnCompare()->setHidden(false);
    touchupContainerView()->setHidden(false);
}

void LMEditorView::applyTouchupResult()
{
    if (!m_touchupToolView)
        return;
    m_touchupToolView->containerScrollView->setZoomScale(1.0);
    if (auto result = m_touchupToolView->resultImage())
        base::NotificationCenter::defaultCenter().post(shell::applyTouchupToolResultImageNotification, result);
}

void LMEditorView::pressCompare(ui::GestureRecognizer& recognizer)
{
    if (!m_touchupToolView)
        return;
    if (recognizer.state() == ui::GestureRecognizerState::Began)
        m_touchupToolView->mOverlayView->setHidden(true);
    else if (recognizer.state() == ui::GestureRecognizerState::Ended)
        m_touchupToolView->mOverlayView->setHidden(false);
}
