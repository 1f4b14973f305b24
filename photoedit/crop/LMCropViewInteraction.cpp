// The crop view's editing side: dragging the box's edges, panning and pinching the picture, the editing state
// that shows the grid while the user works, quarter turns and straightening.
#include <algorithm>
#include <cmath>

#include "photoedit/crop/LMCropOverlayView.h"
#include "photoedit/crop/LMCropScrollView.h"
#include "photoedit/crop/LMCropView.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/touch/Touch.h"
#include "platform/ui/window/Screen.h"

using namespace LMCropGeometry;

namespace {

// Seconds between the end of a gesture and the end of the editing state, so that a quick follow-up
// gesture keeps the grid up.
constexpr double kEditingEndDelay = 0.8;

// Draws the view at the screen's scale; returns null when no bitmap can be made.
Ref<gfx::Image> snapshotOf(ui::View& view)
{
    auto context = gfx::BitmapContext::create(view.bounds().size, ui::Screen::main().scale());
    if (!context.hasValue())
        return nullptr;
    view.layer().renderInContext(context.value()->context(), ui::RenderTarget::Picture);
    return context.value()->makeImage();
}

} // namespace

LMCropBoxEdge LMCropView::cropEdgeForPoint(gfx::Point point) const
{
    return LMCropGeometry::cropEdgeForPoint(m_cropBoxFrame, point);
}

// Only the box-dragging pan is filtered, by where the touch lies relative to the grid overlay;
// other recognizers may begin anywhere.
bool LMCropView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    if (&recognizer != m_gridPanGestureRecognizer.get())
        return true;
    return touchStartsBoxDrag(m_gridOverlayView->frame(), recognizer.location(this));
}

// While a box drag is moving, no new touch is accepted, so a second finger cannot pan or pinch the
// picture under the box being resized.
bool LMCropView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch&)
{
    return !(m_gridPanGestureRecognizer && m_gridPanGestureRecognizer->state() == ui::GestureRecognizerState::Changed);
}

void LMCropView::gridPanGestureRecognized(ui::GestureRecognizerState state, gfx::Point point)
{
    // The finger's position, the box and the grabbed edge are fixed here for the whole drag. Later
    // steps start from these values, so the edge does not switch when the finger crosses another
    // one.
    if (state == ui::GestureRecognizerState::Began) {
        startEditing();
        m_panOriginPoint = point;
        m_cropOriginFrame = m_cropBoxFrame;
        m_tappedEdge = cropEdgeForPoint(point);
    }
    if (state == ui::GestureRecognizerState::Ended)
        startResetTimer();
    updateCropBoxFrameWithGesturePoint(point);
}

// Each step hands dragStep both the box as it was at the start and as it is now, and then
// refreshes the reset state.
void LMCropView::updateCropBoxFrameWithGesturePoint(gfx::Point point)
{
    DragState drag { contentBounds(), m_cropOriginFrame, m_panOriginPoint, m_cropBoxFrame, m_tappedEdge,
        aspectRatioLockEnabled };
    setCropBoxFrame(dragStep(drag, point));
    checkForCanReset();
}

void LMCropView::startEditing()
{
    // Stops the countdown left by an earlier gesture, which would otherwise end editing in the
    // middle of this one.
    cancelResetTimer();
    setEditing(true, true);
}

void LMCropView::startResetTimer()
{
    // A running countdown is not extended: a second call 0.5 s into it still lets it fire at 0.8
    // s. Only startEditing, through cancelResetTimer, makes it begin anew.
    if (m_resetTimer.isActive())
        return;
    auto weakSelf = base::weakSelf(this);
    m_resetTimer.start(kEditingEndDelay, base::Timer::Repeats::No, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->timerTriggered();
    });
}

void LMCropView::cancelResetTimer()
{
    m_resetTimer.stop();
}

void LMCropView::timerTriggered()
{
    setEditing(false, true);
    m_resetTimer.stop();
}

// Finishes at once, without animation, what the timer would have done later, so that the caller
// can measure a settled box. Does nothing when no countdown is running.
void LMCropView::endPendingEditing()
{
    if (!m_resetTimer.isActive())
        return;
    cancelResetTimer();
    setEditing(false, false);
}

