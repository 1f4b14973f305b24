/*
 * Shows a template photo slot: a masked area with a still picture or an animated GIF that the user
 * moves, scales, turns and mirrors inside it. m_isGIFMode chooses between the two views, and
 * gestures, undo frames and scaling reach the content through innerView, so they work alike for
 * both. Layout rebuilds the mask from its SVG at the slot's size and copies its outline as the
 * border of an active slot. A pick replaces the content, tells the delegate and then activates the
 * slot.
 */
#include "editor/hotspot/LMHotspotView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/HapticFeedback.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ObjectKindParts.h"
#include "editor/PhotoSlotSetup.h"
#include "editor/collage/MirroredFrame.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/BundleImages.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/kit/SvgLayerTree.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "shell/HexColor.h"

using ui::AutoresizingMask;
using ui::GestureRecognizerState;

namespace {

// 5 degrees: how near a 45-degree step the content must come to be held there.
constexpr double kSnapBand = 0.08726646259971647;
constexpr double kSnapStep = std::numbers::pi * 0.25;

}

// The constructor just stores the frame and the colour. The rest of the set-up waits for
// initWithFrame, which runs on an object already owned by a Ref and can therefore hand out
// references to itself.
Ref<LMHotspotView> LMHotspotView::create(gfx::Rect frame)
{
    return setUpAfterMaking(Ref<LMHotspotView>(new LMHotspotView(frame)), &LMHotspotView::initWithFrame);
}

LMHotspotView::LMHotspotView(gfx::Rect frame)
    : LMEffectView(frame)
    , mColorContentBackground(gfx::Color(37 / 255.0, 42 / 255.0, 50 / 255.0, 1))
{
}

LMHotspotView::~LMHotspotView() = default;

// The delegate is held weakly. A caller whose delegate has no other owner passes it as keep as
// well, and the slot then holds it for as long as it lives.
void LMHotspotView::setHotspotDelegate(WeakRef<LMHotspotViewDelegate> delegate, std::shared_ptr<void> keep)
{
    m_hotspotDelegate = std::move(delegate);
    keepAlive = std::move(keep);
}

void LMHotspotView::initWithFrame()
{
    // Must run first: the code below places the GIF view by the image view and the content view.
    LMEffectView::initWithFrame();
    setObjectViewType(LMObjectViewType::hotspot);
    setClipsToBounds(false);

    setAddPhotoButton(setUpPhotoSlot(*this));
    addGestureRecognizer(ui::TapGestureRecognizer::create(slotAction(*this, &LMHotspotView::tapDetected)));
    // The single tap is not told here to wait for the double one, so the first tap can activate
    // the slot, which the double tap's action requires.
    auto doubleTap = ui::TapGestureRecognizer::create(slotAction(*this, &LMHotspotView::doubleTapDetected));
    doubleTap->setNumberOfTapsRequired(2);
    addGestureRecognizer(doubleTap);

    // The GIF view takes the picture's frame and sits right above it, or at the bottom of the
    // content view when the picture is not a direct child there.
    auto gifView = kit::AnimatedImageView::create(imageView() ? imageView()->frame() : bounds());
    gifView->setBackgroundColor(gfx::Color::clear());
    gifView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    gifView->setContentMode(ui::ContentMode::ScaleToFill);
    gifView->setAccessibilityIdentifier("gifImageView");
    if (contentView()) {
        if (imageView() && imageView()->superview() == contentView().get())
            contentView()->insertSubviewAbove(gifView, *imageView());
        else
            contentView()->insertSubview(gifView, 0);
    }
    gifImageView = gifView;
    // Needs gifImageView to be assigned, as it hides that view and turns off its touches until
    // setGIF shows it.
    resetGIFMode();
}

void LMHotspotView::setupContentView()
{
    addContentView(bounds(), mColorContentBackground, true);
}

// The pointer is not owned and follows the mode, so ask again after content has been set or
// deleted. It is null when the view for the mode does not exist.
ui::View* LMHotspotView::innerView() const
{
    if (m_isGIFMode)
        return gifImageView.get();
    return imageView().get();
}

bool LMHotspotView::hasImage() const
{
    return image() != nullptr || gifImage != nullptr;
}

