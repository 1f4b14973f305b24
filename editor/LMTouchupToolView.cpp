/*
 * Stacks the picture, drawn with its look, and the touch-up overlay in one container that a scroll
 * view zooms from 1 to 10 times. startTouchup() and resetTool() switch the tool on and off; layout
 * and zooming both go through updateContentSize(), which fits the container to the picture's
 * proportions. The strength goes to the overlay's filter or to its opacity depending on the item's
 * kind, and resultImage() builds the finished picture at full pixel size.
 */
#include "editor/LMTouchupToolView.h"

#include "editor/LMTouchupToolOverlayView.h"
#include "photoedit/LMEffectLook.h"
#include "photoedit/LMTouchupItem.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

// For these kinds the strength is the overlay's opacity, kept in mOpacity.
bool isFadeKind(const Ref<LMTouchupItem>& item)
{
    return item && (item->type == LM_TOUCHUP_TYPE::_TEETH || item->type == LM_TOUCHUP_TYPE::_EYE);
}

// For these kinds the strength is a setting of the overlay's filter, and mOpacity stays at 1.
bool isFilterStrengthKind(const Ref<LMTouchupItem>& item)
{
    return item
        && (item->type == LM_TOUCHUP_TYPE::_BLEMISH || item->type == LM_TOUCHUP_TYPE::_WRINKLE
            || item->type == LM_TOUCHUP_TYPE::_AIRBRUSH);
}

} // namespace

Ref<LMTouchupToolView> LMTouchupToolView::create(gfx::Rect frame)
{
    return setUpAfterMaking(base::makeRef<LMTouchupToolView>(frame), &LMTouchupToolView::setupView);
}

LMTouchupToolView::LMTouchupToolView(gfx::Rect frame)
    : ui::View(frame)
{
}

LMTouchupToolView::~LMTouchupToolView()
{
    if (containerScrollView && containerScrollView->delegate() == this)
        containerScrollView->setDelegate(nullptr);
    if (mPinchGesture)
        mPinchGesture->setDelegate(nullptr);
}

void LMTouchupToolView::setupView()
{
    setAccessibilityIdentifier("touchupToolView");
    auto flexible = ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight;
    containerScrollView = ui::ScrollView::create(bounds());
    containerScrollView->setAccessibilityIdentifier("containerScrollView");
    containerScrollView->setAutoresizingMask(flexible);
    containerScrollView->setShowsHorizontalScrollIndicator(false);
    containerScrollView->setShowsVerticalScrollIndicator(false);
    containerScrollView->setBounces(false);
    containerScrollView->setBouncesZoom(false);
    // With scrolling off, a one-finger drag is left to the board as a stroke and does not pan the
    // picture.
    containerScrollView->setScrollEnabled(false);
    containerScrollView->setMinimumZoomScale(1);
    containerScrollView->setMaximumZoomScale(10);
    containerScrollView->setDelegate(this);
    addSubview(containerScrollView);

    // Has no autoresizing, unlike its two subviews: updateContentSize() sets its size, and the
    // picture and overlay follow it.
    containerView = ui::View::create(bounds());
    containerView->setAccessibilityIdentifier("containerView");
    containerScrollView->addSubview(containerView);
    mSourceImageView = ui::ImageView::create(containerView->bounds());
    mSourceImageView->setAccessibilityIdentifier("mSourceImageView");
    mSourceImageView->setAutoresizingMask(flexible);
    mSourceImageView->setContentMode(ui::ContentMode::ScaleToFill);
    containerView->addSubview(mSourceImageView);
    mOverlayView = LMTouchupToolOverlayView::create(containerView->bounds());
    mOverlayView->setAccessibilityIdentifier("mOverlayView");
    mOverlayView->setAutoresizingMask(flexible);
    containerView->addSubview(mOverlayView);

    // Watches pinches on the picture only to take back the stroke a pinch started with.
    mPinchGesture = ui::PinchGestureRecognizer::create();
    mPinchGesture->setDelegate(this);
    containerScrollView->addGestureRecognizer(mPinchGesture);
    mSourceImageView->setHidden(false);
    mOverlayView->setHidden(false);
}

void LMTouchupToolView::layoutSubviews()
{
    ui::View::layoutSubviews();
    updateContentSize();
}

// Finds the largest size with the picture's proportions that fits the view, then centres it.
// Without a picture, or with an empty one, the container fills the view.
void LMTouchupToolView::updateContentSize()
{
    double w = bounds().width();
    double h = bounds().height();
    if (orgImage) {
        double iw = orgImage->size().width;
        double ih = orgImage->size().height;
        if (iw > 0 && ih > 0) {
            // A 4000 by 3000 picture in a 300 by 400 view gets nh = 225, which fits: 300 by 225.
            // In a 400 by 200 view nh = 300 is too tall, so the width shrinks by 200/300 to about
            // 267 and the height stays 200.
            if (ih < iw) {
                double nh = ih * (w / iw);
                if (h < nh)
                    w = w * (h / nh);
                else
                    h = nh;
            } else {
                // Tall and square pictures start from the height: 3000 by 4000 in a 300 by 300
                // view gives s = 0.075 and a width of 225.
                double s = h / ih;
                if (w < iw * s)
                    h = h * (w / (iw * s));
                else
                    w = iw * s;
            }
        }
    }
    double zoom = containerScrollView->zoomScale();
    // The picture sits in the middle of the view; zooming grows it from there.
    gfx::Size content { w * zoom, h * zoom };
    containerScrollView->setContentSize(content);
    // For 300 by 225 in a 300 by 400 view, zoom 1 leaves y = 87.5 above the picture. At zoom 2 the
    // content is 600 by 450, larger than the view, so both margins stop at 0 and do not go
    // negative.
    double x = std::max(0.0, (bounds().width() - content.width) / 2);
    double y = std::max(0.0, (bounds().height() - content.height) / 2);
    // The bounds keep the unzoomed size, since the scroll view's zoom scales the container; only
    // the centre is in zoomed content units.
    containerView->setBounds({ 0, 0, w, h });
    containerView->setCenter({ x + content.width / 2, y + content.height / 2 });
}

