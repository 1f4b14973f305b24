/*
 * Clips a collage cell's photo to one shape of the layout, outlines the active cell, and lets
 * gestures move, scale and turn the photo inside it. The content view's layer carries the mask;
 * the border is a second shape layer with the same frame and path, which setActive puts into that
 * layer and takes out again. Gesture handlers change the photo view directly, between
 * beginFrameChange and backupFrameChange. Requests to the collage go through a weakly held
 * delegate and are dropped once it is gone.
 */
#include "editor/collage/MaskView.h"

#include <algorithm>

#include "editor/HapticFeedback.h"
#include "editor/PhotoSlotSetup.h"
#include "editor/collage/MirroredFrame.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/BundleImages.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "shell/HexColor.h"

using ui::AutoresizingMask;
using ui::GestureRecognizerState;

Ref<MaskView> MaskView::create(gfx::Rect frame)
{
    // Setup waits until a Ref owns the finished cell: during the base constructor, virtual calls
    // such as setupContentView would not reach the overrides here.
    return setUpAfterMaking(Ref<MaskView>(new MaskView(frame)), &MaskView::initWithFrame);
}

MaskView::MaskView(gfx::Rect frame)
    : LMEffectView(frame)
    , kColorContentBackground(gfx::Color(37 / 255.0, 42 / 255.0, 50 / 255.0, 1))
{
}

MaskView::~MaskView() = default;

void MaskView::initWithFrame()
{
    LMEffectView::initWithFrame();
    setObjectViewType(LMObjectViewType::mask);
    setClipsToBounds(true);

    setAddPhotoButton(setUpPhotoSlot(*this));
}

void MaskView::setupContentView()
{
    addContentView(bounds(), kColorContentBackground, true);
}

void MaskView::reloadImage()
{
    if (contentView())
        contentView()->setBackgroundColor(image() ? gfx::Color::clear() : kColorContentBackground);
    LMEffectView::reloadImage();
}

void MaskView::deleteImage()
{
    LMEffectView::deleteImage();
    if (auto cellDelegate = maskViewDelegate.lock())
        cellDelegate->maskViewWillRemoveDeleteButton(*this);
}

void MaskView::applyShapeMask(const Ref<ui::Layer>& shape)
{
    if (!shape || !contentView())
        return;
    // Just the shape's size counts, not its origin: a 60 by 40 shape in a 100 by 80 cell lands at
    // (20, 20).
    auto size = shape->frame();
    auto cell = bounds();
    shape->setFrame(
        { (cell.width() - size.width()) * 0.5, (cell.height() - size.height()) * 0.5, size.width(), size.height() });
    contentView()->layer().setMask(shape);
    if (!contentView()->layer().masksToBounds())
        contentView()->layer().setMasksToBounds(true);
    auto* shapeLayer = dynamic_cast<ui::ShapeLayer*>(shape.get());
    if (!shapeLayer)
        return;
    // The old border must leave the layer before the field is replaced: drawBorder removes just
    // the layer the field holds, so the old outline would stay on screen.
    if (isActiveState() && maskBorderLayer)
        maskBorderLayer->removeFromSuperlayer();
    // The border needs the outline and where it lies; drawBorder gives it its look. The spacing and corner
    // sliders reshape every cell per tick, so nothing else of the shape is copied.
    maskBorderLayer = ui::ShapeLayer::create();
    maskBorderLayer->setFrame(shapeLayer->frame());
    maskBorderLayer->setPath(shapeLayer->path());
    if (maskBorderLayer->fillRule() != shapeLayer->fillRule())
        maskBorderLayer->setFillRule(shapeLayer->fillRule());
    if (isActiveState())
        drawBorder();
}

bool MaskView::reshapeMask(const std::optional<gfx::Path>& path, gfx::Size size)
{
    if (!contentView())
        return false;
    // The loop below updates mask and border as a pair, so both must exist; on false nothing has
    // been changed.
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(contentView()->layer().mask());
    if (!mask || !maskBorderLayer)
        return false;
    auto cell = bounds();
    gfx::Rect frame { (cell.width() - size.width) * 0.5, (cell.height() - size.height) * 0.5, size.width, size.height };
    for (auto* shape : { mask.get(), maskBorderLayer.get() }) {
        if (shape->frame() != frame)
            shape->setFrame(frame);
        shape->setPath(path);
    }
    return true;
}

void MaskView::drawBorder()
{
    if (!maskBorderLayer || !contentView())
        return;
    // Removing and adding again brings the border above the other sublayers. It lies inside the
    // masked layer, so the mask cuts it too: of a stroke 4 wide, centred on the outline, the inner
    // 2 show.
    maskBorderLayer->removeFromSuperlayer();
    maskBorderLayer->setLineWidth(4.0);
    maskBorderLayer->setStrokeColor(shell::colorFromHexString("#04D9DE"));
    maskBorderLayer->setFillColor(gfx::Color::clear());
    contentView()->layer().addSublayer(maskBorderLayer);
}

