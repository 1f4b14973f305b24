/*
 * Builds the crop surface and keeps two copies of one picture in step: a dimmed copy in a scroll
 * view, which owns the zoom and offset, and a bright copy clipped to the crop box. setCropBoxFrame
 * is the central step: it clamps the box, derives the insets, minimum zoom and child frames from
 * it, then has matchForegroundToBackground lay the bright copy over the dimmed one. A crop frame
 * given before performInitialSetup is held until that call. The initial layout, the restoring of a
 * crop frame and the relayout for new bounds set the content offset last, because zoom and box can
 * move it.
 */
#include "photoedit/crop/LMCropView.h"

#include <algorithm>
#include <cmath>

#include "photoedit/crop/LMCropOverlayView.h"
#include "photoedit/crop/LMCropScrollView.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"

using namespace LMCropGeometry;

namespace {

// The round mask is drawn once at this diameter and afterwards only scaled, so setCropBoxFrame
// divides the box width by it.
constexpr double kCircleDiameter = 300;
constexpr ui::AutoresizingMask kFlexibleSize
    = ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight;

gfx::Color cropBackgroundColor()
{
    return gfx::Color::fromWhite(0.12, 1);
}

} // namespace

// Construction takes two steps because setup hands out a reference made from weak_from_this, which
// has no owner to lock while the constructor still runs.
Ref<LMCropView> LMCropView::create(LMCropStyle style, Ref<gfx::Image> image, gfx::Rect frame)
{
    auto view = base::makeRef<LMCropView>(style, std::move(image), frame);
    view->setup();
    return view;
}

LMCropView::LMCropView(LMCropStyle style, Ref<gfx::Image> image, gfx::Rect frame)
    : View(frame)
    , m_image(std::move(image))
    , m_croppingStyle(style)
{
}

// The scroll view and the dial were given this view as their delegate, so both are cleared in case
// another owner keeps either alive longer. The null checks cover a view whose setup never ran and
// the circle style, which has no dial.
LMCropView::~LMCropView()
{
    if (m_scrollView)
        m_scrollView->setDelegate(nullptr);
    if (m_straightenDialView)
        m_straightenDialView->delegate = nullptr;
}

