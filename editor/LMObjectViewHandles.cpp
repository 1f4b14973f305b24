/*
 * Creates the handle views and the border of a canvas object and wires each handle to its gesture
 * action. The resize, stretch and lock handles become subviews, and their autoresizing masks keep
 * them at their corner or side. The rotate, delete and move handles are only created here, at the
 * origin and without a mask, and are not added to the object. The corner and stretch handles share
 * handleResizeGesture, which recognizes a handle by comparing it with the members, so each one
 * must be stored in its own member.
 */
#include "editor/LMObjectView.h"

#include "editor/ObjectHandleImages.h"
#include "platform/gfx/Path.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "shell/HexColor.h"

using ui::AutoresizingMask;

// Builds a handle without attaching it; the caller adds the recognizer and, where wanted, the
// superview. The image name doubles as the accessibility identifier, so all four corner handles
// carry the same one.
Ref<ui::ImageView> LMObjectView::makeHandle(const char* imageName, gfx::Rect frame, AutoresizingMask mask)
{
    auto handle = ui::ImageView::create(frame);
    handle->setImage(objectHandleImage(imageName));
    handle->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The recognizers are put on the image view itself, so it has to accept touches.
    handle->setUserInteractionEnabled(true);
    handle->setAutoresizingMask(mask);
    handle->setAccessibilityIdentifier(imageName);
    return handle;
}

// Makes the right bottom corner only; addCornerResizeHandles makes the other three.
void LMObjectView::addResizeHandles()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    // The flexible left and top margins take up any growth. With a handle size of 30, x is 170 at
    // a width of 200 and moves to 230 when the width becomes 260.
    m_igvResizeRightBottom = makeHandle("object_resize", { w - hs, h - hs, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleTopMargin);
    m_igvResizeRightBottom->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(m_igvResizeRightBottom);
}

void LMObjectView::addCornerResizeHandles()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    struct Corner {
        // Points at the member to fill, so the loop below stores each new handle where
        // handleResizeGesture looks for it.
        Ref<ui::ImageView>* handle;
        gfx::Rect frame;
        AutoresizingMask mask;
    };
    Corner corners[] = {
        { &m_igvResizeLeftTop, { 0, 0, hs, hs },
            AutoresizingMask::FlexibleRightMargin | AutoresizingMask::FlexibleBottomMargin },
        { &m_igvResizeLeftBottom, { 0, h - hs, hs, hs },
            AutoresizingMask::FlexibleRightMargin | AutoresizingMask::FlexibleTopMargin },
        { &m_igvResizeRightTop, { w - hs, 0, hs, hs },
            AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleBottomMargin },
    };
    for (auto& corner : corners) {
        *corner.handle = makeHandle("object_resize", corner.frame, corner.mask);
        (*corner.handle)
            ->addGestureRecognizer(ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
        addSubview(*corner.handle);
    }
}

void LMObjectView::addStretchLeftHandle()
{
    double h = bounds().height(), hs = handleSize;
    // Centred on the left side: a height of 100 and a handle of 30 put it at y 35. Flexible
    // margins above and below share later growth, so it stays in the middle.
    m_igvStretchLeft = makeHandle("object_stretch_h", { 0, (h - hs) / 2, hs, hs },
        AutoresizingMask::FlexibleRightMargin | AutoresizingMask::FlexibleTopMargin
            | AutoresizingMask::FlexibleBottomMargin);
    m_igvStretchLeft->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(m_igvStretchLeft);
}

void LMObjectView::addStretchRightHandle()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    m_igvStretchRight = makeHandle("object_stretch_h", { w - hs, (h - hs) / 2, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleTopMargin
            | AutoresizingMask::FlexibleBottomMargin);
    m_igvStretchRight->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(m_igvStretchRight);
}

void LMObjectView::addStretchTopHandle()
{
    double w = bounds().width(), hs = handleSize;
    // The horizontal counterpart: flexible margins left and right keep the handle centred on the
    // top side as the width changes.
    m_igvStretchTop = makeHandle("object_stretch_v", { (w - hs) / 2, 0, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin
            | AutoresizingMask::FlexibleBottomMargin);
    m_igvStretchTop->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(m_igvStretchTop);
}

void LMObjectView::addStretchBottomHandle()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    m_igvStretchBottom = makeHandle("object_stretch_v", { (w - hs) / 2, h - hs, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin
            | AutoresizingMask::FlexibleTopMargin);
    m_igvStretchBottom->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(m_igvStretchBottom);
}

void LMObjectView::addRotateHandle()
{
    // The zero origin is provisional, and with no mask the handle does not follow the object's
    // size; it has to be positioned explicitly.
    m_igvRotate = makeHandle("object_rotate", { 0, 0, handleSize, handleSize }, AutoresizingMask::None);
    m_igvRotate->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleRotateViewPanGesture)));
}

void LMObjectView::removeDeleteHandle()
{
    // Cleared even when there is no handle at the moment, so the early return below does not leave
    // the flag set.
    m_keepsDeleteHandle = false;
    if (!m_igvDelete)
        return;
    m_igvDelete->removeFromSuperview();
    m_igvDelete = nullptr;
}

void LMObjectView::addDeleteHandle()
{
    m_igvDelete = makeHandle("object_delete_circle", { 0, 0, handleSize, handleSize }, AutoresizingMask::None);
    m_igvDelete->addGestureRecognizer(ui::TapGestureRecognizer::create(actionFor(&LMObjectView::didTapOnDelete)));
}

void LMObjectView::addMoveHandle()
{
    m_igvMove = makeHandle("object_move", { 0, 0, handleSize, handleSize }, AutoresizingMask::None);
    // Runs the same action as the pan on the content view; followGesture refuses whichever of the
    // two starts second.
    m_igvMove->addGestureRecognizer(ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleMoveGesture)));
}

void LMObjectView::addLockHandle()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    // Takes the same corner and size as the right bottom resize handle.
    m_igvLock = makeHandle("object_lock_circle", { w - hs, h - hs, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleTopMargin);
    m_igvLock->addGestureRecognizer(ui::TapGestureRecognizer::create(actionFor(&LMObjectView::didTapOnLock)));
    addSubview(m_igvLock);
}

// Prepares an outline without fill. The path is computed once from the current bounds, so a later
// change of size needs a new path. The layer is not added to any parent here.
void LMObjectView::addBorder()
{
    m_border = ui::ShapeLayer::create();
    m_border->setFillColor(std::nullopt);
    // The colour set before the border was made.
    m_border->setStrokeColor(_borderColor);
    m_border->setPath(gfx::Path::rect(bounds().insetBy(globalInset, globalInset)));
}