void MaskView::setActive(bool active)
{
    // A repeated call must not vibrate again or send the delegate a second removal.
    if (isActiveState() == active)
        return;
    setActiveState(active);
    if (active) {
        setUserInteractionEnabled(true);
        drawBorder();
        vibrateDevice();
        return;
    }
    setUserInteractionEnabled(false);
    if (maskBorderLayer)
        maskBorderLayer->removeFromSuperlayer();
    if (auto cellDelegate = maskViewDelegate.lock())
        cellDelegate->maskViewWillRemoveDeleteButton(*this);
}

void MaskView::clickAddPhotoButton()
{
    if (auto cellDelegate = maskViewDelegate.lock())
        cellDelegate->maskViewDidSelectAddPhoto(*this);
}

void MaskView::panDetected(ui::GestureRecognizer& recognizer)
{
    if (!isActiveState() || !imageView())
        return;
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    if (pan.state() == GestureRecognizerState::Began) {
        setBeginningCenter(imageView()->center());
        beginFrameChange();
    }
    auto cell = bounds();
    auto photo = imageView()->frame();
    // The overhang sets the room to move. A photo 150 wide in a cell 100 wide has 50 extra, so its
    // left edge runs from -50 to 0 and the cell stays covered; one 80 wide has none and runs from
    // 0 to 20, staying inside the cell.
    double extraWidth = std::max(photo.width() - cell.width(), 0.0);
    double extraHeight = std::max(photo.height() - cell.height(), 0.0);
    auto translation = pan.translation(this);
    // The translation counts from the start of the gesture, so it is added to the centre saved at
    // Began; the current centre already holds the earlier movement.
    gfx::Point center { beginningCenter().x + translation.x, beginningCenter().y + translation.y };
    imageView()->setCenter(center);
    photo = imageView()->frame();
    double x = photo.minX(), y = photo.minY();
    x = std::max(x, cell.minX() - extraWidth);
    y = std::max(y, cell.minY() - extraHeight);
    if (x + photo.width() > cell.maxX() + extraWidth)
        x = cell.maxX() + extraWidth - photo.width();
    if (y + photo.height() > cell.maxY() + extraHeight)
        y = cell.maxY() + extraHeight - photo.height();
    // The limits are found on the frame but applied as a shift of the centre, which leaves the
    // photo's size and transform alone.
    imageView()->setCenter({ center.x + (x - photo.minX()), center.y + (y - photo.minY()) });

    if (pan.state() == GestureRecognizerState::Ended) {
        if (auto cellDelegate = maskViewDelegate.lock()) {
            auto location = pan.location(this);
            auto inSuperview = superview() ? convertPointToView(location, superview()) : location;
            cellDelegate->maskViewOutsidePanGestureWithPoint(*this, inSuperview);
        }
        backupFrameChange();
    }
}

void MaskView::pinchDetected(ui::GestureRecognizer& recognizer)
{
    if (!isActiveState() || !imageView())
        return;
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(recognizer);
    if (pinch.state() == GestureRecognizerState::Began)
        beginFrameChange();
    imageView()->setTransform(imageView()->transform().scaled(pinch.scale(), pinch.scale()));
    // Resetting to 1 makes the next event report just its own step: 1.2, then 1.1, gives 1.32.
    // Without it the second event would report 1.32 and the photo would end at 1.584.
    pinch.setScale(1);
    if (pinch.state() == GestureRecognizerState::Ended)
        backupFrameChange();
}

void MaskView::rotationDetected(ui::GestureRecognizer& recognizer)
{
    if (!isActiveState() || !imageView())
        return;
    auto& rotation = static_cast<ui::RotationGestureRecognizer&>(recognizer);
    if (rotation.state() == GestureRecognizerState::Began)
        beginFrameChange();
    imageView()->setTransform(imageView()->transform().rotated(rotation.rotation()));
    // The angle is used up in the same way, so each event adds just its own turn.
    rotation.setRotation(0);
    if (rotation.state() == GestureRecognizerState::Ended)
        backupFrameChange();
}

void MaskView::longPressDetected(ui::GestureRecognizer&)
{
    if (!isActiveState() || !image())
        return;
    if (auto cellDelegate = maskViewDelegate.lock())
        cellDelegate->maskViewWillShowDeleteButton(*this);
}

std::optional<LMAnyDictionary> MaskView::frameInfo() const
{
    if (!imageView())
        return std::nullopt;
    return mirroredFrameDictionary(*imageView(), isFlipHorizontal(), isFlipVertical());
}

void MaskView::setFrameInfo(const std::any& value)
{
    if (imageView())
        applyMirroredFrameDictionary(*imageView(), value, *this);
}

bool MaskView::gestureRecognizerShouldBegin(ui::GestureRecognizer&)
{
    return true;
}