// Children are added from back to front: scroll view, dimming layer, blur, bright copy, then grid
// and dial. The layers between the scroll view and the grid ignore touches, so drags and pinches
// reach the scroll view. The circle style returns early with a mask in place of the grid, dial and
// pan recogniser; those members stay null there, and other methods must test them before use.
void LMCropView::setup()
{
    bool circular = m_croppingStyle == LMCropStyle::LMCropStyleCircle;
    setAutoresizingMask(kFlexibleSize);
    setBackgroundColor(cropBackgroundColor());
    m_cropBoxResizeEnabled = !circular;
    m_aspectRatio = circular ? gfx::Size { 1, 1 } : gfx::Size {};
    // In the circle style a reset may not drop the 1:1 ratio set above.
    resetAspectRatioEnabled = !circular;

    m_scrollView = LMCropScrollView::create(bounds());
    m_scrollView->setAutoresizingMask(kFlexibleSize);
    m_scrollView->setAlwaysBounceHorizontal(true);
    m_scrollView->setAlwaysBounceVertical(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setDelegate(this);
    m_scrollView->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
    addSubview(m_scrollView);
    // The reference points at the private delegate base but shares this view's own count, so no
    // second count is started for the same object.
    m_scrollView->setTouchDelegate(
        Ref<LMCropScrollViewTouchDelegate>(weak_from_this().lock(), static_cast<LMCropScrollViewTouchDelegate*>(this)));

    gfx::Size size = m_image ? m_image->size() : gfx::Size {};
    m_backgroundImageView = ui::ImageView::create(m_image);
    m_backgroundImageView->setFrame({ 0, 0, size.width, size.height });
    m_backgroundContainerView = ui::View::create(m_backgroundImageView->frame());
    m_backgroundContainerView->addSubview(m_backgroundImageView);
    m_scrollView->addSubview(m_backgroundContainerView);

    m_overlayView = ui::View::create(bounds());
    m_overlayView->setAutoresizingMask(kFlexibleSize);
    m_overlayView->setBackgroundColor(cropBackgroundColor().withAlpha(0.35));
    m_overlayView->setUserInteractionEnabled(false);
    addSubview(m_overlayView);

    m_translucencyView = ui::VisualEffectView::create(ui::BlurStyle::Dark, bounds());
    m_translucencyView->setUserInteractionEnabled(false);
    m_translucencyView->setAutoresizingMask(kFlexibleSize);
    addSubview(m_translucencyView);

    // The 200 by 200 frame is a placeholder until setCropBoxFrame replaces it. Clipping is what
    // cuts the full picture inside down to the crop box.
    m_foregroundContainerView = ui::View::create({ 0, 0, 200, 200 });
    m_foregroundContainerView->setClipsToBounds(true);
    m_foregroundContainerView->setUserInteractionEnabled(false);
    addSubview(m_foregroundContainerView);
    m_foregroundImageView = ui::ImageView::create(m_image);
    m_foregroundImageView->setFrame({ 0, 0, size.width, size.height });
    m_foregroundContainerView->addSubview(m_foregroundImageView);

    if (circular) {
        m_circularMaskLayer = ui::ShapeLayer::create();
        m_circularMaskLayer->setFrame({ 0, 0, kCircleDiameter, kCircleDiameter });
        m_circularMaskLayer->setPath(gfx::Path::ellipseIn({ 0, 0, kCircleDiameter, kCircleDiameter }));
        m_foregroundContainerView->layer().setMask(m_circularMaskLayer);
        return;
    }

    m_gridOverlayView = LMCropOverlayView::create(m_foregroundContainerView->frame());
    m_gridOverlayView->setUserInteractionEnabled(false);
    m_gridOverlayView->setGridHidden(true, false);
    addSubview(m_gridOverlayView);

    m_straightenDialView = LMCropDialView::create({ 0, 0, 200, 50 });
    m_straightenDialView->delegate = this;
    m_straightenDialView->setAccessibilityIdentifier("straightenDial");
    addSubview(m_straightenDialView);

    m_gridPanGestureRecognizer = ui::PanGestureRecognizer::create(
        [this](ui::GestureRecognizer& pan) { gridPanGestureRecognized(pan.state(), pan.location(this)); });
    m_gridPanGestureRecognizer->setDelegate(this);
    // The scroll view's pan waits for the grid pan to fail, so a drag taken as a box resize does
    // not also scroll the picture.
    m_scrollView->panGestureRecognizer().requireToFail(*m_gridPanGestureRecognizer);
    addGestureRecognizer(m_gridPanGestureRecognizer);
}

gfx::Rect LMCropView::contentBounds() const
{
    return LMCropGeometry::contentBounds(bounds().size, m_cropRegionInsets);
}

// Measured after the quarter turns in m_angle, without the straighten angle, and starting from an
// empty size if there is no picture. Crop frames are expressed in this turned space.
gfx::Size LMCropView::imageSize() const
{
    return rotatedImageSize(m_image ? m_image->size() : gfx::Size {}, m_angle);
}

gfx::Rect LMCropView::imageViewFrame() const
{
    auto offset = m_scrollView->contentOffset();
    return { -offset.x, -offset.y, m_scrollView->contentSize().width, m_scrollView->contentSize().height };
}

// Both sides must exceed the epsilon, so {0, 0} reads as a free ratio.
bool LMCropView::hasAspectRatio() const
{
    return m_aspectRatio.width > kEpsilon && m_aspectRatio.height > kEpsilon;
}

// A square box, or the empty box before the first layout, counts as not portrait.
bool LMCropView::cropBoxAspectRatioIsPortrait() const
{
    return m_cropBoxFrame.size.width < m_cropBoxFrame.size.height;
}

void LMCropView::setCropBoxResizeEnabled(bool enabled)
{
    m_cropBoxResizeEnabled = enabled;
    if (m_gridPanGestureRecognizer)
        m_gridPanGestureRecognizer->setEnabled(enabled);
}

// An unchanged request returns before any work, and one that cannot be clamped leaves the old box
// in place. Callers therefore cannot assume the box equals what they asked for and should read
// m_cropBoxFrame afterwards.
void LMCropView::setCropBoxFrame(gfx::Rect requested)
{
    if (requested == m_cropBoxFrame)
        return;
    auto clamped = clampedCropBox(requested, contentBounds());
    if (!clamped)
        return;
    gfx::Rect box = *clamped;
    m_cropBoxFrame = box;
    m_foregroundContainerView->setFrame(box);
    if (m_gridOverlayView) {
        m_gridOverlayView->setFrame(box);
        m_gridOverlayView->layoutLines();
    }
    // The dial is 50 high and centred 25 below the box, so its top edge touches the box: a box
    // ending at 400 puts the dial from 400 to 450.
    if (m_straightenDialView)
        m_straightenDialView->setCenter({ bounds().width() / 2, box.maxY() + 25 });
    if (m_circularMaskLayer) {
        // A box 150 wide gives a scale of 0.5 on the 300 mask. Only the width is used, which
        // relies on the box being square.
        double scale = box.size.width / kCircleDiameter;
        m_circularMaskLayer->setTransform(gfx::Transform3D::makeScale(scale, scale, 1));
    }
    // The insets follow from the box, and updateToImageCropFrame and performRelayoutForRotation
    // read them right after this call to work out their offsets.
    m_scrollView->setContentInset(contentInsetForBox(box, bounds()));
    gfx::Size container = m_backgroundContainerView->bounds().size;
    // A straightened picture must still cover the whole box, corners included.
    m_scrollView->setMinimumZoomScale(coveringZoom(box.size, container, m_straightenAngle));
    gfx::Size content = m_scrollView->contentSize();
    m_scrollView->setContentSize({ floorPoint(content.width), floorPoint(content.height) });
    // Set again to its own value because the minimum zoom above may just have changed.
    m_scrollView->setZoomScale(m_scrollView->zoomScale());
    matchForegroundToBackground();
}

// Converts the dimmed container's rectangle into the crop box's coordinates and gives it to the
// bright copy. A view's frame is the box around its transformed bounds, so it is assigned under
// the quarter turn alone: at 90 degrees a 300 by 400 frame means 400 by 300 bounds. The transform
// the view had before goes back last.
void LMCropView::matchForegroundToBackground()
{
    // moveCroppedContentToCenterAnimated raises this flag while zoom, offset and box disagree, and
    // calls here once they have settled.
    if (m_disableForgroundMatching)
        return;
    gfx::AffineTransform kept = m_foregroundImageView->transform();
    gfx::Rect frame = m_foregroundContainerView->convertRectFromView(
        m_backgroundContainerView->frame(), m_backgroundContainerView->superview());
    m_foregroundImageView->setTransform(gfx::AffineTransform::makeRotation(m_angle * M_PI / 180));
    m_foregroundImageView->setFrame(frame);
    m_foregroundImageView->setTransform(kept);
}

void LMCropView::layoutInitialImage()
{
    gfx::Size size = imageSize();
    m_scrollView->setContentSize(size);
    auto layout
        = initialLayout(size, contentBounds(), m_aspectRatio, m_scrollView->bounds().size, resetAspectRatioEnabled);
    m_scrollView->setMinimumZoomScale(layout.zoom);
    m_scrollView->setMaximumZoomScale(kMaximumZoom);
    m_initialZoomScale = layout.zoom;
    setCropBoxFrame(layout.box);
    // Reads the minimum back instead of using layout.zoom, because setCropBoxFrame has just
    // recomputed it for the box.
    m_scrollView->setZoomScale(m_scrollView->minimumZoomScale());
    m_scrollView->setContentSize(layout.scaledSize);
    if (layout.centringOffset)
        m_scrollView->setContentOffset(*layout.centringOffset);
    m_cropBoxLastEditedAngle = 0;
    captureStateForImageRotation();
    // These baselines are what checkForCanReset compares against. They are saved once the offset
    // is final; taken earlier, they could make an untouched picture look edited.
    m_originalCropBoxSize = layout.originalCropBoxSize;
    m_originalContentOffset = m_scrollView->contentOffset();
    checkForCanReset();
    matchForegroundToBackground();
}

// Takes effect once. The flag goes up before the restores so that setImageCropFrame applies the
// held frame instead of storing it again. The angle is restored before the frame because the frame
// is measured on the turned picture, and a straighten angle set by then is dropped to 0.
void LMCropView::performInitialSetup()
{
    if (m_initialSetupPerformed)
        return;
    m_initialSetupPerformed = true;
    layoutInitialImage();
    if (m_restoreAngle != 0) {
        setAngle(m_restoreAngle);
        m_restoreAngle = 0;
        m_cropBoxLastEditedAngle = m_angle;
        captureStateForImageRotation();
    }
    if (!m_restoreImageCropFrame.isEmpty()) {
        setImageCropFrame(m_restoreImageCropFrame);
        m_restoreImageCropFrame = {};
    }
    if (m_straightenAngle != 0) {
        m_straightenAngle = 0;
        if (m_straightenDialView)
            m_straightenDialView->resetAngle();
    }
    checkForCanReset();
}

gfx::Rect LMCropView::imageCropFrame() const
{
    return LMCropGeometry::imageCropFrame(imageSize(), m_scrollView->contentSize(), m_scrollView->contentOffset(),
        m_scrollView->contentInset(), m_cropBoxFrame);
}

void LMCropView::setImageCropFrame(gfx::Rect frame)
{
    if (!m_initialSetupPerformed) {
        m_restoreImageCropFrame = frame;
        return;
    }
    updateToImageCropFrame(frame);
}

// The order matters: setting the box updates the insets that the offset is computed from, and the
// offset goes last so that the zoom and box changes cannot shift it.
void LMCropView::updateToImageCropFrame(gfx::Rect frame)
{
    auto restore = restoreImageCropFrame(frame, contentBounds(), m_scrollView->minimumZoomScale());
    m_scrollView->setZoomScale(restore.zoom);
    setCropBoxFrame(restore.box);
    m_scrollView->setContentOffset(restoredContentOffset(frame, restore.zoom, m_scrollView->contentInset()));
}

// Before the first layout the ratio is only stored, and layoutInitialImage picks it up. Afterwards
// a new box is worked out from the current one and recorded as the last edited size and angle.
void LMCropView::setAspectRatio(gfx::Size ratio, bool animated)
{
    m_aspectRatio = ratio;
    if (!m_initialSetupPerformed)
        return;
    auto change = aspectRatioChange(ratio, imageSize(), m_cropBoxFrame, contentBounds(), m_scrollView->contentOffset());
    m_cropBoxLastEditedSize = change.box.size;
    m_cropBoxLastEditedAngle = m_angle;
    auto apply = [this, change] {
        m_scrollView->setContentOffset(change.offset);
        setCropBoxFrame(change.box);
        // The box is set first, so this reads the minimum zoom that belongs to the new box.
        if (change.resetZoom)
            m_scrollView->setZoomScale(m_scrollView->minimumZoomScale());
        // Not animated in its own right, because this may already be running inside the spring
        // animation below.
        moveCroppedContentToCenterAnimated(false);
        checkForCanReset();
    };
    if (animated)
        ui::View::animateWithSpring(0.5, 0, 1.0, 0.7, apply);
    else
        apply();
}

// recentre gives the box, offset and scale to move to, or nothing, in which case the layout stays
// as it is. The target is fixed now, from the current layout, although the animated path applies
// it 0.01 seconds later.
void LMCropView::moveCroppedContentToCenterAnimated(bool animated)
{
    if (internalLayoutDisabled)
        return;
    auto target = recentre(contentBounds(), m_cropBoxFrame, m_scrollView->contentOffset());
    if (!target)
        return;
    auto change = [this, target = *target] {
        m_disableForgroundMatching = true;
        gfx::Point offset = target.offset;
        if (std::abs(target.scale - 1) > kEpsilon) {
            m_scrollView->setZoomScale(m_scrollView->zoomScale() * target.scale);
            m_scrollView->setZoomScale(std::min(m_scrollView->maximumZoomScale(), m_scrollView->zoomScale()));
        }
        if (m_scrollView->zoomScale() < m_scrollView->maximumZoomScale() - kEpsilon) {
            gfx::Size content = m_scrollView->contentSize();
            // Caps the offset so that the picture's far edge does not fall short of the box: with
            // content 1000 wide and a box ending at x 350, the largest offset is 650.
            offset.x = std::min(offset.x, content.width - target.box.maxX());
            offset.y = std::min(offset.y, content.height - target.box.maxY());
            m_scrollView->setContentOffset(offset);
        }
        setCropBoxFrame(target.box);
        m_disableForgroundMatching = false;
        matchForegroundToBackground();
    };
    if (!animated) {
        change();
        return;
    }
    matchForegroundToBackground();
    // The change holds a plain this, so the delayed block checks that the view still exists before
    // starting it.
    auto weakSelf = base::weakSelf(this);
    base::DispatchQueue::main().asyncAfter(0.01, [weakSelf, change] {
        if (weakSelf.lock())
            ui::View::animateWithSpring(0.5, 0, 1.0, 1.0, change);
    });
}

// Call this before the bounds change: it saves the offset, content size and content bounds from
// which performRelayoutForRotation finds the point that was in the middle.
void LMCropView::prepareforRotation()
{
    m_rotationContentOffset = m_scrollView->contentOffset();
    m_rotationContentSize = m_scrollView->contentSize();
    m_rotationBoundFrame = contentBounds();
}

// Call this after the bounds have changed, with a laid-out box and the values from
// prepareforRotation, since it divides by the box's sides and the saved content size. The box is
// scaled to fit and centred: 400 by 400 in 600 by 300 gives min(1.5, 0.75) = 0.75, so a 300 by 300
// box starting 150 from the left.
void LMCropView::performRelayoutForRotation()
{
    gfx::Rect c = contentBounds();
    gfx::Rect b = m_cropBoxFrame;
    double s = std::min(c.size.width / b.size.width, c.size.height / b.size.height);
    m_scrollView->setMinimumZoomScale(m_scrollView->minimumZoomScale() * s);
    m_scrollView->setZoomScale(m_scrollView->zoomScale() * s);
    gfx::Size size { floorPoint(b.size.width * s), floorPoint(b.size.height * s) };
    setCropBoxFrame({ floorPoint(c.origin.x + (c.size.width - size.width) * 0.5),
        floorPoint(c.origin.y + (c.size.height - size.height) * 0.5), size.width, size.height });
    captureStateForImageRotation();
    // The picture point under the old middle, as a fraction of the content. A middle of 200 plus
    // an offset of 300 over a width of 1000 is 0.5; with content now 800 wide and the middle at
    // 300, the offset becomes 400 - 300 = 100.
    gfx::Point focus { (m_rotationBoundFrame.midX() + m_rotationContentOffset.x) / m_rotationContentSize.width,
        (m_rotationBoundFrame.midY() + m_rotationContentOffset.y) / m_rotationContentSize.height };
    gfx::Size content = m_scrollView->contentSize();
    gfx::EdgeInsets inset = m_scrollView->contentInset();
    gfx::Point offset { floorPoint(focus.x * content.width - c.midX()),
        floorPoint(focus.y * content.height - c.midY()) };
    offset.x = std::min(std::max(offset.x, -inset.left), bounds().width() - inset.right + content.width);
    offset.y = std::min(std::max(offset.y, -inset.top), bounds().height() - inset.bottom + content.height);
    m_scrollView->setContentOffset(offset);
    matchForegroundToBackground();
}

// The delegate hears only of a change, so repeated checks with the same result do not call it
// again. The flag is stored even with no delegate, and attaching one later does not replay it.
void LMCropView::setCanBeReset(bool canBeReset)
{
    if (canBeReset == m_canBeReset)
        return;
    m_canBeReset = canBeReset;
    if (!delegate)
        return;
    if (canBeReset)
        delegate->cropViewDidBecomeResettable(*this);
    else
        delegate->cropViewDidBecomeNonResettable(*this);
}

void LMCropView::checkForCanReset()
{
    // Sizes and offsets are compared as whole numbers so that small fractions do not count as an
    // edit: 100.2 and 100.7 are equal, 100.7 and 101 are not.
    auto whole = [](double value) { return int(floorPoint(value)); };
    gfx::Point offset = m_scrollView->contentOffset();
    bool changed = m_angle != 0 || m_scrollView->zoomScale() > m_scrollView->minimumZoomScale() + kEpsilon
        || whole(m_cropBoxFrame.size.width) != whole(m_originalCropBoxSize.width)
        || whole(m_cropBoxFrame.size.height) != whole(m_originalCropBoxSize.height)
        || whole(offset.x) != whole(m_originalContentOffset.x) || whole(offset.y) != whole(m_originalContentOffset.y)
        || m_straightenAngle != 0;
    setCanBeReset(changed);
}

// A picture with a quarter turn is reset at once even when animation is asked for; only an
// unturned one is animated. The straighten angle goes to 0 first because the minimum zoom computed
// during layout depends on it.
void LMCropView::resetLayoutToDefaultAnimated(bool animated)
{
    if (hasAspectRatio() && resetAspectRatioEnabled)
        m_aspectRatio = {};
    if (m_straightenAngle != 0) {
        m_straightenAngle = 0;
        if (m_straightenDialView)
            m_straightenDialView->resetAngle();
    }
    if (animated && m_angle == 0) {
        endPendingEditing();
        // Simple mode takes the blur away while the layout moves, and the completion below puts it
        // back.
        setSimpleRenderMode(true, false);
        m_backgroundImageView->setTransform({});
        m_foregroundImageView->setTransform({});
        auto weakSelf = base::weakSelf(this);
        base::DispatchQueue::main().asyncAfter(0.01, [weakSelf] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            ui::View::animateWithSpring(
                0.5, 0, 1.0, 1.0, [self] { self->layoutInitialImage(); },
                [weakSelf](bool) {
                    if (auto self = weakSelf.lock())
                        self->setSimpleRenderMode(false, true);
                });
        });
        return;
    }
    m_angle = 0;
    // The zoom returns to 1 first because the frames below are given at the picture's natural
    // size.
    m_scrollView->setZoomScale(1);
    gfx::Size size = m_image ? m_image->size() : gfx::Size {};
    gfx::Rect frame { 0, 0, size.width, size.height };
    for (ui::View* view : { static_cast<ui::View*>(m_backgroundImageView.get()), m_backgroundContainerView.get(),
             static_cast<ui::View*>(m_foregroundImageView.get()) }) {
        // The transform is cleared before the frame, as a frame assigned under a transform
        // describes the box around the transformed view.
        view->setTransform({});
        view->setFrame(frame);
    }
    layoutInitialImage();
    checkForCanReset();
}

