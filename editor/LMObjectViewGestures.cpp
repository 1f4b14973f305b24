/*
 * Turns touches on a canvas object into moves, scaling, rotation, resizing, selection and
 * deletion. Move, pinch and two-finger rotation pass through followGesture, while the resize and
 * rotate handles read the recognizer states themselves; both routes share commonGestureBegin and
 * commonGestureEnd. Those two keep m_runningGestures: the gesture that starts on an empty list
 * stores the beginning frame, and the end that empties it records one backup, so overlapping
 * gestures make a single undo step. A resize drag also sets m_isCornerResizeMode, which holds off
 * the other geometry gestures until it is over.
 */
#include "editor/LMObjectView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "editor/HapticFeedback.h"
#include "editor/LMBackupItem.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ViewGeometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

using ui::GestureRecognizerState;

namespace {

// 2.5 degrees: how near a 45-degree step a rotation must come to be held there.
constexpr double kSnapTolerance = 0.04363323129985824;
constexpr double kSnapStep = std::numbers::pi / 4;

// Gives the multiple of 45 degrees closest to the angle, both in radians. For 70 degrees, 70 / 45
// is about 1.56, which rounds to 2 and gives 90; for 50 degrees it gives 45.
double nearestSnapAngle(double angle)
{
    // std::round rounds halves away from zero.
    return std::round(angle / kSnapStep) * kSnapStep;
}

}

void LMObjectView::addGestures()
{
    // The closures below are held by recognizers that this view itself holds, so a strong
    // reference in them would form a cycle and keep the object alive.
    WeakRef<ui::View> weak = weak_from_this();
    m_moveGesture = ui::PanGestureRecognizer::create(actionFor(&LMObjectView::handleMoveGesture));
    // One finger only, which leaves two-finger touches to the pinch and rotation recognizers.
    m_moveGesture->setMinimumNumberOfTouches(1);
    m_moveGesture->setMaximumNumberOfTouches(1);
    m_moveGesture->setDelegate(this);
    // The move pan sits on the content view, while the other recognizers sit on the object itself.
    // Without a content view the recognizer is created but attached to nothing.
    if (m_contentView)
        m_contentView->addGestureRecognizer(m_moveGesture);

    m_contentTapGesture = ui::TapGestureRecognizer::create(actionFor(&LMObjectView::contentTapped));
    addGestureRecognizer(m_contentTapGesture);

    pinchGesture = ui::PinchGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            static_cast<LMObjectView&>(*view).handlePinchGesture(&recognizer);
    });
    pinchGesture->setDelegate(this);
    addGestureRecognizer(pinchGesture);

    auto rotation = ui::RotationGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            static_cast<LMObjectView&>(*view).handleRotationGesture(&recognizer);
    });
    rotation->setDelegate(this);
    addGestureRecognizer(rotation);

    addGestureRecognizer(ui::LongPressGestureRecognizer::create(actionFor(&LMObjectView::didLongPress)));

    auto doubleTap = ui::TapGestureRecognizer::create(actionFor(&LMObjectView::didDoubleTapped));
    doubleTap->setNumberOfTapsRequired(2);
    addGestureRecognizer(doubleTap);
}

bool LMObjectView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    // Taps select, and a long press or double tap selects and shows the menu: they begin on an object that is
    // not selected yet. Only the gestures that change the geometry wait for a selection.
    if (dynamic_cast<ui::TapGestureRecognizer*>(&recognizer)
        || dynamic_cast<ui::LongPressGestureRecognizer*>(&recognizer))
        return true;
    // A hotspot can be moved, pinched and rotated without being selected first.
    if (m_objectViewType == LMObjectViewType::hotspot)
        return true;
    return m_isSelected;
}

// Lets pinch and rotation run together, so two fingers can scale and turn in one go. The content's
// move pan runs with nothing else, and a pan never pairs with a pinch, whichever of the two is
// passed first.
bool LMObjectView::gestureRecognizerShouldRecognizeSimultaneously(
    ui::GestureRecognizer& first, ui::GestureRecognizer& second)
{
    if (&first == m_moveGesture.get() || &second == m_moveGesture.get())
        return false;
    bool firstIsPan = dynamic_cast<ui::PanGestureRecognizer*>(&first) != nullptr;
    bool firstIsPinch = dynamic_cast<ui::PinchGestureRecognizer*>(&first) != nullptr;
    bool secondIsPan = dynamic_cast<ui::PanGestureRecognizer*>(&second) != nullptr;
    bool secondIsPinch = dynamic_cast<ui::PinchGestureRecognizer*>(&second) != nullptr;
    if (firstIsPinch && secondIsPan)
        return false;
    // From here the first recognizer is known to be a pan, and only a pinch as the second one is
    // refused.
    if (!firstIsPan)
        return true;
    return !secondIsPinch;
}