void LMHotspotView::reloadImage()
{
    // The dark fill marks an empty slot; with content it is cleared so that it does not show
    // through transparent parts.
    if (contentView())
        contentView()->setBackgroundColor(hasImage() ? gfx::Color::clear() : mColorContentBackground);
    LMEffectView::reloadImage();
}

void LMHotspotView::deleteImage()
{
    // Clears both kinds of content, and through resetGIFMode the web address too.
    LMEffectView::deleteImage();
    resetGIFMode();
}

// Gives the smallest frame of the content's proportions that covers the content view, centred
// along the side that overflows. In a 100 by 100 view, 200 by 100 content gets width 200 at x -50.
// In a 300 by 100 view, full height would give just 200, so the width is filled instead: 300 by
// 150 at y -25. Without a content view or a positive size the result is an empty rectangle.
gfx::Rect LMHotspotView::aspectFillFrame(gfx::Size contentSize) const
{
    if (!contentView() || !(contentSize.width > 0 && contentSize.height > 0))
        return {};
    auto bounds = contentView()->bounds().size;
    auto frame = contentView()->frame().size;
    double w = contentSize.width, h = contentSize.height;
    if (h < w) {
        double cw = bounds.height * w / h;
        if (bounds.width <= cw)
            return { -(cw - frame.width) * 0.5, 0, cw, bounds.height };
        double ch = bounds.width * h / w;
        return { 0, -(ch - frame.height) * 0.5, bounds.width, ch };
    }
    double ch = bounds.width * h / w;
    if (bounds.height <= ch)
        return { 0, -(ch - frame.height) * 0.5, bounds.width, ch };
    double cw = bounds.height * w / h;
    return { -(cw - frame.width) * 0.5, 0, cw, bounds.height };
}

// With fit the content is framed afresh and loses its mirrors; without it, place and flags stay,
// as restore needs. A null GIF ends GIF mode. Any other needs the GIF view made in initWithFrame.
// A missing webUrl empties the stored address.
void LMHotspotView::setGIF(Ref<kit::AnimatedImage> gif, std::optional<std::string> webUrl, bool fit)
{
    if (!gif) {
        resetGIFMode();
        return;
    }
    m_isGIFMode = true;
    gifImage = gif;
    setImageWebUrl(webUrl.value_or(""));
    gifImageView->setUserInteractionEnabled(true);
    gifImageView->setHidden(false);
    gifImageView->setAnimatedImage(gif);
    gifImageView->startAnimating();
    if (fit) {
        if (!contentView())
            return;
        // Reset before setFrame, because the frame of a turned or scaled view is the box around it
        // and setting it would give the wrong size. The flags are cleared along with it, since
        // identity holds no mirror.
        gifImageView->setTransform(gfx::AffineTransform::identity());
        setFlipHorizontal(false);
        setFlipVertical(false);
        gifImageView->setFrame(aspectFillFrame(gif->size()));
        gifImageView->layoutIfNeeded();
    }
    reloadImage();
}

// Leaves the still picture alone but empties the web address, so a caller that wants to keep an
// address has to set it afterwards.
void LMHotspotView::resetGIFMode()
{
    m_isGIFMode = false;
    gifImage = nullptr;
    setImageWebUrl("");
    if (gifImageView) {
        gifImageView->setUserInteractionEnabled(false);
        gifImageView->setHidden(true);
        gifImageView->stopAnimating();
        gifImageView->setAnimatedImage(nullptr);
    }
}

void LMHotspotView::setMaskSVG(const std::string& text)
{
    // Kept before parsing, so the record holds the text even if it does not parse; the parsed mask
    // and its size then stay as they were.
    maskSVG = text;
    auto parsed = gfx::SvgDocument::parse(std::string_view(text));
    if (!parsed.hasValue())
        return;
    maskSVGImage = parsed.value();
    maskSVGSize = maskSVGImage->naturalSize();
    // The mask layer is built in layoutSubviews, where the slot's size is known.
    setNeedsLayout();
}