void LMCropView::toggleTranslucencyViewVisible(bool visible)
{
    // The blur is switched by its effect: a hidden blur costs nothing to draw.
    m_translucencyView->setEffect(visible ? std::optional<ui::BlurStyle>(ui::BlurStyle::Dark) : std::nullopt);
}

// Switching in either direction also ends editing; asking for the mode already in force does
// nothing.
void LMCropView::setSimpleRenderMode(bool simple, bool animated)
{
    if (simple == m_simpleRenderMode)
        return;
    m_simpleRenderMode = simple;
    setEditing(false, animated);
    if (!animated) {
        toggleTranslucencyViewVisible(!simple);
        return;
    }
    ui::View::animate(0.25, [this, simple] { toggleTranslucencyViewVisible(!simple); });
}

// Both copies of the picture change alpha directly in either case; with animated set, the blur and
// the grid fade over 0.4 seconds.
void LMCropView::setCroppingViewsHidden(bool hidden, bool animated)
{
    if (hidden == m_croppingViewsHidden)
        return;
    m_croppingViewsHidden = hidden;
    double alpha = hidden ? 0 : 1;
    m_backgroundImageView->setAlpha(alpha);
    m_foregroundContainerView->setAlpha(alpha);
    if (!animated) {
        if (m_gridOverlayView)
            m_gridOverlayView->setAlpha(alpha);
        toggleTranslucencyViewVisible(!hidden);
        return;
    }
    ui::View::animate(0.4, [this, hidden, alpha] {
        toggleTranslucencyViewVisible(!hidden);
        if (m_gridOverlayView)
            m_gridOverlayView->setAlpha(alpha);
    });
}

void LMCropView::setBackgroundImageViewHidden(bool hidden, bool animated)
{
    if (!animated) {
        m_backgroundImageView->setHidden(hidden);
        return;
    }
    // A hidden view would draw nothing, so for the fade it is shown and starts from the opposite
    // alpha. It is marked hidden only once the fade has ended.
    m_backgroundImageView->setHidden(false);
    m_backgroundImageView->setAlpha(hidden ? 1 : 0);
    WeakRef<ui::View> weakView = m_backgroundImageView;
    ui::View::animate(
        0.5, [this, hidden] { m_backgroundImageView->setAlpha(hidden ? 0 : 1); },
        [weakView, hidden](bool) {
            if (auto view = weakView.lock(); view && hidden)
                view->setHidden(true);
        });
}

// The flag is stored even in the circle style, which has no grid view. The alpha first jumps to
// the opposite end so that the fade covers the full range.
void LMCropView::setGridOverlayHidden(bool hidden, bool)
{
    m_gridOverlayHidden = hidden;
    if (!m_gridOverlayView)
        return;
    m_gridOverlayView->setAlpha(hidden ? 1 : 0);
    ui::View::animate(0.4, [this, hidden] { m_gridOverlayView->setAlpha(hidden ? 0 : 1); });
}