void LMCropView::setEditing(bool editing, bool animated)
{
    // Makes repeated calls harmless: the recentring and capture below run once per editing
    // session.
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (m_gridOverlayView)
        m_gridOverlayView->setGridHidden(!editing, animated);
    if (!editing) {
        // The order matters. The picture is first pulled back under the box as the user left it,
        // then both are recentred, and only then is the state captured that a later quarter turn
        // may restore.
        keepBoxCovered();
        moveCroppedContentToCenterAnimated(animated);
        captureStateForImageRotation();
        m_cropBoxLastEditedAngle = m_angle;
    }
    if (!animated) {
        toggleTranslucencyViewVisible(!editing);
        return;
    }
    // The translucency goes quickly as editing begins. It returns over 0.35 s after a wait of 0.35
    // s, 0.7 s in all, except for the circular style, which does not wait.
    double duration = editing ? 0.05 : 0.35;
    double delay = (editing || m_croppingStyle == LMCropStyle::LMCropStyleCircle) ? 0 : 0.35;
    ui::View::animate(duration, delay, ui::ViewAnimationCurve::EaseInOut,
        [this, editing] { toggleTranslucencyViewVisible(!editing); });
}

ui::View* LMCropView::viewForZooming(ui::ScrollView&)
{
    return m_backgroundContainerView.get();
}

void LMCropView::scrollViewDidScroll(ui::ScrollView&)
{
    matchForegroundToBackground();
}

void LMCropView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    startEditing();
    // Assumes a change as soon as the drag starts; checkForCanReset works out the real answer when
    // the gesture has come to rest.
    setCanBeReset(true);
}

void LMCropView::scrollViewWillBeginZooming(ui::ScrollView&, ui::View*)
{
    startEditing();
    setCanBeReset(true);
}

void LMCropView::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    keepBoxCovered();
    startResetTimer();
    checkForCanReset();
}

void LMCropView::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double)
{
    keepBoxCovered();
    startResetTimer();
    checkForCanReset();
}

void LMCropView::scrollViewDidZoom(ui::ScrollView& scrollView)
{
    // Only zooming under the user's fingers is remembered. Zooms set by code, as in a turn or a
    // straightening, must not overwrite the state kept for turning back.
    if (scrollView.isTracking()) {
        m_cropBoxLastEditedZoomScale = scrollView.zoomScale();
        m_cropBoxLastEditedMinZoomScale = scrollView.minimumZoomScale();
        m_cropBoxLastEditedStraightenAngle = m_straightenAngle;
    }
    matchForegroundToBackground();
}

void LMCropView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate)
{
    // A picture still gliding is left alone; scrollViewDidEndDecelerating does the same work once
    // it stops.
    if (willDecelerate)
        return;
    keepBoxCovered();
    startResetTimer();
}

bool LMCropView::boxCovered() const
{
    // Half a point of slack for the rounding of the box's edges.
    constexpr double kSlack = 0.5;
    auto size = m_backgroundImageView->bounds().size;
    const auto& box = m_cropBoxFrame;
    for (gfx::Point corner : { gfx::Point { box.minX(), box.minY() }, gfx::Point { box.maxX(), box.minY() },
             gfx::Point { box.minX(), box.maxY() }, gfx::Point { box.maxX(), box.maxY() } }) {
        // Converting into the image view's coordinates undoes its rotation, so a plain bounds
        // check is enough even for a tilted picture. The slack is therefore in the picture's own
        // points: in one 1000 wide, x = 1000.4 passes and 1000.6 does not.
        auto p = m_backgroundImageView->convertPointFromView(corner, this);
        if (p.x < -kSlack || p.y < -kSlack || p.x > size.width + kSlack || p.y > size.height + kSlack)
            return false;
    }
    return true;
}