// Registers a gesture as running. Only the first of an overlapping set announces the edit, stores
// the frame for undo and hides the handles; a rotation that joins a running pinch must not replace
// the beginning frame, or undo would return to a half-scaled object.
void LMObjectView::commonGestureBegin(const ui::GestureRecognizer& recognizer)
{
    bool first = m_runningGestures.empty();
    m_runningGestures.push_back(&recognizer);
    if (!first)
        return;
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidBeginEditing(*this); });
    m_beginFrame = frameInfo();
    hideAllHandleViews();
}

void LMObjectView::commonGestureEnd(const ui::GestureRecognizer& recognizer)
{
    // The erase count is zero for a gesture that was refused at its start, so its end does
    // nothing. When a pinch ends while a rotation still runs, the list is not empty and the record
    // waits for the rotation.
    if (!std::erase(m_runningGestures, &recognizer) || !m_runningGestures.empty())
        return;
    // The delegate is told before the backup is taken, so a frame it adjusts here is what the undo
    // step stores as the result.
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidEndEditing(*this); });
    backupFrameChange();
    layoutEditingHandles();
}

bool LMObjectView::twoFingerGestureRuns() const
{
    return std::any_of(m_runningGestures.begin(), m_runningGestures.end(), [](const ui::GestureRecognizer* running) {
        return dynamic_cast<const ui::PinchGestureRecognizer*>(running)
            || dynamic_cast<const ui::RotationGestureRecognizer*>(running);
    });
}

void LMObjectView::tellEditingChanged()
{
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidChangeEditing(*this); });
}

// Runs the state handling shared by move, pinch and rotation. The began callback stores starting
// values and changed applies a step; a gesture refused at its start is not in m_runningGestures,
// so its later states have no effect.
void LMObjectView::followGesture(ui::GestureRecognizer& recognizer, bool blocked, const std::function<void()>& began,
    const std::function<void()>& changed)
{
    bool running
        = std::find(m_runningGestures.begin(), m_runningGestures.end(), &recognizer) != m_runningGestures.end();
    switch (recognizer.state()) {
    case GestureRecognizerState::Began: {
        // The comparison is by dynamic type, so one pan excludes another: a move is refused while
        // a drag of the rotate handle runs, since both are pan recognizers.
        bool sameKindRuns = std::any_of(m_runningGestures.begin(), m_runningGestures.end(),
            [&](const ui::GestureRecognizer* other) { return typeid(*other) == typeid(recognizer); });
        if (blocked || running || sameKindRuns)
            return;
        // This runs before the beginning frame is stored, so the callback may read the object's
        // geometry but must not change it.
        began();
        commonGestureBegin(recognizer);
        break;
    }
    // When the object gets locked midway the steps are ignored, yet the gesture stays in the list,
    // so its end still closes the edit and records what was changed before.
    case GestureRecognizerState::Changed:
        if (running && !blocked)
            changed();
        break;
    case GestureRecognizerState::Ended:
        commonGestureEnd(recognizer);
        break;
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        // A gesture taken away ends without a record of its own; one still running records the change.
        std::erase(m_runningGestures, &recognizer);
        break;
    default:
        break;
    }
}

// Moves the centre, and with the restriction on keeps the frame strictly inside the parent. Each
// axis is judged alone: in a parent 300 wide, an object 100 wide may have its centre between 50
// and 250, so a target x of 260 keeps the current x while y still follows the finger.
void LMObjectView::moveCenterTo(gfx::Point target)
{
    auto* parent = superview();
    if (!parent)
        return;
    gfx::Point next = target;
    if (m_enableMoveRestriction) {
        auto box = frame();
        auto current = center();
        double halfWidth = box.width() / 2, halfHeight = box.height() / 2;
        auto limits = parent->bounds().size;
        if (!(next.x - halfWidth > 0 && next.x + halfWidth < limits.width))
            next.x = current.x;
        if (!(next.y - halfHeight > 0 && next.y + halfHeight < limits.height))
            next.y = current.y;
    }
    setCenter(next);
}