void LMHotspotView::layoutSubviews()
{
    LMEffectView::layoutSubviews();
    if (!maskSVGImage)
        return;
    auto size = bounds().size;
    if (!(size.width > 0 && size.height > 0))
        return;
    // The tree is made again on each layout, so a resized slot gets a mask of its new size. A slot
    // without area keeps its last mask.
    maskSVGImage->setSize(size);
    applyMaskLayer(kit::makeLayerTree(maskSVGImage->layerTree()));
}

void LMHotspotView::applyMaskLayer(const Ref<ui::Layer>& layer)
{
    if (!layer || !contentView())
        return;
    auto slot = bounds();
    auto frame = layer->frame();
    // A mask tree of 80 by 60 in a slot of 100 by 100 is placed at (10, 20).
    auto centred = gfx::Rect { (slot.width() - frame.width()) * 0.5, (slot.height() - frame.height()) * 0.5,
        frame.width(), frame.height() };
    layer->setFrame(centred);
    contentView()->layer().setMask(layer);
    contentView()->layer().setMasksToBounds(true);

    // Goes down through wrappers with a single child to the first shape. If the tree branches or
    // ends before that, the mask is in place but no new border is made.
    ui::Layer* outline = layer.get();
    while (!dynamic_cast<ui::ShapeLayer*>(outline) && outline->sublayers().size() == 1)
        outline = outline->sublayers().front().get();
    if (!dynamic_cast<ui::ShapeLayer*>(outline))
        return;
    // The old border must leave the slot before the pointer is replaced, or nothing could remove
    // it later. An inactive slot has already taken it off in deactivate.
    if (isActiveState() && myBorderLayer)
        myBorderLayer->removeFromSuperlayer();
    // A layer has one place in a tree, so the shape used for masking cannot also be drawn as the
    // border.
    auto copy = std::dynamic_pointer_cast<ui::ShapeLayer>(kit::copyLayerTree(*outline));
    // The outline sits inside the mask tree; the border copy is placed on the slot in the mask's space.
    if (copy && outline != layer.get()) {
        // The shape's frame is first put in the mask's coordinates, then moved by the mask's own
        // offset: (5, 5) inside a mask placed at (10, 20) becomes (15, 25). A shape that is itself
        // the root already has the centred frame.
        auto inMask = outline->superlayer()->convertRectToLayer(outline->frame(), layer.get());
        copy->setFrame(inMask.offsetBy(centred.minX(), centred.minY()));
    }
    myBorderLayer = copy;
    if (isActiveState())
        showActiveBorder();
}

void LMHotspotView::showActiveBorder()
{
    if (!myBorderLayer)
        return;
    // Taken off and added again so that it ends up on top. It goes on the slot's own layer, not
    // the content view's, where the mask would clip it.
    myBorderLayer->removeFromSuperlayer();
    myBorderLayer->setLineWidth(2.0);
    myBorderLayer->setStrokeColor(shell::colorFromHexString("#04D9DE"));
    myBorderLayer->setFillColor(gfx::Color::clear());
    layer().addSublayer(myBorderLayer);
}

void LMHotspotView::delegateDidChangeActiveState()
{
    if (auto slotDelegate = m_hotspotDelegate.lock())
        slotDelegate->hotspotViewDidChangeActiveState(*this);
}

void LMHotspotView::activate()
{
    // Returning early means the delegate hears of real changes alone. The state is set before the
    // call because the canvas forwarder reads it from the slot.
    if (isActiveState())
        return;
    setActiveState(true);
    setSelected(true);
    showActiveBorder();
    delegateDidChangeActiveState();
}

void LMHotspotView::deactivate()
{
    if (!isActiveState())
        return;
    setActiveState(false);
    setSelected(false);
    if (myBorderLayer)
        myBorderLayer->removeFromSuperlayer();
    delegateDidChangeActiveState();
}

// The argument is ignored: hiding the handles always ends the active state.
void LMHotspotView::hideEditingHandles(bool)
{
    deactivate();
}

bool LMHotspotView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    // Gestures that belong to the add-photo button are refused, so a tap on it does not activate
    // the slot as well.
    return !addPhotoButtonTakesTap(recognizer);
}

void LMHotspotView::tapDetected(ui::GestureRecognizer&)
{
    activate();
    vibrateDevice();
}