// Moves the picture towards the box's centre by no more than it takes to cover the box again; the
// zoom stays as it is.
void LMCropView::keepBoxCovered()
{
    // Unturned, the scroll view's own limits keep the box covered.
    if (m_straightenAngle == 0 || boxCovered())
        return;
    auto bounds = m_backgroundImageView->bounds();
    gfx::Point pictureCentre = m_backgroundImageView->convertPointToView({ bounds.midX(), bounds.midY() }, this);
    gfx::Point boxCentre = m_cropBoxFrame.center();
    gfx::Point from = m_scrollView->contentOffset();
    // Raising the offset moves the picture the other way: with its centre at x = 220 and the box's
    // at 200, the offset grows by 20 and the picture shifts 20 to the left.
    gfx::Point to { from.x + pictureCentre.x - boxCentre.x, from.y + pictureCentre.y - boxCentre.y };
    auto at = [&](double t) { return gfx::Point { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t }; };
    // Centred, the least zoom covers the box; the least part of that move that covers it is found by halving.
    double low = 0;
    double high = 1;
    // Throughout, low is a part of the move that leaves a gap and high one that covers. Twenty
    // halvings narrow it to about a millionth of the move. Each trial really scrolls, because
    // boxCovered measures the live views.
    for (int step = 0; step < 20; ++step) {
        double middle = (low + high) / 2;
        m_scrollView->setContentOffset(at(middle));
        (boxCovered() ? high : low) = middle;
    }
    // The last trial may have been one that failed, so the covering end is set explicitly.
    m_scrollView->setContentOffset(at(high));
    matchForegroundToBackground();
}

double LMCropView::angleInRadiansWithStraighten() const
{
    // Quarter turns and straightening add up in degrees: -90 with a straightening of 10 gives -80,
    // about -1.396 radians.
    return double(float(m_angle + m_straightenAngle) / 180.0f) * M_PI;
}

gfx::AffineTransform LMCropView::straightenTransform() const
{
    return gfx::AffineTransform::makeRotation(angleInRadiansWithStraighten());
}

// Leaves out m_cropBoxLastEditedAngle, which callers set themselves; the two belong together,
// since restoresLastEdited decides by that angle whether this state applies.
void LMCropView::captureStateForImageRotation()
{
    m_cropBoxLastEditedSize = m_cropBoxFrame.size;
    m_cropBoxLastEditedZoomScale = m_scrollView->zoomScale();
    m_cropBoxLastEditedMinZoomScale = m_scrollView->minimumZoomScale();
    m_cropBoxLastEditedStraightenAngle = m_straightenAngle;
}

void LMCropView::settlePendingEditBeforeTurn()
{
    if (!m_resetTimer.isActive())
        return;
    endPendingEditing();
    // Recorded here as well, because setEditing returns early, without capturing, if editing was
    // already off.
    m_cropBoxLastEditedAngle = m_angle;
    captureStateForImageRotation();
}