void LMObjectView::handleMoveGesture(ui::GestureRecognizer& recognizer)
{
    auto* parent = superview();
    if (!parent)
        return;
    followGesture(
        recognizer, m_isLocked || m_isCornerResizeMode, [&] { m_beginningCenter = center(); },
        [&] {
            auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
            if (!pan)
                return;
            // The translation counts from the start of the drag and is added to the stored centre,
            // not to the current one. A delegate that shifts the object onto a guide in one step
            // therefore causes no drift in the next.
            auto translation = pan->translation(parent);
            moveCenterTo({ m_beginningCenter.x + translation.x, m_beginningCenter.y + translation.y });
            tellEditingChanged();
            delegateCall([&](LMObjectViewDelegate& d) { d.objectViewUpdateAlignmentLines(*this, false); });
        });
}

// Gives the same move as handleMoveGesture, but works out the translation from the finger's
// location in the parent, which is why it also stores beginningPoint.
void LMObjectView::handleMoveGestureOldForTesting(ui::GestureRecognizer& recognizer)
{
    auto* parent = superview();
    if (!parent)
        return;
    followGesture(
        recognizer, m_isLocked || m_isCornerResizeMode,
        [&] {
            beginningPoint = recognizer.location(parent);
            m_beginningCenter = center();
        },
        [&] {
            auto p = recognizer.location(parent);
            moveCenterTo(
                { m_beginningCenter.x + p.x - beginningPoint.x, m_beginningCenter.y + p.y - beginningPoint.y });
            tellEditingChanged();
            delegateCall([&](LMObjectViewDelegate& d) { d.objectViewUpdateAlignmentLines(*this, false); });
        });
}

void LMObjectView::handlePinchGesture(ui::GestureRecognizer* recognizer)
{
    if (!recognizer)
        return;
    followGesture(
        *recognizer, m_isLocked || m_isCornerResizeMode, [&] { m_initialBounds = bounds(); },
        [&] {
            if (auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(recognizer)) {
                // The scale is relative to the start of the pinch, so it multiplies the bounds
                // stored then: 200 by 100 at a scale of 1.5 gives 300 by 150. Applying it to the
                // current bounds would compound with every step.
                double s = pinch->scale();
                gfx::Rect candidate { m_initialBounds.origin.x * s, m_initialBounds.origin.y * s,
                    m_initialBounds.size.width * s, m_initialBounds.size.height * s };
                // Insetting by globalInset on both sides must leave at least one unit. A candidate
                // too small on either axis is dropped whole and the last bounds stay, which keeps
                // the aspect ratio.
                double least = 2 * globalInset + 1;
                if (candidate.size.width >= least && candidate.size.height >= least)
                    setBounds(candidate);
            }
            tellEditingChanged();
        });
}

// Returns the 45-degree step when the angle is within 2.5 degrees of it, otherwise the angle
// itself, and reports which in held. m_isSnappedRotation limits the vibration to the moment of
// entering: 46 degrees is held at 45 and vibrates, 44 stays held silently, and 48 lets go.
double LMObjectView::snappedAngle(double angle, bool& held)
{
    double step = nearestSnapAngle(angle);
    held = std::fabs(angle - step) < kSnapTolerance;
    if (!held) {
        m_isSnappedRotation = false;
        return angle;
    }
    if (!m_isSnappedRotation) {
        m_isSnappedRotation = true;
        vibrateDevice();
    }
    return step;
}

void LMObjectView::handleRotationGesture(ui::GestureRecognizer* recognizer)
{
    if (!recognizer)
        return;
    followGesture(
        *recognizer, m_isLocked || m_isCornerResizeMode, [] {},
        [&] {
            auto* rotation = dynamic_cast<ui::RotationGestureRecognizer*>(recognizer);
            if (!rotation)
                return;
            // The recognizer's rotation is added to the current transform, so it has to be zeroed
            // after each free step. While held it is left to build up: from a held 45 degrees,
            // small turns that reach 3 degrees give 48 and break free, whereas zeroing them would
            // keep the object stuck.
            auto t = transform().rotated(rotation->rotation());
            bool held = false;
            if (delegateAsk([&](LMObjectViewDelegate& d) { return d.objectViewShouldSnapRotation(*this); })) {
                double angle = std::atan2(t.b, t.a);
                double shown = snappedAngle(angle, held);
                if (held) {
                    // The transform is rebuilt from its two scale lengths and the held angle, so
                    // that nothing of the unsnapped angle remains in it. A uniform scale of 2 at
                    // 46 degrees comes back as a scale of 2 at 45.
                    double sx = std::sqrt(t.a * t.a + t.c * t.c), sy = std::sqrt(t.b * t.b + t.d * t.d);
                    setTransform(gfx::AffineTransform::makeScale(sx, sy).rotated(shown));
                }
            }
            if (!held) {
                // Also reached when the delegate wants no snapping; clearing the flag lets the
                // next hold vibrate again.
                m_isSnappedRotation = false;
                setTransform(t);
                rotation->setRotation(0);
            }
            tellEditingChanged();
        });
}

