#include "editor/LMObjectView.h"

#include "editor/ObjectHandleImages.h"
#include "platform/gfx/Path.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "shell/HexColor.h"

using ui::AutoresizingMask;

Ref<ui::ImageView> LMObjectView::makeHandle(const char* imageName, gfx::Rect frame, AutoresizingMask mask)
{
    auto handle = ui::ImageView::create(frame);
    handle->setImage(objectHandleImage(imageName));
    handle->setContentMode(ui::ContentMode::ScaleAspectFit);
    handle->setUserInteractionEnabled(true);
    handle->setAutoresizingMask(mask);
    handle->setAccessibilityIdentifier(imageName);
    return handle;
}

void LMObjectView::addResizeHandles()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    igvResizeRightBottom = makeHandle("object_resize", { w - hs, h - hs, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleTopMargin);
    igvResizeRightBottom->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(igvResizeRightBottom);
}

void LMObjectView::addCornerResizeHandles()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    struct Corner {
        Ref<ui::ImageView>* handle;
        gfx::Rect frame;
        AutoresizingMask mask;
    };
    Corner corners[] = {
        { &igvResizeLeftTop, { 0, 0, hs, hs },
            AutoresizingMask::FlexibleRightMargin | AutoresizingMask::FlexibleBottomMargin },
        { &igvResizeLeftBottom, { 0, h - hs, hs, hs },
            AutoresizingMask::FlexibleRightMargin | AutoresizingMask::FlexibleTopMargin },
        { &igvResizeRightTop, { w - hs, 0, hs, hs },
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
    igvStretchLeft = makeHandle("object_stretch_h", { 0, (h - hs) / 2, hs, hs },
        AutoresizingMask::FlexibleRightMargin | AutoresizingMask::FlexibleTopMargin
            | AutoresizingMask::FlexibleBottomMargin);
    igvStretchLeft->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(igvStretchLeft);
}

void LMObjectView::addStretchRightHandle()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    igvStretchRight = makeHandle("object_stretch_h", { w - hs, (h - hs) / 2, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleTopMargin
            | AutoresizingMask::FlexibleBottomMargin);
    igvStretchRight->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(igvStretchRight);
}

void LMObjectView::addStretchTopHandle()
{
    double w = bounds().width(), hs = handleSize;
    igvStretchTop = makeHandle("object_stretch_v", { (w - hs) / 2, 0, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin
            | AutoresizingMask::FlexibleBottomMargin);
    igvStretchTop->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(igvStretchTop);
}

void LMObjectView::addStretchBottomHandle()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    igvStretchBottom = makeHandle("object_stretch_v", { (w - hs) / 2, h - hs, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin
            | AutoresizingMask::FlexibleTopMargin);
    igvStretchBottom->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleResizeGesture)));
    addSubview(igvStretchBottom);
}

void LMObjectView::addRotateHandle()
{
    igvRotate = makeHandle("object_rotate", { 0, 0, handleSize, handleSize }, AutoresizingMask::None);
    igvRotate->addGestureRecognizer(
        ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleRotateViewPanGesture)));
}

void LMObjectView::addDeleteHandle()
{
    igvDelete = makeHandle("object_delete_circle", { 0, 0, handleSize, handleSize }, AutoresizingMask::None);
    igvDelete->addGestureRecognizer(ui::TapGestureRecognizer::create(actionFor(&LMObjectView::didTapOnDelete)));
}

void LMObjectView::addMoveHandle()
{
    igvMove = makeHandle("object_move", { 0, 0, handleSize, handleSize }, AutoresizingMask::None);
    igvMove->addGestureRecognizer(ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleMoveGesture)));
}

void LMObjectView::addLockHandle()
{
    double w = bounds().width(), h = bounds().height(), hs = handleSize;
    igvLock = makeHandle("object_lock_circle", { w - hs, h - hs, hs, hs },
        AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleTopMargin);
    igvLock->addGestureRecognizer(ui::TapGestureRecognizer::create(actionFor(&LMObjectView::didTapOnLock)));
    addSubview(igvLock);
}

void LMObjectView::addBorder()
{
    border = ui::ShapeLayer::create();
    border->setFillColor(std::nullopt);
    setBorderColor(shell::colorFromHexString("#04D9DE"));
    setNeedsLayout();
}