// Turns the model and the real views to their final state at once; the animated form only covers
// them with a snapshot that turns and fades. A call during a running animation is ignored.
void LMCropView::rotateImageNinetyDegreesAnimated(bool animated, bool clockwise)
{
    if (m_rotateAnimationInProgress)
        return;
    settlePendingEditBeforeTurn();
    m_angle = turnedAngle(m_angle, clockwise);
    gfx::AffineTransform t = straightenTransform();
    // The quarter turn alone, without straightening, used below to measure the turned picture.
    gfx::AffineTransform q = gfx::AffineTransform::makeRotation(m_angle * M_PI / 180);

    gfx::Rect c = contentBounds();
    gfx::Rect b = m_cropBoxFrame;
    double s = quarterTurnScale(c, b);
    gfx::Point offset = m_scrollView->contentOffset();
    // The point of the content under the box's centre, which should still be there after the turn.
    gfx::Point focus { b.midX() + offset.x, b.midY() + offset.y };

    double zoomBefore = m_scrollView->zoomScale();
    gfx::Size newSize;
    m_initialZoomScale *= s;
    // Back in the orientation last edited, the stored size and zoom are used instead of scaling
    // again, so rounding does not build up from turn to turn.
    if (restoresLastEdited(m_angle, m_cropBoxLastEditedAngle)) {
        newSize = m_cropBoxLastEditedSize;
        // The state kept for this orientation may date from another straighten angle: the zoom must still
        // cover the box at this one.
        double minimum = m_cropBoxLastEditedMinZoomScale;
        if (m_straightenAngle != m_cropBoxLastEditedStraightenAngle)
            minimum = std::max(minimum, straightenMinimumZoom(newSize, m_initialZoomScale, m_straightenAngle));
        // The minimum goes first, since the scroll view holds the zoom within its limits.
        m_scrollView->setMinimumZoomScale(minimum);
        m_scrollView->setZoomScale(std::max(m_cropBoxLastEditedZoomScale, minimum));
    } else {
        // Width and height change places: a 300 by 200 box with s = 1.5 becomes 300 by 450.
        newSize = { floorPoint(b.size.height * s), floorPoint(b.size.width * s) };
        m_scrollView->setMinimumZoomScale(m_scrollView->minimumZoomScale() * s);
        m_scrollView->setZoomScale(m_scrollView->zoomScale() * s);
    }
    gfx::Rect newBox { floorPoint(c.midX() - newSize.width / 2), floorPoint(c.midY() - newSize.height / 2),
        newSize.width, newSize.height };

    Ref<ui::View> snapshot;
    if (animated) {
        // Has to be taken before the views below are turned, as it shows the old orientation.
        snapshot = ui::ImageView::create(snapshotOf(*m_foregroundContainerView));
        snapshot->setFrame(m_foregroundContainerView->frame());
        m_rotateAnimationInProgress = true;
    }

    gfx::Rect container = m_backgroundContainerView->frame();
    m_backgroundContainerView->setFrame({ 0, 0, container.size.height, container.size.width });
    // Under a pure quarter turn the frame fits the picture exactly, so it can be placed at the
    // origin. The full transform then tilts it about its centre; measured with the tilt, the frame
    // would be larger and the placement off.
    m_backgroundImageView->setTransform(q);
    gfx::Rect turned = m_backgroundImageView->frame();
    m_backgroundImageView->setFrame({ 0, 0, turned.size.width, turned.size.height });
    m_backgroundImageView->setTransform(t);
    m_foregroundContainerView->setTransform({});
    m_foregroundImageView->setTransform(t);
    m_scrollView->setContentSize(m_backgroundContainerView->frame().size);

    // The box comes before the scroll offset, whose target and limits are computed from it and
    // from the insets.
    setCropBoxFrame(newBox);
    moveCroppedContentToCenterAnimated(false);

    // The focus follows the zoom as it is now (a restored zoom may differ from the old one scaled by s).
    double zoomed = zoomBefore > 0 ? m_scrollView->zoomScale() / zoomBefore : s;
    gfx::Point scaled { focus.x * zoomed, focus.y * zoomed };
    gfx::Size content = m_scrollView->contentSize();
    // With the old content scaled to 600 by 400 and the focus at (100, 50), the new content is 400
    // by 600: clockwise the focus lands at (350, 100), counterclockwise at (50, 500).
    gfx::Point target = clockwise ? gfx::Point { content.width - scaled.y, scaled.x }
                                  : gfx::Point { scaled.y, content.height - scaled.x };
    gfx::Rect box = m_cropBoxFrame;
    gfx::EdgeInsets inset = m_scrollView->contentInset();
    gfx::Point newOffset { floorPoint(target.x - box.midX()), floorPoint(target.y - box.midY()) };
    newOffset.x = std::min(std::max(newOffset.x, -inset.left), content.width - (box.size.width - inset.right));
    newOffset.y = std::min(std::max(newOffset.y, -inset.top), content.height - (box.size.height - inset.bottom));
    // An unchanged offset produces no scroll callback.
    if (m_scrollView->contentOffset() == newOffset && s == 1)
        matchForegroundToBackground();
    m_scrollView->setContentOffset(newOffset);

    if (animated) {
        snapshot->setCenter(c.center());
        addSubview(snapshot);
        std::vector<ui::View*> hidden { m_backgroundContainerView.get(), m_foregroundContainerView.get(),
            m_translucencyView.get(), m_gridOverlayView.get() };
        // The live views already have their final layout and stay hidden until the snapshot has
        // finished turning.
        for (auto* view : hidden) {
            if (view)
                view->setHidden(true);
        }
        auto weakSelf = base::weakSelf(this);
        double turn = clockwise ? M_PI_2 : -M_PI_2;
        ui::View::animateWithSpring(
            0.45, 0, 1.0, 0.8,
            [snapshot, turn, s] { snapshot->setTransform(gfx::AffineTransform::makeRotation(turn).scaled(s, s)); },
            [weakSelf, snapshot](bool) {
                auto self = weakSelf.lock();
                if (!self) {
                    snapshot->removeFromSuperview();
                    return;
                }
                self->m_backgroundContainerView->setHidden(false);
                self->m_foregroundContainerView->setHidden(false);
                self->m_translucencyView->setHidden(false);
                if (self->m_gridOverlayView) {
                    self->m_gridOverlayView->setHidden(false);
                    self->m_gridOverlayView->setAlpha(0);
                }
                self->m_backgroundContainerView->setAlpha(0);
                self->m_translucencyView->setAlpha(1);
                // The second stage fades the snapshot into the live views. Only its end clears
                // m_rotateAnimationInProgress, so turns and straightening are refused for both
                // stages, about 0.9 s.
                ui::View::animate(
                    0.45,
                    [self, snapshot] {
                        snapshot->setAlpha(0);
                        self->m_backgroundContainerView->setAlpha(1);
                        if (self->m_gridOverlayView)
                            self->m_gridOverlayView->setAlpha(1);
                    },
                    [weakSelf, snapshot](bool) {
                        if (auto self = weakSelf.lock())
                            self->m_rotateAnimationInProgress = false;
                        snapshot->removeFromSuperview();
                    });
            });
    }
    checkForCanReset();
}