void LMObjectView::handleResizeGesture(ui::GestureRecognizer& recognizer)
{
    auto* handle = recognizer.view();
    if (m_isLocked || !handle)
        return;
    auto state = recognizer.state();
    if ((state == GestureRecognizerState::Cancelled || state == GestureRecognizerState::Failed)) {
        // A drag the system took away ends like a finished one, so the object is not left anchored at a
        // corner with its handles hidden and every other gesture blocked.
        if (m_handleDragActive)
            endHandleDrag(recognizer);
        return;
    }
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan)
        return;
    // A drag refused at its start stays refused to its end.
    if (state == GestureRecognizerState::Began ? twoFingerGestureRuns() : !m_handleDragActive)
        return;

    // What a handle's drag does: the point of the object it keeps still, which way each finger axis grows the
    // object (-1, 0 or +1) and whether the aspect ratio holds (the corners) or one side stretches alone.
    struct HandleRule {
        gfx::Point anchor;
        double growX;
        double growY;
        bool keepsAspect;
    };
    // The handle members are looked up at each call, and those not created are null. They cannot
    // match, because the recognizer's view was checked for null above.
    const std::pair<const Ref<ui::ImageView>*, HandleRule> rules[] = {
        { &m_igvResizeLeftTop, { { 1, 1 }, -1, -1, true } },
        { &m_igvResizeRightTop, { { 0, 1 }, 1, -1, true } },
        { &m_igvResizeLeftBottom, { { 1, 0 }, -1, 1, true } },
        { &m_igvResizeRightBottom, { { 0, 0 }, 1, 1, true } },
        { &m_igvStretchLeft, { { 1, 0.5 }, -1, 0, false } },
        { &m_igvStretchRight, { { 0, 0.5 }, 1, 0, false } },
        { &m_igvStretchTop, { { 0.5, 1 }, 0, -1, false } },
        { &m_igvStretchBottom, { { 0.5, 0 }, 0, 1, false } },
    };
    // Another view: the centre stays and the size holds.
    HandleRule rule { { 0.5, 0.5 }, 0, 0, true };
    for (const auto& [view, handleRule] : rules) {
        if (handle == view->get()) {
            rule = handleRule;
            break;
        }
    }

    if (state == GestureRecognizerState::Began) {
        // The beginning frame has to be stored before the anchor moves. After that, a change of
        // bounds grows the object away from the fixed opposite corner or side.
        commonGestureBegin(recognizer);
        m_isCornerResizeMode = true;
        m_handleDragActive = true;
        setAnchorPointKeepingPosition(*this, rule.anchor);
    }

    // Measured in the object's own coordinates, so a drag follows the sides of a rotated object.
    // It is zeroed after use, which makes each step an increment on the current bounds.
    auto t = pan->translation(this);
    double w = bounds().width(), h = bounds().height();
    double width = rule.growX != 0 ? w + rule.growX * t.x : w;
    double height = rule.growY != 0 ? h + rule.growY * t.y : h;
    bool keepsAspect = rule.keepsAspect;
    width = std::max(width, minSelfWidth);
    height = std::max(height, minSelfHeight);
    // The smaller factor wins on both sides. Dragging the right bottom corner of a 200 by 100
    // object by (40, 10) gives factors 1.2 and 1.1, so it becomes 220 by 110. A side of zero
    // counts as factor 1 to avoid dividing by it.
    if (keepsAspect) {
        double fx = w != 0 ? width / w : 1;
        double fy = h != 0 ? height / h : 1;
        double f = std::min(fx, fy);
        width = f * w;
        height = f * h;
    }
    width = std::min(width, maxSelfSize);
    height = std::min(height, maxSelfSize);
    setBounds({ 0, 0, width, height });
    pan->setTranslation({ 0, 0 }, this);

    if (state == GestureRecognizerState::Changed)
        tellEditingChanged();
    else if (state == GestureRecognizerState::Ended && m_handleDragActive)
        endHandleDrag(recognizer);
}