void LMHotspotView::longPressDetected(ui::GestureRecognizer&)
{
    // Asking for a new photo this way needs an active slot. The double tap shares this rule, while
    // the add-photo button does not.
    if (!isActiveState())
        return;
    if (auto slotDelegate = m_hotspotDelegate.lock())
        slotDelegate->hotspotViewDidSelectAddPhoto(*this);
}

void LMHotspotView::doubleTapDetected(ui::GestureRecognizer& recognizer)
{
    longPressDetected(recognizer);
}

void LMHotspotView::clickAddPhotoButton()
{
    if (auto slotDelegate = m_hotspotDelegate.lock())
        slotDelegate->hotspotViewDidSelectAddPhoto(*this);
}

void LMHotspotView::didChooseImage(Ref<gfx::Image> picture, std::optional<std::string> url)
{
    // Comes before setImage because it empties the web address, which would otherwise lose the one
    // just picked.
    resetGIFMode();
    setImage(std::move(picture), std::move(url), true);
    if (auto slotDelegate = m_hotspotDelegate.lock())
        slotDelegate->hotspotViewDidReplaceImage(*this);
    activate();
}

void LMHotspotView::didChooseGIF(const std::string& data, std::optional<std::string> url)
{
    // The old content goes first, so bytes that do not decode leave an empty slot. The delegate is
    // told and the slot activated in that case too.
    deleteImage();
    auto gif = kit::AnimatedImage::create(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    if (gif.hasValue())
        setGIF(gif.value(), std::move(url), true);
    else
        resetGIFMode();
    if (auto slotDelegate = m_hotspotDelegate.lock())
        slotDelegate->hotspotViewDidReplaceImage(*this);
    activate();
}

// Moves the content with the finger but limits how far it can go. With a slot 100 wide and content
// 150 wide the spare width is 50, so the left edge stays between -50 and 0 and no gap opens.
// Content 60 wide has no spare width and stays inside, its left edge between 0 and 40.
void LMHotspotView::panDetected(ui::GestureRecognizer& recognizer)
{
    auto* inner = innerView();
    if (!inner)
        return;
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    if (pan.state() == GestureRecognizerState::Began) {
        // The translation counts from the start of the gesture, so each event adds it to this
        // centre, not to the current one.
        setBeginningCenter(inner->center());
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidBeginEditing(*this); });
        beginFrameChange();
    }
    auto slot = bounds();
    auto frame = inner->frame();
    double extraWidth = std::max(frame.width() - slot.width(), 0.0);
    double extraHeight = std::max(frame.height() - slot.height(), 0.0);
    auto translation = pan.translation(this);
    gfx::Point center { beginningCenter().x + translation.x, beginningCenter().y + translation.y };
    // Set first so that frame gives the box around the turned content at its new place; the limits
    // below are checked against that box.
    inner->setCenter(center);
    frame = inner->frame();
    double x = frame.minX() < slot.minX() - extraWidth ? slot.minX() - extraWidth : frame.minX();
    double y = frame.minY() < slot.minY() - extraHeight ? slot.minY() - extraHeight : frame.minY();
    if (frame.maxX() > slot.maxX() + extraWidth)
        x = slot.maxX() + extraWidth - frame.width();
    if (frame.maxY() > slot.maxY() + extraHeight)
        y = slot.maxY() + extraHeight - frame.height();
    // The correction is applied as a shift of the centre, since setting the frame of a turned view
    // would change its size.
    inner->setCenter({ center.x + (x - frame.minX()), center.y + (y - frame.minY()) });
    if (pan.state() == GestureRecognizerState::Ended) {
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidEndEditing(*this); });
        backupFrameChange();
    }
}

void LMHotspotView::pinchDetected(ui::GestureRecognizer& recognizer)
{
    auto* inner = innerView();
    if (!inner)
        return;
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(recognizer);
    if (pinch.state() == GestureRecognizerState::Began) {
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidBeginEditing(*this); });
        beginFrameChange();
    }
    inner->setTransform(inner->transform().scaled(pinch.scale(), pinch.scale()));
    // Resetting makes each event carry just the growth since the last one: 1.1 and then 1.2 give
    // 1.32. Without it the total would be multiplied in again at each event.
    pinch.setScale(1);
    if (pinch.state() == GestureRecognizerState::Ended) {
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidEndEditing(*this); });
        backupFrameChange();
    }
}