void LMCropView::setAngle(int degrees)
{
    int requested = requestedQuarterAngle(degrees);
    // Before the initial setup there is nothing to turn yet, so the angle is only stored.
    if (!m_initialSetupPerformed) {
        m_restoreAngle = requested;
        return;
    }
    // Turns until the angle is the one asked for, sign included (-90 and 90 are different orientations).
    auto turns = turnsToAngle(m_angle, requested);
    // Unanimated, because an animated turn would raise the flag that makes the next one in this
    // loop return at once.
    for (int i = 0; i < turns.count; ++i)
        rotateImageNinetyDegreesAnimated(false, turns.clockwise);
}

void LMCropView::straightenImage(int degrees)
{
    if (m_rotateAnimationInProgress)
        return;
    settlePendingEditBeforeTurn();
    gfx::Size box = m_cropBoxFrame.size;
    // Both zooms are computed before m_straightenAngle changes, as this one needs the old angle as
    // well as the new.
    double zoom = straightenedZoom(box, m_initialZoomScale, m_scrollView->zoomScale(), m_straightenAngle, degrees);
    double minimum = straightenMinimumZoom(box, m_initialZoomScale, degrees);
    m_straightenAngle = degrees;
    // The picture turns about the crop box's centre, so the zoom keeps the point under that centre in place.
    gfx::Point middle = m_cropBoxFrame.center();
    double zoomBefore = m_scrollView->zoomScale();
    gfx::Point offset = m_scrollView->contentOffset();
    m_scrollView->setMinimumZoomScale(minimum);
    m_scrollView->setZoomScale(zoom);
    if (zoomBefore > 0) {
        // The ratio uses the zoom the scroll view really took, which its limits may have altered.
        // With the centre at 200, an offset of 100 and a ratio of 1.1, the new offset is 300 * 1.1
        // - 200 = 130.
        double ratio = m_scrollView->zoomScale() / zoomBefore;
        m_scrollView->setContentOffset(
            { (middle.x + offset.x) * ratio - middle.x, (middle.y + offset.y) * ratio - middle.y });
    }
    // Background and foreground show the same picture, so both get the same tilt before the
    // foreground is aligned again.
    m_backgroundImageView->setTransform(straightenTransform());
    m_foregroundImageView->setTransform(straightenTransform());
    matchForegroundToBackground();
    checkForCanReset();
}

void LMCropView::cropDialViewDidChangeRotation(LMCropDialView&, int angle)
{
    straightenImage(angle);
    // The dial reports each change, so the finer grid is shown only if it is still hidden;
    // cropDialViewDidEndRotation hides it again.
    if (m_gridOverlayView && m_gridOverlayView->straightenGridHidden())
        m_gridOverlayView->setStraightenGridHidden(false);
}

void LMCropView::cropDialViewDidEndRotation(LMCropDialView&)
{
    if (m_gridOverlayView)
        m_gridOverlayView->setStraightenGridHidden(true);
}