// Puts the anchor back at the centre before the end frame is read, so that both frames of the
// backup are taken with the same anchor. The resize mode is cleared last, which keeps other
// gestures blocked while the delegate is told and the handles are laid out.
void LMObjectView::endHandleDrag(const ui::GestureRecognizer& recognizer)
{
    m_handleDragActive = false;
    setAnchorPointKeepingPosition(*this, { 0.5, 0.5 });
    commonGestureEnd(recognizer);
    m_isCornerResizeMode = false;
}

void LMObjectView::handleRotateViewPanGesture(ui::GestureRecognizer& recognizer)
{
    auto state = recognizer.state();
    // A drag that started still ends when the object was locked or a handle drag began meanwhile.
    bool blocked = m_isLocked || m_isCornerResizeMode;
    if (blocked && (state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed))
        return;
    // The angle is taken in the parent's coordinates, because the object's own axes turn along
    // with the drag.
    auto* parent = superview();
    auto p = recognizer.location(parent);
    auto c = center();
    double fingerAngle = std::atan2(p.y - c.y, p.x - c.x);
    switch (state) {
    case GestureRecognizerState::Began: {
        // Keeps the offset between finger and object, so the object does not jump when grabbed.
        // With the object at 10 degrees and the finger at 90 the offset is 80; a finger at 120
        // makes alpha -40, and the object is set to 40 degrees.
        auto t = transform();
        deltaAngle = fingerAngle - std::atan2(t.b, t.a);
        m_rotateHandleDragActive = true;
        commonGestureBegin(recognizer);
        break;
    }
    case GestureRecognizerState::Changed: {
        // A drag refused at its start has no valid deltaAngle, even if the object is unlocked
        // before the finger lifts.
        if (!m_rotateHandleDragActive)
            break;
        double alpha = deltaAngle - fingerAngle;
        if (delegateAsk([&](LMObjectViewDelegate& d) { return d.objectViewShouldSnapRotation(*this); })) {
            bool held = false;
            alpha = snappedAngle(alpha, held);
        } else {
            m_isSnappedRotation = false;
        }
        setTransform(gfx::AffineTransform::makeRotation(-alpha));
        setNeedsDisplay();
        tellEditingChanged();
        break;
    }
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        // As for the resize handles: a taken-away drag still brings the handles back and keeps its step.
        if (m_rotateHandleDragActive) {
            m_rotateHandleDragActive = false;
            commonGestureEnd(recognizer);
        }
        break;
    default:
        break;
    }
}

// A tap toggles the selection. It does so on a locked object too, whereas a long press or double
// tap is ignored there.
void LMObjectView::contentTapped(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != GestureRecognizerState::Ended)
        return;
    if (!m_isSelected) {
        showEditingHandles(true);
        vibrateDevice();
    } else {
        hideEditingHandles(true);
    }
}

void LMObjectView::didLongPress(ui::GestureRecognizer& recognizer)
{
    if (m_isLocked)
        return;
    // Acts as soon as the press is recognized, without waiting for the finger to lift.
    if (recognizer.state() == GestureRecognizerState::Began)
        selectAndShowMenu();
}

void LMObjectView::didDoubleTapped(ui::GestureRecognizer& recognizer)
{
    if (m_isLocked || recognizer.state() != GestureRecognizerState::Ended)
        return;
    selectAndShowMenu();
}

// Selects the object if needed, then asks the delegate for the menu. The handles are hidden once a
// menu is shown, but the object stays selected.
void LMObjectView::selectAndShowMenu()
{
    if (!m_isSelected) {
        m_isSelected = true;
        if (!m_isShowingEditingHandles) {
            m_isShowingEditingHandles = true;
            refreshEditingHandles();
            playSelectAnimation();
            delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidShowEditingHandles(*this); });
        }
    }
    if (delegateAsk([&](LMObjectViewDelegate& d) { return d.objectViewShouldShowPopoverMenu(*this); }))
        hideAllHandleViews();
}

void LMObjectView::didTapOnLock(ui::GestureRecognizer&)
{
    // Unlocking goes through the canvas's unlock panel.
}

void LMObjectView::didTapOnDelete(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != GestureRecognizerState::Ended)
        return;
    deleteFromCanvas();
}

void LMObjectView::deleteFromCanvas()
{
    // Leaving the parent may drop the last other reference; this one keeps the object alive until
    // the delegate has been told.
    auto self = shared_from_this();
    hideEditingHandles(true);
    removeFromSuperview();
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidDelete(*this); });
}