// Turns the content and holds it at multiples of 45 degrees. From 43 degrees a turn of 1 gives 44,
// within 5 of 45, so it is set to 45. While held, the recognizer's angle is not reset and adds up:
// 3 more degrees still show 45, but 6 give 51, which breaks free.
void LMHotspotView::rotationDetected(ui::GestureRecognizer& recognizer)
{
    auto* inner = innerView();
    if (!inner)
        return;
    auto& rotation = static_cast<ui::RotationGestureRecognizer&>(recognizer);
    if (rotation.state() == GestureRecognizerState::Began) {
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidBeginEditing(*this); });
        beginFrameChange();
    }
    // The angle is read from the unmirrored content so a mirrored photo snaps to the steps it shows.
    auto start = inner->transform();
    auto turned = start.rotated(rotation.rotation());
    double angle = unmirroredRotation(turned, isFlipHorizontal(), isFlipVertical());
    double step = std::round(angle / kSnapStep) * std::numbers::pi * 0.25;
    if (std::abs(angle - step) < kSnapBand) {
        // A mirror turns the shown angle the other way.
        double sense = isFlipHorizontal() != isFlipVertical() ? -1 : 1;
        // Turns by what is missing to the step, measured from the start transform. With one
        // mirror, going from a shown 43 to 45 takes a turn of -2; two mirrors together amount to a
        // half turn and keep the direction.
        turned = start.rotated(sense * (step - unmirroredRotation(start, isFlipHorizontal(), isFlipVertical())));
        // The device vibrates on reaching a step, not on each event while held there.
        if (!isSnappedRotation()) {
            setSnappedRotation(true);
            vibrateDevice();
        }
    } else {
        setSnappedRotation(false);
        // Once free, the turn is already in the transform, so the next event must start from zero.
        rotation.setRotation(0);
    }
    inner->setTransform(turned);
    if (rotation.state() == GestureRecognizerState::Ended) {
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidEndEditing(*this); });
        backupFrameChange();
    }
}

void LMHotspotView::flipHorizontal()
{
    mirrorObjectView(*this, innerView(), true);
}

void LMHotspotView::flipVertical()
{
    mirrorObjectView(*this, innerView(), false);
}

void LMHotspotView::rotateLeft()
{
    turnQuarter(innerView(), -1);
}

void LMHotspotView::rotateRight()
{
    turnQuarter(innerView(), 1);
}

std::optional<LMAnyDictionary> LMHotspotView::frameInfo() const
{
    auto* inner = innerView();
    if (!inner)
        return std::nullopt;
    return mirroredFrameDictionary(*inner, isFlipHorizontal(), isFlipVertical());
}

void LMHotspotView::setFrameInfo(const std::any& value)
{
    // The result is dropped: an incomplete dictionary changes nothing. The frame goes to the view
    // of the current mode.
    if (auto* inner = innerView())
        applyMirroredFrameDictionary(*inner, value, *this);
}

// Scales the slot and its content about the parent's origin: with factor 2, a 100 by 100 slot
// centred at (50, 60) becomes 200 by 200 at (100, 120). The transforms are left alone, so turn,
// pinch scale and mirror stay.
void LMHotspotView::scaleContent(double factor)
{
    auto* inner = innerView();
    // The content's place is taken before the slot grows: the slot's resize also resizes the content view's
    // subviews, and the content must be scaled once, by the factor, not again on top of that.
    std::optional<std::pair<gfx::Rect, gfx::Point>> innerPlace;
    if (inner)
        innerPlace = { inner->bounds(), inner->center() };
    auto scaled = [factor](gfx::Rect bounds) {
        return gfx::Rect { bounds.minX(), bounds.minY(), bounds.width() * factor, bounds.height() * factor };
    };
    setBounds(scaled(bounds()));
    setCenter({ center().x * factor, center().y * factor });
    if (inner && innerPlace) {
        // Written over whatever the slot's resize did to the content, using the place saved before
        // it.
        inner->setBounds(scaled(innerPlace->first));
        inner->setCenter({ innerPlace->second.x * factor, innerPlace->second.y * factor });
    }
}