void LMTouchupToolView::updateBrushWidth()
{
    double zoom = containerScrollView->zoomScale();
    // Keeps the brush the same width on screen: size 10 at zoom 4 draws 2.5 wide on the board,
    // which shows as 10.
    mOverlayView->mDrawingView->setLineWidth(mBrushSize / (zoom > 0 ? zoom : 1));
}

void LMTouchupToolView::resetTool(const Ref<gfx::Image>& picture, const LMEffectLook& look)
{
    orgImage = picture;
    touchupItem = nullptr;
    mOpacity = 1.0;
    mBrushSize = 10;
    mOverlayView->setAlpha(1.0);
    mOverlayView->reset();
    mOverlayView->setHidden(true);
    // Before updateContentSize(), which reads the zoom.
    containerScrollView->setZoomScale(1.0);
    updateContentSize();
    mDisableDrawing = true;
    mSourceImageView->setImage(look.apply(picture));
}

void LMTouchupToolView::startTouchup(
    const Ref<gfx::Image>& picture, const Ref<LMTouchupItem>& item, const LMEffectLook& look)
{
    orgImage = picture;
    touchupItem = item;
    // Fade kinds start half blended; the others show the filtered strokes in full.
    mOpacity = isFadeKind(item) ? 0.5 : 1.0;
    mBrushSize = 10;
    containerScrollView->setZoomScale(1.0);
    updateContentSize();
    updateBrushWidth();
    base::NotificationCenter::defaultCenter().post(updateTouchupToolStatusNotification, this);
    mDisableDrawing = true;
    // The source carries the look as well, so the parts without strokes match the overlay, whose
    // chain ends in the same look.
    mSourceImageView->setImage(look.apply(picture));
    mOverlayView->setAlpha(mOpacity);
    mOverlayView->setup(picture, item, look);
    mOverlayView->setHidden(false);
}

std::pair<double, double> LMTouchupToolView::strengthRange() const
{
    auto profile = LMTouchupProfile::forType(touchupItem ? touchupItem->type : std::nullopt);
    // The overlay's kind decides when both are filter kinds (they are the same tool).
    if (isFilterStrengthKind(touchupItem) && isFilterStrengthKind(mOverlayView->touchupItem))
        profile = LMTouchupProfile::forType(mOverlayView->touchupItem->type);
    return { profile.sliderMinimum, profile.sliderMaximum };
}

// A filter kind runs the chain again, while a fade kind only changes the alpha. With no item or
// the automatic fix the value is ignored.
void LMTouchupToolView::setStrength(double value)
{
    if (isFilterStrengthKind(touchupItem)) {
        mOverlayView->setStrength(value);
    } else if (isFadeKind(touchupItem)) {
        mOpacity = value;
        mOverlayView->setAlpha(value);
    }
}

Ref<gfx::Image> LMTouchupToolView::resultImage()
{
    if (!touchupItem || !orgImage)
        return nullptr;
    // The board must cover the picture's area as laid out now for its strokes to land where they show.
    layoutIfNeeded();
    auto filtered = mOverlayView->resultImage();
    // The automatic fix already covers the whole picture, so there is nothing to blend; none is
    // passed on as none.
    if (touchupItem->type == LM_TOUCHUP_TYPE::_AUTO)
        return filtered;
    // The source at its own pixels with the painted, filtered parts over it at the preview's opacity.
    auto pixels = orgImage->pixelSize();
    auto bitmap = gfx::BitmapContext::create({ double(pixels.width), double(pixels.height) }, 1);
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    gfx::Rect area { 0, 0, double(pixels.width), double(pixels.height) };
    // Drawn first and without the look, as the overlay's result is too. At opacity 0.5 a painted
    // pixel then lands halfway between source and filtered: 100 and 200 give 150.
    context.drawImage(*orgImage, area);
    if (filtered)
        context.drawImage(*filtered, area, gfx::BlendMode::Normal, mOpacity);
    return bitmap.value()->makeImage();
}

ui::View* LMTouchupToolView::viewForZooming(ui::ScrollView&)
{
    // The container holds both picture and overlay, so they zoom together and strokes stay on the
    // spot they were painted on.
    return containerView.get();
}

void LMTouchupToolView::scrollViewDidZoom(ui::ScrollView&)
{
    // The content size, centring and brush width all depend on the zoom, so each zoom step works
    // them out again.
    updateContentSize();
    updateBrushWidth();
}

bool LMTouchupToolView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    // The first finger of a pinch starts a stroke the user did not mean: that stroke goes, never one that was
    // finished before the pinch.
    auto& board = *mOverlayView->mDrawingView;
    if (&recognizer == mPinchGesture.get() && !mDisableDrawing && board.isDrawing()) {
        // A stroke joins the undo history only when it ends, so it has to end before undo() can
        // take it back. Without the isDrawing() check above, undo() would remove an earlier,
        // finished stroke.
        board.endStroke();
        board.undo();
    }
    return true;
}
